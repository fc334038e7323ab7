/*
 * Reads the instrument file into definitions keyed by name and turns one definition into an XM
 * instrument. ParseInstruments walks the lines as a small state machine: `cur` is the instrument
 * being filled and `inSound` is set while a drum's sound lines are copied. BuildInstrument
 * synthesizes the sample, an additive tone with a seamless loop or a drum rendered by the effect
 * synthesizer. It then converts the envelope and fadeout from seconds into ticks of the given
 * tempo. Definitions must be parsed before they can be built.
 */
#include "instruments.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "synth.h"
#include "text.h"

namespace xmcompose {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Xorshift generator; the seed is ORed with 1 because an all-zero state would stay zero forever.
class Noise {
 public:
  explicit Noise(uint32_t seed) : s_(seed | 1u) {}
  double Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    // The top 24 bits divided by 2^23 give 0 up to just under 2, so the result lies in [-1, 1).
    return static_cast<double>(s_ >> 8) / 8388608.0 - 1.0;
  }

 private:
  uint32_t s_;
};

}  // namespace

std::map<std::string, InstrumentDef> ParseInstruments(const std::string& text,
                                                      const std::string& where) {
  std::map<std::string, InstrumentDef> out;
  std::istringstream in(text);
  std::string raw;
  int n = 0;
  InstrumentDef* cur = nullptr;
  bool inSound = false;
  // Reports the number of the line being read when it fails.
  auto fail = [&](const std::string& what) -> void {
    throw ScoreError(where + ":" + std::to_string(n) + ": " + what);
  };
  while (std::getline(in, raw)) {
    ++n;
    const std::vector<std::string> w = Words(StripComment(raw));
    if (w.empty()) continue;
    // Inside a sound block, lines are copied with comments stripped until "end", and that "end"
    // also closes the drum.
    if (inSound) {
      if (w[0] == "end") {
        inSound = false;
        cur = nullptr;
      } else {
        cur->sound += StripComment(raw) + "\n";
      }
      continue;
    }
    if (w[0] == "instrument") {
      // A new instrument line while one is still open means the previous one lacked its "end".
      if (cur) fail("\"end\" missing before this instrument");
      if (w.size() != 3 || (w[2] != "tone" && w[2] != "drum")) fail("instrument NAME tone|drum");
      if (out.count(w[1])) fail("instrument " + w[1] + " defined twice");
      // std::map nodes never move, so `cur` stays valid while later instruments are inserted.
      cur = &out[w[1]];
      cur->name = w[1];
      cur->drum = w[2] == "drum";
      cur->line = n;
      continue;
    }
    if (!cur) fail("\"" + w[0] + "\" outside an instrument");
    if (w[0] == "end") {
      // A drum may end only through its sound block; that path returns at the check above.
      if (cur->drum) fail("a drum needs a \"sound\" block");
      cur = nullptr;
      continue;
    }
    if (w[0] == "sound") {
      if (!cur->drum) fail("only drums have a sound block");
      inSound = true;
      continue;
    }
    // Every word after the key must be a number, whatever the key.
    std::vector<double> v;
    for (size_t i = 1; i < w.size(); ++i) {
      double d;
      if (!ToNumber(w[i], d)) fail("\"" + w[i] + "\" is not a number");
      v.push_back(d);
    }
    auto need = [&](size_t count) {
      if (v.size() != count) fail(w[0] + " takes " + std::to_string(count) + " number(s)");
    };
    const std::string& k = w[0];
    if (k == "harmonics") {
      if (v.empty() || v.size() > 32) fail("1 to 32 harmonics");
      cur->harmonics = v;
    } else if (k == "detune") {
      need(1);
      cur->detuneCents = std::clamp(v[0], 0.0, 40.0);
    } else if (k == "bright") {
      need(2);
      cur->brightFactor = v[0];
      cur->brightTime = std::max(0.002, v[1]);
    } else if (k == "hammer") {
      need(2);
      cur->hammerLevel = v[0];
      cur->hammerTime = std::max(0.001, v[1]);
    } else if (k == "attack") {
      need(1);
      cur->attack = std::clamp(v[0], 0.0005, 1.0);
    } else if (k == "envelope") {
      // Needs an even count from 2 to 24, that is 1 to 12 (seconds, volume) pairs.
      if (v.size() < 2 || v.size() % 2 || v.size() > 24) fail("envelope takes 1 to 12 pairs");
      cur->envelope.clear();
      for (size_t i = 0; i < v.size(); i += 2)
        cur->envelope.push_back({v[i], static_cast<int>(std::clamp(v[i + 1], 0.0, 64.0))});
    } else if (k == "sustain") {
      need(1);
      // The sustain index is not range-checked here; BuildInstrument turns an index past the
      // envelope into -1.
      cur->sustain = static_cast<int>(v[0]);
    } else if (k == "fadeout") {
      need(1);
      cur->fadeout = std::max(0.01, v[0]);
    } else if (k == "volume") {
      need(1);
      cur->volume = static_cast<int>(std::clamp(v[0], 0.0, 64.0));
    } else if (k == "vibrato") {
      need(4);
      cur->vibType = static_cast<int>(v[0]);
      cur->vibSweep = static_cast<int>(v[1]);
      cur->vibDepth = static_cast<int>(v[2]);
      cur->vibRate = static_cast<int>(v[3]);
    } else {
      fail("unknown instrument setting \"" + k + "\"");
    }
  }
  // End of file while `cur` is set, whether in the settings or inside a sound block.
  if (cur) throw ScoreError(where + ": the last instrument has no \"end\"");
  return out;
}

