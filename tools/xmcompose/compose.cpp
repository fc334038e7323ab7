/*
 * Turns a score into a tracker module: ComposeSong parses the score and its instrument file,
 * numbers the instruments in order of first use, and builds one pattern per distinct section name
 * in the play order, reusing the pattern index when a name repeats. Arranger fills a section's
 * pattern track by track, writing written notes through Melody and generating comping, bass lines
 * and drum hits from style names and the section's per-row chords. Build then adds key-offs on row
 * 0 and, when any section sets a tempo, a tempo command. TuningModule builds a separate module
 * with one two-note test pattern per pitched instrument.
 */
#include "compose.h"

#include <algorithm>
#include <map>
#include <set>

#include "harmony.h"
#include "instruments.h"
#include "read_file.h"
#include "score.h"
#include "text.h"

namespace xmcompose {

namespace {

// Arranging a section into a pattern.
struct Arranger {
  const Score& score;
  const std::map<std::string, int>& instrumentIndex;

  // A part's own instrument overrides the track's; the index from ComposeSong is zero-based, so 1
  // is added and the first instrument is numbered 1.
  uint8_t Ins(const Track& t, const Part* p) const {
    const std::string& name = p && !p->instrument.empty() ? p->instrument : t.instrument;
    return static_cast<uint8_t>(instrumentIndex.at(name) + 1);
  }

  // MIDI 12 maps to tracker note 1 and MIDI 107 to 96; for example MIDI 60 becomes 49, while MIDI
  // 11 or 108 throws.
  static uint8_t XmNote(int midi) {
    const int n = midi - 11;
    if (n < 1 || n > 96) throw ScoreError("a note falls outside the tracker's range");
    return static_cast<uint8_t>(n);
  }

  // The volume is clamped to 0..64 and offset by 0x10, so 70 gives 0x50 and -5 gives 0x10.
  static uint8_t Vol(int v) { return static_cast<uint8_t>(0x10 + std::clamp(v, 0, 64)); }

  // The key-off is written only inside the pattern and only on a cell with no note, so it never
  // replaces a trigger; a row past the end is dropped.
  static void KeyOff(Pattern& p, int row, int ch) {
    if (row < p.rows && p.At(row, ch).note == 0) p.At(row, ch).note = kKeyOff;
  }

  // The pan command goes into the effect column only when the track has a pan of zero or more;
  // Melody may then replace it with glide or vibrato.
  void Trigger(Pattern& p, const Track& t, int row, int ch, int midi, int vol, uint8_t ins) const {
    Cell& c = p.At(row, ch);
    c.note = XmNote(midi);
    c.instrument = ins;
    c.volume = Vol(vol);
    if (t.pan >= 0) {
      c.effect = 0x8;
      c.param = static_cast<uint8_t>(t.pan);
    }
  }

  // Pitch -2 continues the previous note and -1 is a rest; tieStart reports a leading tie so Build
  // leaves that channel ringing from the previous section. vib remembers whether the sounding note
  // has vibrato, so tied rows keep it.
  void Melody(Pattern& p, const Track& t, const Part& part, bool& tieStart) const {
    const int ch = t.channels[0];
    const uint8_t ins = Ins(t, &part);
    bool sounding = false;
    bool vib = false;
    bool first = true;
    for (const Note& n : part.notes) {
      if (first && n.pitch == -2) tieStart = true;
      first = false;
      if (n.pitch == -2) {
        if (vib)
          for (int r = n.row; r < n.row + n.len; ++r) p.At(r, ch).effect = 0x4;
        continue;
      }
      if (n.pitch == -1) {
        if (sounding) KeyOff(p, n.row, ch);
        sounding = false;
        vib = false;
        continue;
      }
      // Accent adds 8 and soft takes 14; with a track volume of 48 an accented note gets 56, and
      // one both accented and soft gets 42.
      const int vol = t.volume + (n.accent ? 8 : 0) - (n.soft ? 14 : 0);
      Trigger(p, t, n.row, ch, n.pitch, vol, ins);
      Cell& c = p.At(n.row, ch);
      vib = n.vibrato;
      // Glide wins over vibrato; the remaining rows of the note repeat the effect with their
      // parameter left as it is.
      if (n.glide) {
        c.effect = 0x3;
        c.param = static_cast<uint8_t>(t.glide);
        for (int r = n.row + 1; r < n.row + n.len; ++r) p.At(r, ch).effect = 0x3;
      } else if (n.vibrato) {
        c.effect = 0x4;
        c.param = static_cast<uint8_t>(t.vibrato);
        for (int r = n.row + 1; r < n.row + n.len; ++r) p.At(r, ch).effect = 0x4;
      }
      sounding = true;
      // The key-off comes half the length later, at least one row: length 4 stops two rows in,
      // length 1 one row in. Clearing sounding keeps a following rest from writing a second
      // key-off.
      if (n.staccato) {
        KeyOff(p, n.row + std::max(1, n.len / 2), ch);
        sounding = false;
      }
    }
  }

