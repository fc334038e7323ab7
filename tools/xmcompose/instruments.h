// The composer's instruments: the instrument file's definitions and the synthesized XM instrument
// each one becomes (pitched tones from harmonics, drums from the effect synthesizer).
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "xm.h"

namespace xmcompose {

struct InstrumentDef {
  std::string name;
  bool drum = false;
  int line = 0;
  std::vector<double> harmonics{1};
  double detuneCents = 0;
  double brightFactor = 0, brightTime = 0.05;
  double hammerLevel = 0, hammerTime = 0.01;
  double attack = 0.002;
  std::vector<std::pair<double, int>> envelope;  // seconds, volume 0..64
  int sustain = -1;
  double fadeout = 0.3;
  int volume = 64;
  int vibType = 0, vibSweep = 0, vibDepth = 0, vibRate = 0;
  std::string sound;  // a drum's effect definition
};

// Reads an instrument file; `where` names it in messages. Raises ScoreError.
std::map<std::string, InstrumentDef> ParseInstruments(const std::string& text,
                                                      const std::string& where);
// The XM instrument of a definition, its envelope timed for `bpm`.
Instrument BuildInstrument(const InstrumentDef& d, int bpm);

}  // namespace xmcompose
