// Pitches and chords (MIDI numbering: C4 = 60, which is the tracker's C-4): note letters, chord
// symbols, and the voicings of a comping hand.
#pragma once

#include <string>
#include <vector>

namespace xmcompose {

struct Chord {
  bool valid = false;
  int root = 0;            // pitch class
  int bass = 0;            // pitch class of the bass note
  std::vector<int> tones;  // semitones above the root
};

// The pitch class of the note letter at s[i] (a-g, or A-G), advancing i; -1 when there is none.
int PitchClass(const std::string& s, size_t& i);
// The sum of the sharps ("#") and flats ("b") at s[i], advancing i. A "b" at the very end is a
// flat only when `allowFlatLetter` (else it is the note letter b).
int Accidentals(const std::string& s, size_t& i, bool allowFlatLetter);
// A chord symbol such as "C", "F#m7", "Bb7b9", "C/G"; `valid` is false when it is not one.
Chord ParseChord(const std::string& s);
// The close voicing nearest to the previous one (or to the middle of the keyboard).
std::vector<int> Voice(const Chord& c, const std::vector<int>& prev);
// The nearest pitch of class `pc` to `near`, kept within [lo, hi].
int Nearest(int pc, int near, int lo, int hi);

}  // namespace xmcompose