  // Needs three channels and a voicing of at least three pitches. Rhythmic styles collect hits
  // first; pad, arp and rest pass the style check and rest writes nothing.
  void Comp(Pattern& p, const Track& t, const Part& part, const Section& sec) const {
    const int rpb = score.meter * kRowsPerBeat;
    const uint8_t ins = Ins(t, &part);
    const int rows = sec.bars * rpb;
    struct Hit {
      int row, len, vol;
    };
    std::vector<Hit> hits;
    const std::string& st = part.style;
    for (int bar = 0; bar < sec.bars; ++bar) {
      const int b0 = bar * rpb;
      for (int beat = 0; beat < score.meter; ++beat) {
        const int r = b0 + beat * kRowsPerBeat;
        // With beats counted from 0: stride hits odd beats for 3 rows, beat hits every beat with
        // even beats 4 quieter, offbeat sounds two rows after each beat, charleston plays even
        // beats for 4 rows and odd beats two rows late and 4 quieter.
        if (st == "stride") {
          if (beat % 2 == 1) hits.push_back({r, 3, t.volume});
        } else if (st == "beat") {
          hits.push_back({r, 3, t.volume - (beat % 2 == 0 ? 4 : 0)});
        } else if (st == "offbeat") {
          hits.push_back({r + 2, 2, t.volume});
        } else if (st == "charleston") {
          if (beat % 2 == 0) hits.push_back({r, 4, t.volume});
          if (beat % 2 == 1) hits.push_back({r + 2, 2, t.volume - 4});
        } else if (st != "pad" && st != "arp" && st != "rest") {
          throw ScoreError("unknown comp style \"" + st + "\" in section " + sec.name);
        }
      }
    }
    std::vector<int> prev;
    // A pad retriggers all three voices only where the chord's root or tones change, with no
    // key-offs, so it rings until the next change or the next section.
    if (st == "pad") {
      for (int r = 0; r < rows; ++r) {
        const bool change = r == 0 ||
                            sec.chordAt[static_cast<size_t>(r)].tones !=
                                sec.chordAt[static_cast<size_t>(r - 1)].tones ||
                            sec.chordAt[static_cast<size_t>(r)].root !=
                                sec.chordAt[static_cast<size_t>(r - 1)].root;
        if (!change) continue;
        prev = Voice(sec.chordAt[static_cast<size_t>(r)], prev);
        for (size_t i = 0; i < 3; ++i) Trigger(p, t, r, t.channels[i], prev[i], t.volume, ins);
      }
      return;
    }
    if (st == "arp") {
      // Every two rows one voice sounds, cycling voice indices 0, 1, 2, 1, with every other step 6
      // quieter; the voicing is recomputed each step from the previous one.
      static const int order[4] = {0, 1, 2, 1};
      for (int r = 0, k = 0; r < rows; r += 2, ++k) {
        prev = Voice(sec.chordAt[static_cast<size_t>(r)], prev);
        const int idx = order[k % 4];
        Trigger(p, t, r, t.channels[static_cast<size_t>(idx)], prev[static_cast<size_t>(idx)],
                t.volume - (k % 2 ? 6 : 0), ins);
      }
      return;
    }
    for (const Hit& h : hits) {
      // A hit placed at or past the last row is dropped.
      if (h.row >= rows) continue;
      prev = Voice(sec.chordAt[static_cast<size_t>(h.row)], prev);
      for (size_t i = 0; i < 3; ++i) {
        Trigger(p, t, h.row, t.channels[i], prev[i], h.vol, ins);
        KeyOff(p, h.row + h.len, t.channels[i]);
      }
    }
  }

