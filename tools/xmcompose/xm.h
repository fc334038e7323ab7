// An XM module in memory and its writer (FastTracker 2 extended module, version 0x0104).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace xmcompose {

constexpr uint8_t kKeyOff = 97;

struct Cell {
  uint8_t note = 0;  // 1 = C-0 … 96 = B-7, 97 = key-off
  uint8_t instrument = 0;
  uint8_t volume = 0;  // the volume column: 0x10 + 0..64 sets the volume
  uint8_t effect = 0;
  uint8_t param = 0;
};

struct Pattern {
  int rows = 64;
  int channels = 8;
  std::vector<Cell> cells;
  Pattern(int r, int c) : rows(r), channels(c), cells(static_cast<size_t>(r * c)) {}
  Cell& At(int row, int channel) { return cells[static_cast<size_t>(row * channels + channel)]; }
  const Cell& At(int row, int channel) const {
    return cells[static_cast<size_t>(row * channels + channel)];
  }
};

struct Sample {
  std::string name;
  std::vector<int16_t> data;
  bool loop = false;
  uint32_t loopStart = 0;  // in samples
  uint32_t loopLength = 0;
  uint8_t volume = 64;
  int8_t finetune = 0;
  int8_t relativeNote = 0;
  uint8_t pan = 128;
};

struct EnvelopePoint {
  uint16_t tick;
  uint16_t value;  // 0..64
};

struct Instrument {
  std::string name;
  Sample sample;
  std::vector<EnvelopePoint> volumeEnvelope;  // empty: no envelope
  int sustainPoint = -1;
  uint16_t fadeout = 0;
  uint8_t vibratoType = 0, vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0;
};

struct Module {
  std::string name;
  int channels = 8;
  int speed = 6;
  int bpm = 125;
  int restart = 0;
  std::vector<uint8_t> orders;
  std::vector<Pattern> patterns;
  std::vector<Instrument> instruments;
};

std::vector<uint8_t> WriteXm(const Module& m);

// Relative note and finetune for a sample whose C-4 should play at `rate` samples a second.
void TuneSample(Sample& s, double rate);

}  // namespace xmcompose
