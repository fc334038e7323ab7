// The score: the text a song is written in, read into tracks, sections and their order.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "harmony.h"

namespace xmcompose {

constexpr int kRowsPerBeat = 4;

enum class TrackKind { Melody, Comp, Bass, Drum };

struct Track {
  std::string name;
  TrackKind kind = TrackKind::Melody;
  std::string instrument;
  std::vector<int> channels;
  int volume = 48;
  int pan = -1;  // -1: the sample's own
  int glide = 0x18;
  int vibrato = 0x44;
};

struct Note {
  int row = 0, len = 0;
  int pitch = 0;  // MIDI; -1 rest; -2 tie
  bool accent = false, soft = false, glide = false, vibrato = false, staccato = false;
};

struct Part {
  std::string instrument;  // override for this section
  std::string style;       // comp or bass generator
  std::vector<Note> notes;
  int bars = 0;
  std::vector<std::string> grid;  // drums: one string per bar, cycled
};

struct Section {
  std::string name;
  int line = 0;
  int tempo = 0;
  int bars = 0;
  std::vector<Chord> chordAt;  // one per row
  int chordBars = 0;
  std::map<std::string, Part> parts;
};

struct Score {
  std::string title;
  int tempo = 120;
  int meter = 4;
  int speed = 6;
  int channels = 8;
  std::string instrumentsPath;
  std::vector<Track> tracks;
  std::vector<Section> sections;
  std::vector<std::string> order;
};

// Reads a score; `where` names it in messages. Raises ScoreError.
Score ParseScore(const std::string& text, const std::string& where);

}  // namespace xmcompose