  // Bass uses one channel and keeps to MIDI 33..52; last starts at 40 and follows every played
  // note, so each Nearest call stays close to the line. chordAt clamps its row so looking past the
  // end reads the final chord.
  void Bass(Pattern& p, const Track& t, const Part& part, const Section& sec) const {
    const int rpb = score.meter * kRowsPerBeat;
    const int rows = sec.bars * rpb;
    const std::string& st = part.style;
    const uint8_t ins = Ins(t, &part);
    const int ch = t.channels[0];
    const int lo = 33, hi = 52;
    int last = 40;
    auto chordAt = [&](int r) -> const Chord& {
      return sec.chordAt[static_cast<size_t>(std::min(r, rows - 1))];
    };
    auto play = [&](int row, int len, int midi, int vol) {
      Trigger(p, t, row, ch, midi, vol, ins);
      KeyOff(p, row + len, ch);
      last = midi;
    };
    // Hold starts a note wherever root or bass changes, but its length runs only to the next root
    // change; a bass change under the same root triggers over the old note, which KeyOff then
    // leaves alone.
    if (st == "hold") {
      for (int r = 0; r < rows; ++r) {
        if (r > 0 && chordAt(r).root == chordAt(r - 1).root &&
            chordAt(r).bass == chordAt(r - 1).bass)
          continue;
        int end = r + 1;
        while (end < rows && chordAt(end).root == chordAt(r).root) ++end;
        play(r, end - r, Nearest(chordAt(r).bass, last, lo, hi), t.volume);
      }
      return;
    }
    for (int beat = 0; beat < rows / kRowsPerBeat; ++beat) {
      const int r = beat * kRowsPerBeat;
      const Chord& c = chordAt(r);
      const bool changed = r == 0 || chordAt(r - 1).root != c.root || chordAt(r - 1).bass != c.bass;
      const int inBar = beat % score.meter;
      if (st == "stride" || st == "twobeat") {
        if (inBar % 2 != 0) continue;
        // Stride and two-beat play only even beats of the bar: the bass note on a change or
        // downbeat, otherwise the chord's third listed tone above the root. Stride stays near the
        // last note, two-beat near 40, and downbeats are 4 louder.
        const int pc = changed || inBar == 0 ? c.bass : (c.root + c.tones[2]) % 12;
        const int target = st == "stride" ? last : 40;
        play(r, st == "stride" ? 3 : 4, Nearest(pc, target, lo, hi),
             t.volume + (inBar == 0 ? 4 : 0));
      } else if (st == "pulse") {
        play(r, 3, Nearest(c.bass, last, lo, hi), t.volume - (inBar % 2 ? 6 : 0));
      } else if (st == "walk") {
        // Root on a change; chord tones climbing; a chromatic step into the next chord's root.
        const int nextRow = r + kRowsPerBeat;
        // On the beat before a root change inside the section, a semitone approach is played
        // toward the next bass note: with last 45 and the next nearest 43, 44 is played.
        const bool beforeChange = nextRow >= rows || chordAt(nextRow).root != c.root;
        int pc;
        if (changed) {
          pc = c.bass;
        } else if (beforeChange && nextRow < rows) {
          const int nextRoot = Nearest(chordAt(nextRow).bass, last, lo, hi);
          play(r, 4, nextRoot + (last > nextRoot ? 1 : -1), t.volume - 4);
          continue;
        } else {
          int since = 0;
          // Counts the beats the current root has already held, caps it at the last tone and
          // raises it to at least 1, so the line climbs tones[1], tones[2] and so on.
          for (int q = r; q > 0 && chordAt(q - 1).root == c.root; q -= kRowsPerBeat) ++since;
          const int idx = std::min<int>(since, static_cast<int>(c.tones.size()) - 1);
          pc = (c.root + c.tones[static_cast<size_t>(std::max(1, idx))]) % 12;
        }
        // Aiming two semitones above the last note makes the walk tend upward.
        int note = Nearest(pc, last + 2, lo, hi);
        play(r, 4, note, t.volume - (inBar % 2 ? 4 : 0));
      } else if (st != "rest") {
        throw ScoreError("unknown bass style \"" + st + "\" in section " + sec.name);
      }
    }
  }

  // Grid strings are reused cyclically by bar, so two strings over four bars give 0, 1, 0, 1; each
  // string must hold at least one bar of rows. 'X' adds 10, 'o' halves, any other mark plays at
  // track volume, always as MIDI 60.
  void Drum(Pattern& p, const Track& t, const Part& part, const Section& sec) const {
    const int rpb = score.meter * kRowsPerBeat;
    const uint8_t ins = Ins(t, &part);
    for (int bar = 0; bar < sec.bars; ++bar) {
      const std::string& g = part.grid[static_cast<size_t>(bar) % part.grid.size()];
      for (int i = 0; i < rpb; ++i) {
        const char c = g[static_cast<size_t>(i)];
        if (c == '.') continue;
        const int vol = c == 'X' ? t.volume + 10 : c == 'o' ? t.volume / 2 : t.volume;
        Trigger(p, t, bar * rpb + i, t.channels[0], 60, vol, ins);
      }
    }
  }