namespace {

// A pitched sample: harmonics of C-4, two copies a few cents apart when detuned, an attack with a
// brighter tone and a hammer's noise, then a loop of whole cycles of both copies so that it repeats
// without a seam.
Sample SynthesizeTone(const InstrumentDef& d) {
  constexpr int kPeriod = 128;  // samples per cycle of the lower copy
  const bool twin = d.detuneCents > 0;
  // The lower copy runs k cycles and the upper k+1 in the same loop, so both end on whole cycles.
  // Their ratio (k+1)/k approximates the detune: 10 cents gives 1/(2^(10/1200)-1) ≈ 172.6, so k is
  // 173 and the loop is 22144 samples.
  const int k = twin ? std::max(8, static_cast<int>(std::lround(
                                       1.0 / (std::pow(2.0, d.detuneCents / 1200.0) - 1.0))))
                     : 8;
  const int loop = k * kPeriod;
  const double fa = 1.0 / kPeriod;
  const double fb = twin ? static_cast<double>(k + 1) / loop : fa;
  // fa and fb are cycles per sample, so dividing C-4's frequency by their mean gives the playback
  // rate. Untwinned this is 261.6255653 × 128 ≈ 33488 Hz.
  const double rate = 261.6255653 / ((fa + fb) / 2);  // C-4 plays the sample at this rate
  // The attack lasts long enough for the slowest transient: five bright time constants, six hammer
  // time constants, or at least 10 ms.
  const double attackSecs = std::max({d.attack, d.brightFactor > 0 ? d.brightTime * 5 : 0.0,
                                      d.hammerLevel > 0 ? d.hammerTime * 6 : 0.0, 0.01});
  const int head = static_cast<int>(std::ceil(attackSecs * rate)) + kPeriod;
  const int total = head + loop;
  std::vector<double> x(static_cast<size_t>(total));
  // At most 31 harmonics are synthesized, though the parser accepts 32.
  const size_t harmonics = std::min<size_t>(d.harmonics.size(), 31);
  // The seed depends only on the name's length, so names of equal length get the same phases and
  // noise.
  Noise noise(static_cast<uint32_t>(d.name.size() * 7919 + 13));
  std::vector<double> phase(harmonics * 2);
  // Random starting phases in [0, 2π).
  for (double& p : phase) p = (noise.Next() + 1) * kPi;
  double hammerLp = 0;
  for (int n = 0; n < total; ++n) {
    const double t = n / rate;
    // A raised cosine falls from 1 at the start to 0 at the end of the head and stays 0 in the
    // loop, so the loop holds only steady harmonics and repeats without a seam.
    const double window = n < head ? 0.5 * (1 + std::cos(kPi * n / head)) : 0.0;
    const double boost = d.brightFactor * std::exp(-t / d.brightTime) * window;
    double s = 0;
    for (size_t h = 0; h < harmonics; ++h) {
      const double num = static_cast<double>(h + 1);
      const double tilt =
          harmonics > 1 ? static_cast<double>(h) / static_cast<double>(harmonics - 1) : 0;
      const double amp = d.harmonics[h] * (1 + boost * tilt);
      s += amp * std::sin(2 * kPi * num * fa * n + phase[2 * h]);
      if (twin) s += amp * std::sin(2 * kPi * num * fb * n + phase[2 * h + 1]);
    }
    if (twin) s *= 0.5;
    if (d.hammerLevel > 0) {
      // One-pole low-pass of white noise.
      hammerLp += (noise.Next() - hammerLp) * 0.35;
      s += d.hammerLevel * hammerLp * std::exp(-t / d.hammerTime) * window * 4;
    }
    // Linear fade-in over the attack time.
    if (t < d.attack) s *= t / d.attack;
    x[static_cast<size_t>(n)] = s;
  }
  // The whole sample is scaled so that its peak reaches 0.95 of full scale; the 1e-9 floor avoids
  // dividing by zero on silence.
  double peak = 1e-9;
  for (double v : x) peak = std::max(peak, std::fabs(v));
  Sample smp;
  smp.name = d.name;
  smp.data.resize(x.size());
  for (size_t i = 0; i < x.size(); ++i)
    smp.data[i] = static_cast<int16_t>(std::lround(x[i] / peak * 0.95 * 32767));
  smp.loop = true;
  smp.loopStart = static_cast<uint32_t>(head);
  smp.loopLength = static_cast<uint32_t>(loop);
  smp.volume = static_cast<uint8_t>(d.volume);
  TuneSample(smp, rate);
  return smp;
}

Sample SynthesizeDrum(const InstrumentDef& d) {
  // A header naming the effect and its rate is put in front of the drum's sound lines.
  const std::string text = "effect " + d.name + "\nrate 44100\n" + d.sound;
  const sfxsynth::Effect e = sfxsynth::ParseEffect(text, "drum " + d.name);
  const sfxsynth::Rendered r = sfxsynth::Render(e);
  Sample smp;
  smp.name = d.name;
  smp.data = r.samples;
  smp.volume = static_cast<uint8_t>(d.volume);
  TuneSample(smp, e.rate);
  return smp;
}

}  // namespace

