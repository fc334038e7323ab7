#include "compose.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "synth.h"

namespace xmcompose {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRowsPerBeat = 4;

// ---------------------------------------------------------------------------------------------
// Small text helpers

std::vector<std::string> Words(const std::string& line) {
  std::string spaced;
  for (char c : line) {
    if (c == '|') {
      spaced += " | ";
    } else {
      spaced += c;
    }
  }
  std::istringstream in(spaced);
  std::vector<std::string> out;
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// A comment starts with "#" at the start of a line or after a space ("f#4" is a note).
std::string StripComment(std::string line) {
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
      line.resize(i);
      break;
    }
  }
  return line;
}

bool ToNumber(const std::string& s, double& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return *end == '\0' && std::isfinite(v);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ScoreError("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Splits a line's words at "|" into bars, dropping the empty ends.
std::vector<std::vector<std::string>> Bars(const std::vector<std::string>& words, size_t from) {
  std::vector<std::vector<std::string>> bars;
  std::vector<std::string> cur;
  bool open = false;
  for (size_t i = from; i < words.size(); ++i) {
    if (words[i] == "|") {
      if (open || !cur.empty()) bars.push_back(cur);
      cur.clear();
      open = true;
    } else {
      cur.push_back(words[i]);
    }
  }
  if (!cur.empty()) bars.push_back(cur);
  return bars;
}

class Noise {
 public:
  explicit Noise(uint32_t seed) : s_(seed | 1u) {}
  double Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return static_cast<double>(s_ >> 8) / 8388608.0 - 1.0;
  }

 private:
  uint32_t s_;
};

// ---------------------------------------------------------------------------------------------
// Instruments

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

std::map<std::string, InstrumentDef> ParseInstruments(const std::string& text,
                                                      const std::string& where) {
  std::map<std::string, InstrumentDef> out;
  std::istringstream in(text);
  std::string raw;
  int n = 0;
  InstrumentDef* cur = nullptr;
  bool inSound = false;
  auto fail = [&](const std::string& what) -> void {
    throw ScoreError(where + ":" + std::to_string(n) + ": " + what);
  };
  while (std::getline(in, raw)) {
    ++n;
    const std::vector<std::string> w = Words(StripComment(raw));
    if (w.empty()) continue;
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
      if (cur) fail("\"end\" missing before this instrument");
      if (w.size() != 3 || (w[2] != "tone" && w[2] != "drum")) fail("instrument NAME tone|drum");
      if (out.count(w[1])) fail("instrument " + w[1] + " defined twice");
      cur = &out[w[1]];
      cur->name = w[1];
      cur->drum = w[2] == "drum";
      cur->line = n;
      continue;
    }
    if (!cur) fail("\"" + w[0] + "\" outside an instrument");
    if (w[0] == "end") {
      if (cur->drum) fail("a drum needs a \"sound\" block");
      cur = nullptr;
      continue;
    }
    if (w[0] == "sound") {
      if (!cur->drum) fail("only drums have a sound block");
      inSound = true;
      continue;
    }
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
      if (v.size() < 2 || v.size() % 2 || v.size() > 24) fail("envelope takes 1 to 12 pairs");
      cur->envelope.clear();
      for (size_t i = 0; i < v.size(); i += 2)
        cur->envelope.push_back({v[i], static_cast<int>(std::clamp(v[i + 1], 0.0, 64.0))});
    } else if (k == "sustain") {
      need(1);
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
  if (cur) throw ScoreError(where + ": the last instrument has no \"end\"");
  return out;
}

// A pitched sample: harmonics of C-4, two copies a few cents apart when detuned, an attack with a
// brighter tone and a hammer's noise, then a loop of whole cycles of both copies so that it repeats
// without a seam.
Sample SynthesizeTone(const InstrumentDef& d) {
  constexpr int kPeriod = 128;  // samples per cycle of the lower copy
  const bool twin = d.detuneCents > 0;
  const int k = twin ? std::max(8, static_cast<int>(std::lround(
                                       1.0 / (std::pow(2.0, d.detuneCents / 1200.0) - 1.0))))
                     : 8;
  const int loop = k * kPeriod;
  const double fa = 1.0 / kPeriod;
  const double fb = twin ? static_cast<double>(k + 1) / loop : fa;
  const double rate = 261.6255653 / ((fa + fb) / 2);  // C-4 plays the sample at this rate
  const double attackSecs = std::max({d.attack, d.brightFactor > 0 ? d.brightTime * 5 : 0.0,
                                      d.hammerLevel > 0 ? d.hammerTime * 6 : 0.0, 0.01});
  const int head = static_cast<int>(std::ceil(attackSecs * rate)) + kPeriod;
  const int total = head + loop;
  std::vector<double> x(static_cast<size_t>(total));
  const size_t harmonics = std::min<size_t>(d.harmonics.size(), 31);
  Noise noise(static_cast<uint32_t>(d.name.size() * 7919 + 13));
  std::vector<double> phase(harmonics * 2);
  for (double& p : phase) p = (noise.Next() + 1) * kPi;
  double hammerLp = 0;
  for (int n = 0; n < total; ++n) {
    const double t = n / rate;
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
      hammerLp += (noise.Next() - hammerLp) * 0.35;
      s += d.hammerLevel * hammerLp * std::exp(-t / d.hammerTime) * window * 4;
    }
    if (t < d.attack) s *= t / d.attack;
    x[static_cast<size_t>(n)] = s;
  }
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

Instrument BuildInstrument(const InstrumentDef& d, int bpm) {
  Instrument ins;
  ins.name = d.name;
  ins.sample = d.drum ? SynthesizeDrum(d) : SynthesizeTone(d);
  const double tick = 2.5 / bpm;
  int last = -1;
  for (const auto& [secs, vol] : d.envelope) {
    int t = static_cast<int>(std::lround(secs / tick));
    if (t <= last) t = last + 1;
    ins.volumeEnvelope.push_back({static_cast<uint16_t>(t), static_cast<uint16_t>(vol)});
    last = t;
  }
  if (d.sustain >= static_cast<int>(d.envelope.size()))
    ins.sustainPoint = -1;
  else
    ins.sustainPoint = d.sustain;
  const double ticks = std::max(1.0, d.fadeout / tick);
  ins.fadeout = static_cast<uint16_t>(std::clamp(32768.0 / ticks, 1.0, 4095.0));
  ins.vibratoType = static_cast<uint8_t>(d.vibType);
  ins.vibratoSweep = static_cast<uint8_t>(d.vibSweep);
  ins.vibratoDepth = static_cast<uint8_t>(d.vibDepth);
  ins.vibratoRate = static_cast<uint8_t>(d.vibRate);
  return ins;
}

// ---------------------------------------------------------------------------------------------
// Pitches and chords (MIDI numbering: C4 = 60, which is the tracker's C-4)

int PitchClass(const std::string& s, size_t& i) {
  static const int letters[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
  if (i >= s.size() || s[i] < 'a' || s[i] > 'g') {
    if (i < s.size() && s[i] >= 'A' && s[i] <= 'G') {
      const int pc = letters[s[i] - 'A'];
      ++i;
      return pc;
    }
    return -1;
  }
  return letters[s[i++] - 'a'];
}

int Accidentals(const std::string& s, size_t& i, bool allowFlatLetter) {
  int a = 0;
  while (i < s.size()) {
    if (s[i] == '#') {
      ++a;
      ++i;
    } else if (s[i] == 'b' && (allowFlatLetter || i + 1 < s.size())) {
      ++i;
      --a;
    } else {
      break;
    }
  }
  return a;
}

struct Chord {
  bool valid = false;
  int root = 0;            // pitch class
  int bass = 0;            // pitch class of the bass note
  std::vector<int> tones;  // semitones above the root
};

Chord ParseChord(const std::string& s) {
  Chord c;
  size_t i = 0;
  int pc = PitchClass(s, i);
  if (pc < 0) return c;
  if (i < s.size() && (s[i] == '#' || s[i] == 'b')) pc += s[i++] == '#' ? 1 : -1;
  c.root = (pc + 12) % 12;
  std::string q = s.substr(i);
  std::string slash;
  if (auto p = q.find('/'); p != std::string::npos) {
    slash = q.substr(p + 1);
    q.resize(p);
  }
  static const std::map<std::string, std::vector<int>> qualities{
      {"", {0, 4, 7}},          {"m", {0, 3, 7}},         {"7", {0, 4, 7, 10}},
      {"m7", {0, 3, 7, 10}},    {"maj7", {0, 4, 7, 11}},  {"6", {0, 4, 7, 9}},
      {"m6", {0, 3, 7, 9}},     {"dim", {0, 3, 6, 9}},    {"dim7", {0, 3, 6, 9}},
      {"aug", {0, 4, 8}},       {"9", {0, 4, 7, 10, 14}}, {"sus", {0, 5, 7}},
      {"7sus", {0, 5, 7, 10}},  {"m7b5", {0, 3, 6, 10}},  {"7b9", {0, 4, 7, 10, 13}},
      {"mmaj7", {0, 3, 7, 11}},
  };
  auto it = qualities.find(q);
  if (it == qualities.end()) return c;
  c.tones = it->second;
  c.bass = c.root;
  if (!slash.empty()) {
    size_t j = 0;
    int b = PitchClass(slash, j);
    if (b < 0) return c;
    if (j < slash.size() && (slash[j] == '#' || slash[j] == 'b')) b += slash[j++] == '#' ? 1 : -1;
    if (j != slash.size()) return c;
    c.bass = (b + 12) % 12;
  }
  c.valid = true;
  return c;
}

// The three notes a comping hand plays: a triad as it is, richer chords without their root.
std::vector<int> HandTones(const Chord& c) {
  std::vector<int> pcs;
  if (c.tones.size() <= 3) {
    for (int t : c.tones) pcs.push_back((c.root + t) % 12);
  } else if (c.tones.size() == 4) {
    if (c.tones[1] == 3 && c.tones[2] == 6 && c.tones[3] == 9) {  // diminished: any three
      for (int k = 1; k < 4; ++k) pcs.push_back((c.root + c.tones[static_cast<size_t>(k)]) % 12);
    } else if (c.tones[3] == 9) {  // sixth chords keep the root, drop the fifth
      for (int t : {0, c.tones[1], 9}) pcs.push_back((c.root + t) % 12);
    } else {
      for (int k = 1; k < 4; ++k) pcs.push_back((c.root + c.tones[static_cast<size_t>(k)]) % 12);
    }
  } else {  // ninths: third, seventh, ninth
    for (size_t k : {size_t{1}, size_t{3}, size_t{4}}) pcs.push_back((c.root + c.tones[k]) % 12);
  }
  return pcs;
}

// The close voicing nearest to the previous one (or to the middle of the keyboard).
std::vector<int> Voice(const Chord& c, const std::vector<int>& prev) {
  const std::vector<int> pcs = HandTones(c);
  std::vector<int> best;
  double bestScore = 1e9;
  for (int base = 53; base <= 67; ++base) {
    std::vector<int> v;
    for (int pc : pcs) {
      int p = base + ((pc - base) % 12 + 12) % 12;
      v.push_back(p);
    }
    std::sort(v.begin(), v.end());
    double score = 0;
    if (prev.size() == v.size()) {
      for (size_t i = 0; i < v.size(); ++i) score += std::abs(v[i] - prev[i]);
    }
    double mean = 0;
    for (int p : v) mean += p;
    mean /= static_cast<double>(v.size());
    score += 0.35 * std::fabs(mean - 64);
    if (v.back() > 76) score += 10;
    if (score < bestScore) {
      bestScore = score;
      best = v;
    }
  }
  return best;
}

// The nearest pitch of class `pc` to `near`, kept within [lo, hi].
int Nearest(int pc, int near, int lo, int hi) {
  int best = -1;
  for (int p = lo; p <= hi; ++p)
    if (((p % 12) + 12) % 12 == pc && (best < 0 || std::abs(p - near) < std::abs(best - near)))
      best = p;
  return best;
}

// ---------------------------------------------------------------------------------------------
// The score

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

class ScoreParser {
 public:
  ScoreParser(const std::string& text, std::string where) : where_(std::move(where)) {
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) lines_.push_back(StripComment(raw));
  }

  Score Parse() {
    Score s;
    Section* sec = nullptr;
    for (n_ = 1; n_ <= static_cast<int>(lines_.size()); ++n_) {
      const std::vector<std::string> w = Words(lines_[static_cast<size_t>(n_ - 1)]);
      if (w.empty()) continue;
      const std::string& k = w[0];
      if (sec) {
        if (k == "end") {
          Finish(s, *sec);
          sec = nullptr;
        } else if (k == "tempo") {
          sec->tempo = Int(w, 1, 32, 255);
        } else if (k == "chords") {
          ParseChords(s, *sec, w);
        } else {
          ParsePart(s, *sec, w);
        }
        continue;
      }
      if (k == "title") {
        std::string t;
        for (size_t i = 1; i < w.size(); ++i) t += (i > 1 ? " " : "") + w[i];
        s.title = t;
      } else if (k == "tempo") {
        s.tempo = Int(w, 1, 32, 255);
      } else if (k == "meter") {
        s.meter = Int(w, 1, 2, 8);
      } else if (k == "speed") {
        s.speed = Int(w, 1, 1, 31);
      } else if (k == "channels") {
        s.channels = Int(w, 1, 2, 32);
      } else if (k == "instruments") {
        if (w.size() != 2) Fail("instruments FILE");
        s.instrumentsPath = w[1];
      } else if (k == "track") {
        ParseTrack(s, w);
      } else if (k == "section") {
        if (w.size() != 2) Fail("section NAME");
        for (const auto& o : s.sections)
          if (o.name == w[1]) Fail("section " + w[1] + " defined twice");
        s.sections.push_back({});
        sec = &s.sections.back();
        sec->name = w[1];
        sec->line = n_;
      } else if (k == "order") {
        s.order.assign(w.begin() + 1, w.end());
      } else {
        Fail("unknown line \"" + k + "\"");
      }
    }
    if (sec) throw ScoreError(where_ + ": section " + sec->name + " has no \"end\"");
    if (s.order.empty()) throw ScoreError(where_ + ": no order line");
    for (const auto& o : s.order) {
      bool found = false;
      for (const auto& x : s.sections) found |= x.name == o;
      if (!found) throw ScoreError(where_ + ": the order names an unknown section " + o);
    }
    if (s.instrumentsPath.empty()) throw ScoreError(where_ + ": no instruments line");
    return s;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw ScoreError(where_ + ":" + std::to_string(n_) + ": " + what);
  }

  int Int(const std::vector<std::string>& w, size_t i, int lo, int hi) const {
    double v;
    if (i >= w.size() || !ToNumber(w[i], v) || v != std::floor(v) || v < lo || v > hi)
      Fail("expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return static_cast<int>(v);
  }

  void ParseTrack(Score& s, const std::vector<std::string>& w) {
    // track NAME melody|comp|bass|drum INSTRUMENT ch N... [vol V] [pan P] [glide G] [vibrato V]
    if (w.size() < 6) Fail("track NAME KIND INSTRUMENT ch N...");
    Track t;
    t.name = w[1];
    if (w[2] == "melody")
      t.kind = TrackKind::Melody;
    else if (w[2] == "comp")
      t.kind = TrackKind::Comp;
    else if (w[2] == "bass")
      t.kind = TrackKind::Bass;
    else if (w[2] == "drum")
      t.kind = TrackKind::Drum;
    else
      Fail("track kind is melody, comp, bass or drum");
    t.instrument = w[3];
    size_t i = 4;
    if (w[i] != "ch") Fail("expected ch");
    ++i;
    while (i < w.size()) {
      double v;
      if (!ToNumber(w[i], v)) break;
      t.channels.push_back(Int(w, i, 0, s.channels - 1));
      ++i;
    }
    const size_t need = t.kind == TrackKind::Comp ? 3 : 1;
    if (t.channels.size() != need)
      Fail(std::string("this track takes ") + (need == 3 ? "three channels" : "one channel"));
    while (i < w.size()) {
      if (w[i] == "vol")
        t.volume = Int(w, ++i, 0, 64);
      else if (w[i] == "pan")
        t.pan = Int(w, ++i, 0, 255);
      else if (w[i] == "glide")
        t.glide = Int(w, ++i, 1, 255);
      else if (w[i] == "vibrato")
        t.vibrato = Int(w, ++i, 1, 255);
      else
        Fail("unknown track setting \"" + w[i] + "\"");
      ++i;
    }
    for (const auto& o : s.tracks) {
      if (o.name == t.name) Fail("track " + t.name + " defined twice");
      for (int c : o.channels)
        for (int d : t.channels)
          if (c == d) Fail("channel " + std::to_string(c) + " already belongs to " + o.name);
    }
    s.tracks.push_back(t);
  }

  const Track& FindTrack(const Score& s, const std::string& name) const {
    for (const auto& t : s.tracks)
      if (t.name == name) return t;
    Fail("unknown track or setting \"" + name + "\"");
  }

  int RowsPerBar(const Score& s) const { return s.meter * kRowsPerBeat; }

  void ParseChords(const Score& s, Section& sec, const std::vector<std::string>& w) {
    const int rpb = RowsPerBar(s);
    for (const auto& bar : Bars(w, 1)) {
      if (bar.empty() || rpb % static_cast<int>(bar.size()) != 0)
        Fail("bar " + std::to_string(sec.chordBars + 1) + ": " + std::to_string(bar.size()) +
             " chords do not divide the bar evenly");
      const int each = rpb / static_cast<int>(bar.size());
      for (const auto& sym : bar) {
        Chord c;
        if (sym == ".") {
          if (sec.chordAt.empty()) Fail("a section cannot start with \".\"");
          c = sec.chordAt.back();
        } else {
          c = ParseChord(sym);
          if (!c.valid) Fail("not a chord: \"" + sym + "\"");
        }
        for (int r = 0; r < each; ++r) sec.chordAt.push_back(c);
      }
      ++sec.chordBars;
    }
  }

  Note ParseNote(const std::string& tok, int& lastLen) const {
    Note n;
    size_t i = 0;
    if (tok[0] == 'r') {
      n.pitch = -1;
      i = 1;
    } else if (tok[0] == '-') {
      n.pitch = -2;
      i = 1;
    } else {
      int pc = PitchClass(tok, i);
      if (pc < 0) Fail("not a note: \"" + tok + "\"");
      pc += Accidentals(tok, i, false);
      if (i >= tok.size() || tok[i] < '0' || tok[i] > '8')
        Fail("note without octave: \"" + tok + "\"");
      const int octave = tok[i++] - '0';
      n.pitch = (octave + 1) * 12 + pc;
      if (n.pitch < 12 || n.pitch > 107) Fail("note out of range: \"" + tok + "\"");
    }
    if (i < tok.size() && tok[i] == '/') {
      ++i;
      int value = 0;
      while (i < tok.size() && tok[i] >= '0' && tok[i] <= '9')
        value = value * 10 + (tok[i++] - '0');
      int len = 0;
      switch (value) {
        case 1:
          len = 16;
          break;
        case 2:
          len = 8;
          break;
        case 4:
          len = 4;
          break;
        case 8:
          len = 2;
          break;
        case 16:
          len = 1;
          break;
        default:
          Fail("note value must be 1, 2, 4, 8 or 16: \"" + tok + "\"");
      }
      if (i < tok.size() && tok[i] == '.') {
        if (len < 2) Fail("a dotted sixteenth does not fit the grid: \"" + tok + "\"");
        len += len / 2;
        ++i;
      }
      lastLen = len;
    }
    n.len = lastLen;
    for (; i < tok.size(); ++i) {
      switch (tok[i]) {
        case '!':
          n.accent = true;
          break;
        case '?':
          n.soft = true;
          break;
        case '~':
          n.glide = true;
          break;
        case 'v':
          n.vibrato = true;
          break;
        case '\'':
          n.staccato = true;
          break;
        default:
          Fail("unexpected \"" + std::string(1, tok[i]) + "\" in \"" + tok + "\"");
      }
    }
    return n;
  }

  void ParsePart(const Score& s, Section& sec, const std::vector<std::string>& w) {
    const Track& t = FindTrack(s, w[0]);
    Part& p = sec.parts[t.name];
    size_t i = 1;
    if (i < w.size() && w[i] != "|") {
      // An instrument for this section and/or a generator style.
      while (i < w.size() && w[i] != "|") {
        if (w[i].rfind("@", 0) == 0) {
          p.instrument = w[i].substr(1);
        } else if (t.kind == TrackKind::Comp || t.kind == TrackKind::Bass) {
          p.style = w[i];
        } else if (t.kind == TrackKind::Drum) {
          break;
        } else {
          Fail("unexpected \"" + w[i] + "\"");
        }
        ++i;
      }
    }
    const int rpb = RowsPerBar(s);
    if (t.kind == TrackKind::Drum) {
      std::vector<std::string> rest(w.begin() + static_cast<long>(i), w.end());
      std::vector<std::vector<std::string>> bars;
      if (!rest.empty() && rest[0] != "|") {
        bars = {rest};
      } else {
        bars = Bars(rest, 0);
      }
      for (const auto& bar : bars) {
        std::string g;
        for (const auto& x : bar) g += x;
        if (static_cast<int>(g.size()) != rpb)
          Fail("a drum bar has " + std::to_string(rpb) + " steps, not " + std::to_string(g.size()));
        for (char c : g)
          if (std::string(".xXo").find(c) == std::string::npos) Fail("drum steps are . x X o");
        p.grid.push_back(g);
      }
      return;
    }
    if (i >= w.size()) {
      if (p.style.empty()) Fail("no notes and no style for " + t.name);
      return;
    }
    if (t.kind == TrackKind::Comp) Fail("a comp track takes a style, not notes");
    int lastLen = 4;
    for (const auto& bar : Bars(w, i)) {
      int used = 0;
      for (const auto& tok : bar) {
        Note n = ParseNote(tok, lastLen);
        n.row = p.bars * rpb + used;
        used += n.len;
        p.notes.push_back(n);
      }
      if (used != rpb)
        Fail(t.name + " bar " + std::to_string(p.bars + 1) + " of section " + sec.name + " holds " +
             std::to_string(used) + " sixteenths, not " + std::to_string(rpb));
      ++p.bars;
    }
  }

  void Finish(const Score& s, Section& sec) {
    sec.bars = sec.chordBars;
    for (auto& [name, p] : sec.parts)
      if (!p.notes.empty()) sec.bars = std::max(sec.bars, p.bars);
    if (sec.bars == 0) Fail("section " + sec.name + " has no bars");
    for (auto& [name, p] : sec.parts) {
      if (!p.notes.empty() && p.bars != sec.bars)
        Fail("section " + sec.name + ": " + name + " has " + std::to_string(p.bars) +
             " bars, the section " + std::to_string(sec.bars));
      const Track& t = FindTrack(s, name);
      if ((t.kind == TrackKind::Comp || (t.kind == TrackKind::Bass && p.notes.empty())) &&
          !p.style.empty() && p.style != "rest" && sec.chordBars != sec.bars)
        Fail("section " + sec.name + ": " + name + " needs chords for every bar");
    }
    if (sec.bars * RowsPerBar(s) > 256) Fail("section " + sec.name + " is longer than 256 rows");
  }

  std::vector<std::string> lines_;
  std::string where_;
  int n_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Arranging a section into a pattern

struct Arranger {
  const Score& score;
  const std::map<std::string, int>& instrumentIndex;

  uint8_t Ins(const Track& t, const Part* p) const {
    const std::string& name = p && !p->instrument.empty() ? p->instrument : t.instrument;
    return static_cast<uint8_t>(instrumentIndex.at(name) + 1);
  }

  static uint8_t XmNote(int midi) {
    const int n = midi - 11;
    if (n < 1 || n > 96) throw ScoreError("a note falls outside the tracker's range");
    return static_cast<uint8_t>(n);
  }

  static uint8_t Vol(int v) { return static_cast<uint8_t>(0x10 + std::clamp(v, 0, 64)); }

  static void KeyOff(Pattern& p, int row, int ch) {
    if (row < p.rows && p.At(row, ch).note == 0) p.At(row, ch).note = kKeyOff;
  }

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
      const int vol = t.volume + (n.accent ? 8 : 0) - (n.soft ? 14 : 0);
      Trigger(p, t, n.row, ch, n.pitch, vol, ins);
      Cell& c = p.At(n.row, ch);
      vib = n.vibrato;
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
      if (n.staccato) {
        KeyOff(p, n.row + std::max(1, n.len / 2), ch);
        sounding = false;
      }
    }
  }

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
      if (h.row >= rows) continue;
      prev = Voice(sec.chordAt[static_cast<size_t>(h.row)], prev);
      for (size_t i = 0; i < 3; ++i) {
        Trigger(p, t, h.row, t.channels[i], prev[i], h.vol, ins);
        KeyOff(p, h.row + h.len, t.channels[i]);
      }
    }
  }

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
        const int pc = changed || inBar == 0 ? c.bass : (c.root + c.tones[2]) % 12;
        const int target = st == "stride" ? last : 40;
        play(r, st == "stride" ? 3 : 4, Nearest(pc, target, lo, hi),
             t.volume + (inBar == 0 ? 4 : 0));
      } else if (st == "pulse") {
        play(r, 3, Nearest(c.bass, last, lo, hi), t.volume - (inBar % 2 ? 6 : 0));
      } else if (st == "walk") {
        // Root on a change; chord tones climbing; a chromatic step into the next chord's root.
        const int nextRow = r + kRowsPerBeat;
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
          for (int q = r; q > 0 && chordAt(q - 1).root == c.root; q -= kRowsPerBeat) ++since;
          const int idx = std::min<int>(since, static_cast<int>(c.tones.size()) - 1);
          pc = (c.root + c.tones[static_cast<size_t>(std::max(1, idx))]) % 12;
        }
        int note = Nearest(pc, last + 2, lo, hi);
        play(r, 4, note, t.volume - (inBar % 2 ? 4 : 0));
      } else if (st != "rest") {
        throw ScoreError("unknown bass style \"" + st + "\" in section " + sec.name);
      }
    }
  }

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

Module ComposeSong(const std::string& scoreText, const std::string& scorePath,
                   const std::string& baseDir) {
  const Score score = ScoreParser(scoreText, scorePath).Parse();
  const std::string insPath = baseDir + "/" + score.instrumentsPath;
  const auto defs = ParseInstruments(ReadFile(insPath), insPath);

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