  // Drum tracks are tested first; any other track with written notes goes to Melody whatever its
  // kind, and only note-less comp and bass parts are generated.
  Pattern Build(const Section& sec) const {
    const int rows = sec.bars * score.meter * kRowsPerBeat;
    Pattern p(rows, score.channels);
    std::set<int> tied;
    for (const Track& t : score.tracks) {
      auto it = sec.parts.find(t.name);
      if (it == sec.parts.end()) continue;
      const Part& part = it->second;
      if (t.kind == TrackKind::Drum) {
        if (!part.grid.empty()) Drum(p, t, part, sec);
      } else if (!part.notes.empty()) {
        bool tie = false;
        Melody(p, t, part, tie);
        if (tie) tied.insert(t.channels[0]);
      } else if (t.kind == TrackKind::Comp) {
        Comp(p, t, part, sec);
      } else if (t.kind == TrackKind::Bass) {
        Bass(p, t, part, sec);
      }
    }
    // Whatever still rings from the section before stops where this one begins.
    for (const Track& t : score.tracks) {
      if (t.kind == TrackKind::Drum) continue;
      for (int c : t.channels)
        if (!tied.count(c)) KeyOff(p, 0, c);
    }
    // Once any section sets a tempo, every pattern states its own, so a section without one
    // returns to the score tempo. The command goes in the last free effect column on row 0,
    // searched from the highest channel.
    if (sec.tempo > 0 || std::any_of(score.sections.begin(), score.sections.end(),
                                     [](const Section& s) { return s.tempo > 0; })) {
      const int bpm = sec.tempo > 0 ? sec.tempo : score.tempo;
      for (int c = score.channels - 1; c >= 0; --c) {
        Cell& cell = p.At(0, c);
        if (cell.effect == 0 && cell.param == 0) {
          cell.effect = 0xF;
          cell.param = static_cast<uint8_t>(bpm);
          break;
        }
        if (c == 0) throw ScoreError("no free effect column for the tempo of " + sec.name);
      }
    }
    return p;
  }
};

}  // namespace

// The instrument file is read from baseDir joined with the score's path; an instrument the score
// names but the file lacks throws.
Module ComposeSong(const std::string& scoreText, const std::string& scorePath,
                   const std::string& baseDir) {
  const Score score = ParseScore(scoreText, scorePath);
  const std::string insPath = baseDir + "/" + score.instrumentsPath;
  const auto defs = ParseInstruments(frothwick::tools::ReadWholeFile(insPath), insPath);

  // Instruments in the order the tracks first use them.
  std::vector<std::string> used;
  auto use = [&](const std::string& name) {
    if (!defs.count(name)) throw ScoreError(scorePath + ": no instrument named " + name);
    if (std::find(used.begin(), used.end(), name) == used.end()) used.push_back(name);
  };
  for (const Track& t : score.tracks) use(t.instrument);
  for (const Section& s : score.sections)
    for (const auto& [name, p] : s.parts)
      if (!p.instrument.empty()) use(p.instrument);
  std::map<std::string, int> index;
  Module m;
  m.name = score.title;
  m.channels = score.channels;
  m.speed = score.speed;
  m.bpm = score.tempo;
  for (const auto& name : used) {
    index[name] = static_cast<int>(m.instruments.size());
    m.instruments.push_back(BuildInstrument(defs.at(name), score.tempo));
  }
  const Arranger arranger{score, index};
  std::map<std::string, uint8_t> patternOf;
  // Patterns are built once per section name at first appearance; an order A, B, A gives two
  // patterns and orders 0, 1, 0.
  for (const auto& name : score.order) {
    if (!patternOf.count(name)) {
      const auto it = std::find_if(score.sections.begin(), score.sections.end(),
                                   [&](const Section& s) { return s.name == name; });
      patternOf[name] = static_cast<uint8_t>(m.patterns.size());
      m.patterns.push_back(arranger.Build(*it));
    }
    m.orders.push_back(patternOf[name]);
  }
  return m;
}

Module TuningModule(const std::string& instrumentText, const std::string& instrumentPath) {
  const auto defs = ParseInstruments(instrumentText, instrumentPath);
  Module m;
  m.name = "tuning";
  m.channels = 2;
  m.speed = 6;
  m.bpm = 125;
  for (const auto& [name, d] : defs) {
    if (d.drum) continue;
    m.instruments.push_back(BuildInstrument(d, m.bpm));
    // 16 rows: A-3 for eight rows, then A-4 for eight; the pattern's index is the instrument's.
    Pattern p(16, 2);
    // Read after the push, the count is the new instrument's one-based number; MIDI 57 and 69 are
    // A-3 and A-4, and 0x50 is full volume.
    const auto ins = static_cast<uint8_t>(m.instruments.size());
    p.At(0, 0) = Cell{static_cast<uint8_t>(57 - 11), ins, 0x50, 0, 0};
    p.At(8, 0) = Cell{static_cast<uint8_t>(69 - 11), ins, 0x50, 0, 0};
    p.At(15, 0).note = kKeyOff;
    m.orders.push_back(static_cast<uint8_t>(m.patterns.size()));
    m.patterns.push_back(p);
  }
  if (m.patterns.empty()) throw ScoreError(instrumentPath + ": no pitched instrument");
  return m;
}

}  // namespace xmcompose