Instrument BuildInstrument(const InstrumentDef& d, int bpm) {
  Instrument ins;
  ins.name = d.name;
  ins.sample = d.drum ? SynthesizeDrum(d) : SynthesizeTone(d);
  // One XM tick lasts 2.5/bpm seconds, for example 0.02 s at 125 bpm.
  const double tick = 2.5 / bpm;
  int last = -1;
  for (const auto& [secs, vol] : d.envelope) {
    // At 125 bpm, a point at 0.1 s lands on tick 5.
    int t = static_cast<int>(std::lround(secs / tick));
    // Envelope ticks must rise strictly, so points that round to the same tick are pushed one tick
    // apart.
    if (t <= last) t = last + 1;
    ins.volumeEnvelope.push_back({static_cast<uint16_t>(t), static_cast<uint16_t>(vol)});
    last = t;
  }
  // A sustain index past the last envelope point means no sustain.
  if (d.sustain >= static_cast<int>(d.envelope.size()))
    ins.sustainPoint = -1;
  else
    ins.sustainPoint = d.sustain;
  const double ticks = std::max(1.0, d.fadeout / tick);
  // The fadeout value is subtracted from 32768 each tick. At 125 bpm, 0.3 s is 15 ticks, so the
  // value is 2184 (32768 / 15, truncated), clamped to 1..4095.
  ins.fadeout = static_cast<uint16_t>(std::clamp(32768.0 / ticks, 1.0, 4095.0));
  ins.vibratoType = static_cast<uint8_t>(d.vibType);
  ins.vibratoSweep = static_cast<uint8_t>(d.vibSweep);
  ins.vibratoDepth = static_cast<uint8_t>(d.vibDepth);
  ins.vibratoRate = static_cast<uint8_t>(d.vibRate);
  return ins;
}

}  // namespace xmcompose
