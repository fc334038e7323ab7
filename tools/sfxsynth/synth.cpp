/*
 * Turns text definitions of sound effects into 16-bit mono samples. Tokenize and Parser build an
 * Effect of global settings and layers. Render then calls Mix, which uses Expand to turn each
 * layer into simple layers and RenderSimple to add each simple layer into one sample buffer. After
 * that, Render removes DC offset, shapes the ends, and iteratively sets the gain so the loudest 50
 * ms meets the target under a soft limiter. Every random choice comes from a generator seeded by
 * layer settings, so the same definition always renders the same samples.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include "platform/wav_file.h"

namespace sfxsynth {

namespace {

constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------------------------------------
// Parsing

struct Token {
  std::string text;
  // A 1-based source line, used only to place error messages.
  int line;
};

// Line breaks carry no meaning beyond error positions: after removing everything from '#' to the
// end of each line, all words go into one flat stream, so a setting and its numbers may span
// lines.
std::vector<Token> Tokenize(const std::string& text) {
  std::vector<Token> out;
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string w;
    while (words >> w) out.push_back({w, n});
  }
  return out;
}

// The whole word must parse as a finite number: "1e3" passes, while "3x", "inf" and "nan" fail.
bool ParseNumber(const std::string& s, double& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return end != nullptr && *end == '\0' && std::isfinite(v);
}

// Formants of an adult man's vowels (F1, F2, F3 in Hz).
const std::map<std::string, std::array<double, 3>>& Vowels() {
  static const std::map<std::string, std::array<double, 3>> v{
      {"a", {730, 1090, 2440}},  {"e", {530, 1840, 2480}},  {"i", {270, 2290, 3010}},
      {"o", {570, 840, 2410}},   {"u", {300, 870, 2240}},   {"ae", {660, 1720, 2410}},
      {"uh", {640, 1190, 2390}}, {"er", {490, 1350, 1690}}, {"oo", {440, 1020, 2240}},
      {"m", {250, 1000, 2200}},
  };
  return v;
}

const std::map<std::string, Source>& Sources() {
  static const std::map<std::string, Source> s{
      {"sine", Source::Sine},     {"triangle", Source::Triangle}, {"saw", Source::Saw},
      {"square", Source::Square}, {"noise", Source::Noise},       {"brown", Source::Brown},
      {"voice", Source::Voice},   {"grains", Source::Grains},     {"crowd", Source::Crowd},
  };
  return s;
}

// Walks a single cursor i_ through the tokens. Effect settings come first; each "layer" hands
// control to ParseLayer, which claims every token up to the next "layer".
class Parser {
 public:
  Parser(std::vector<Token> tokens, std::string where)
      : t_(std::move(tokens)), where_(std::move(where)) {}

  Effect Parse() {
    Effect e;
    bool named = false;
    while (i_ < t_.size()) {
      const Token key = t_[i_++];
      if (key.text == "layer") {
        e.layers.push_back(ParseLayer(key.line));
        continue;
      }
      if (!e.layers.empty()) Fail(key, "\"" + key.text + "\" after the first layer");
      if (key.text == "effect") {
        if (i_ >= t_.size()) Fail(key, "effect needs a name");
        e.name = t_[i_++].text;
        named = true;
      } else if (key.text == "loop") {
        if (i_ >= t_.size()) Fail(key, "loop needs yes or no");
        const std::string v = t_[i_++].text;
        if (v != "yes" && v != "no") Fail(key, "loop is yes or no");
        e.loop = v == "yes";
      } else {
        // Every remaining effect setting takes exactly one number; a missing or non-numeric value
        // fails here, before the name is checked.
        const std::vector<double> v = Numbers(key, 1, 1);
        if (key.text == "rate") {
          e.rate = Int(key, v[0], 8000, 48000);
        } else if (key.text == "pan") {
          e.pan = Int(key, v[0], -100, 100);
        } else if (key.text == "volume") {
          e.volume = Int(key, v[0], 0, 100);
        } else if (key.text == "copies") {
          e.copies = Int(key, v[0], 0, 64);
        } else if (key.text == "length") {
          e.length = Range(key, v[0], 0.005, 30);
        } else if (key.text == "loudness") {
          e.loudness = Range(key, v[0], -60, -1);
        } else if (key.text == "fade") {
          e.fade = Range(key, v[0], 0.001, 10);
        } else {
          Fail(key, "unknown setting \"" + key.text + "\"");
        }
      }
    }
    if (!named) throw DefinitionError(where_ + ": no \"effect NAME\" line");
    if (e.layers.empty()) throw DefinitionError(where_ + ": no layer");
    return e;
  }

 private:
  [[noreturn]] void Fail(const Token& at, const std::string& what) const {
    throw DefinitionError(where_ + ":" + std::to_string(at.line) + ": " + what);
  }

  bool AtKeyword() const {
    double v;
    return i_ < t_.size() && !ParseNumber(t_[i_].text, v);
  }

  // Greedy: consumes every consecutive numeric token, then checks the count. The message reads
  // "takes 2 number(s)" for (2, 2), "takes 1 to 64 number(s)" for (1, 64), and "takes 1 or more
  // number(s)" for a maximum above 99.
  std::vector<double> Numbers(const Token& key, size_t min, size_t max) {
    std::vector<double> out;
    double v;
    while (i_ < t_.size() && ParseNumber(t_[i_].text, v)) {
      out.push_back(v);
      ++i_;
    }
    if (out.size() < min || out.size() > max)
      Fail(key, "\"" + key.text + "\" takes " + std::to_string(min) +
                    (max == min ? "" : (max > 99 ? " or more" : " to " + std::to_string(max))) +
                    " number(s)");
    return out;
  }

  int Int(const Token& key, double v, int lo, int hi) const {
    // The limits are inclusive, and fractions are rejected by comparing with floor: 44100 passes
    // as a rate, 44100.5 fails.
    if (v != std::floor(v) || v < lo || v > hi)
      Fail(key, key.text + " must be a whole number from " + std::to_string(lo) + " to " +
                    std::to_string(hi));
    return static_cast<int>(v);
  }

  double Range(const Token& key, double v, double lo, double hi) const {
    if (v < lo || v > hi) {
      std::ostringstream s;
      s << key.text << " must lie between " << lo << " and " << hi;
      Fail(key, s.str());
    }
    return v;
  }

  // Each listed frequency must be between 1 and 24000 Hz. The list becomes points spread over the
  // layer's length (see PointsAt).
  std::vector<double> Frequencies(const Token& key) {
    std::vector<double> v = Numbers(key, 1, 1000);
    for (double f : v) Range(key, f, 1, 24000);
    return v;
  }

  Layer ParseLayer(int line) {
    Layer l;
    l.line = line;
    if (i_ >= t_.size()) throw DefinitionError(where_ + ":" + std::to_string(line) + ": layer?");
    const Token kind = t_[i_++];
    auto s = Sources().find(kind.text);
    if (s == Sources().end()) Fail(kind, "unknown layer kind \"" + kind.text + "\"");
    l.source = s->second;
    // A layer ends only at the next "layer" token or at the end, so any effect setting placed
    // after a layer is read as a layer setting.
    while (i_ < t_.size() && t_[i_].text != "layer") {
      const Token key = t_[i_++];
      const std::string& k = key.text;
      if (k == "vowel") {
        // Appends rather than replaces, so "vowel a i" or several vowel and formants settings
        // build one list of formant points that the voice glides through.
        while (i_ < t_.size() && Vowels().count(t_[i_].text))
          l.formants.push_back(Vowels().at(t_[i_++].text));
        if (l.formants.empty()) Fail(key, "vowel takes vowel names (a e i o u ae uh er oo m)");
        continue;
      }
      if (k == "pitch") {
        l.pitch = Frequencies(key);
      } else if (k == "lowpass") {
        l.lowpass = Frequencies(key);
      } else if (k == "highpass") {
        l.highpass = Frequencies(key);
      } else if (k == "bandpass") {
        l.bandpass = Frequencies(key);
      } else if (k == "partials") {
        l.partials = Numbers(key, 1, 64);
      } else if (k == "duty") {
        l.duty = Numbers(key, 1, 1000);
        for (double d : l.duty) Range(key, d, 0.01, 0.99);
      } else if (k == "formants") {
        const auto v = Numbers(key, 3, 3);
        l.formants.push_back({v[0], v[1], v[2]});
      } else if (k == "vibrato") {
        const auto v = Numbers(key, 2, 2);
        l.vibratoDepth = Range(key, v[0], 0, 12);
        l.vibratoRate = Range(key, v[1], 0, 100);
      } else if (k == "tremolo") {
        const auto v = Numbers(key, 2, 2);
        l.tremoloDepth = Range(key, v[0], 0, 1);
        l.tremoloRate = Range(key, v[1], 0, 100);
      } else if (k == "range") {
        const auto v = Numbers(key, 2, 2);
        l.rangeLo = Range(key, v[0], 1, 24000);
        // The lower limit for the high end is rangeLo, so a valid range never runs backwards.
        l.rangeHi = Range(key, v[1], l.rangeLo, 24000);
      } else {
        const double v = Numbers(key, 1, 1)[0];
        if (k == "at")
          l.at = Range(key, v, 0, 30);
        else if (k == "len")
          l.len = Range(key, v, 0.001, 30);
        else if (k == "jitter")
          l.jitter = Range(key, v, 0, 0.9);
        else if (k == "attack")
          l.attack = Range(key, v, 0.0005, 10);
        else if (k == "hold")
          l.hold = Range(key, v, 0, 10);
        else if (k == "decay")
          l.decay = Range(key, v, 0, 30);
        else if (k == "sustain")
          l.sustain = Range(key, v, 0, 1);
        else if (k == "release")
          l.release = Range(key, v, 0.001, 10);
        else if (k == "curve")
          l.curve = Range(key, v, 0.2, 12);
        else if (k == "res")
          l.res = Range(key, v, 0.3, 40);
        else if (k == "fshift")
          l.fshift = Range(key, v, 0.5, 2);
        else if (k == "breath")
          l.breath = Range(key, v, 0, 1);
        else if (k == "gain")
          l.gainDb = Range(key, v, -60, 24);
        else if (k == "drive")
          l.drive = Range(key, v, 0, 20);
        else if (k == "repeat")
          l.repeat = Int(key, v, 1, 200);
        else if (k == "every")
          l.every = Range(key, v, 0, 10);
        else if (k == "vary")
          l.vary = Range(key, v, 0, 0.9);
        else if (k == "scatter")
          l.scatter = Range(key, v, 0, 1);
        else if (k == "fall")
          l.fall = Range(key, v, -24, 24);
        else if (k == "count")
          l.count = Int(key, v, 1, 400);
        else if (k == "spread")
          l.spread = Range(key, v, 0, 30);
        else if (k == "seed")
          l.seed = static_cast<uint32_t>(Int(key, v, 1, 1000000));
        else
          Fail(key, "unknown layer setting \"" + k + "\"");
      }
    }
    // A voice with no vowel given uses the "uh" formants.
    if (l.source == Source::Voice && l.formants.empty()) l.formants.push_back(Vowels().at("uh"));
    // Grains and crowds draw their pitches from the range, so a layer of either kind whose rangeHi
    // is not positive is rejected.
    if ((l.source == Source::Grains || l.source == Source::Crowd) && l.rangeHi <= 0)
      throw DefinitionError(where_ + ":" + std::to_string(line) + ": " + kind.text +
                            " needs a range");
    return l;
  }

  std::vector<Token> t_;
  std::string where_;
  size_t i_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Rendering

class Random {
 public:
  // Xorshift32 with a scrambled seed. A zero state would stay zero forever, so it is replaced by
  // 1.
  explicit Random(uint32_t seed) : s_(seed * 2654435761u + 0x9E3779B9u) {
    if (s_ == 0) s_ = 1;
  }
  uint32_t Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return s_;
  }
  // Keeps the top 24 bits and scales them by 2^-24.
  double Unit() { return (Next() >> 8) * (1.0 / 16777216.0); }  // [0, 1)
  double Signed() { return Unit() * 2 - 1; }                    // [-1, 1)
  double Between(double lo, double hi) { return lo + (hi - lo) * Unit(); }
  // Uniform on a log scale and needs lo > 0. For example, lo = 100, hi = 400 and Unit() = 0.5 give
  // 200.
  double LogBetween(double lo, double hi) { return lo * std::pow(hi / lo, Unit()); }

 private:
  uint32_t s_;
};

// A list of points spread evenly over [0, 1], gliding exponentially between positive neighbours.
double PointsAt(const std::vector<double>& p, double x) {
  // For example, with p = {100, 400, 200} and x = 0.25: pos = 0.5, i = 0 and f = 0.5, giving 100 ×
  // 4^0.5 = 200. At x = 1, i is held at 1 and f = 1, giving 200. If either neighbour is zero or
  // negative, the glide is linear.
  if (p.size() == 1) return p[0];
  const double pos = std::clamp(x, 0.0, 1.0) * static_cast<double>(p.size() - 1);
  const size_t i = std::min(static_cast<size_t>(pos), p.size() - 2);
  const double f = pos - static_cast<double>(i);
  const double a = p[i], b = p[i + 1];
  if (a > 0 && b > 0) return a * std::pow(b / a, f);
  return a + (b - a) * f;
}

// Each of the three formants is interpolated on its own; a temporary column of values is built on
// every call.
std::array<double, 3> FormantsAt(const std::vector<std::array<double, 3>>& p, double x) {
  std::array<double, 3> out{};
  for (size_t k = 0; k < 3; ++k) {
    std::vector<double> one;
    for (const auto& f : p) one.push_back(f[k]);
    out[k] = PointsAt(one, x);
  }
  return out;
}

// Zero-delay-feedback state-variable filter.
class Svf {
 public:
  struct Out {
    double low, band, high;
  };
  Out Process(double x, double cutoff, double q, int rate) {
    // The cutoff is kept between 10 Hz and 0.45 of the sample rate, which keeps tan() finite and
    // the filter below Nyquist; at 48000 Hz the highest cutoff is 21600.
    cutoff = std::clamp(cutoff, 10.0, 0.45 * rate);
    const double g = std::tan(kPi * cutoff / rate);
    // q sets damping as k = 1/q: a larger q gives a sharper resonance.
    const double k = 1.0 / q;
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double a2 = g * a1;
    const double a3 = g * a2;
    const double v3 = x - ic2_;
    const double v1 = a1 * ic1_ + a2 * v3;
    const double v2 = ic2_ + a2 * ic1_ + a3 * v3;
    ic1_ = 2 * v1 - ic1_;
    ic2_ = 2 * v2 - ic2_;
    return {v2, v1 * k, x - k * v1 - v2};  // band normalised to unit gain at the centre
  }

 private:
  double ic1_ = 0, ic2_ = 0;
};

// t is the phase in [0, 1) and dt the phase step per sample. The correction is nonzero only within
// one step after the wrap (t < dt) or before it (t > 1 - dt), smoothing the jump so it aliases
// less.
double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}

double Envelope(const Layer& l, double t, double len) {
  double lvl;
  // A negative sustain counts as unset: with a decay the level falls to 0, without one it stays at
  // 1.
  const double sustain = l.sustain >= 0 ? l.sustain : (l.decay > 0 ? 0.0 : 1.0);
  if (t < l.attack) {
    lvl = t / l.attack;
  } else if (t < l.attack + l.hold) {
    lvl = 1;
  } else {
    const double d = t - l.attack - l.hold;
    if (l.decay > 0 && d < l.decay)
      lvl = sustain + (1 - sustain) * std::pow(1 - d / l.decay, l.curve);
    else
      lvl = l.decay > 0 ? sustain : 1.0;
  }
  // Over the last rel seconds the level is scaled linearly down to 0 at len; rel never exceeds
  // len.
  const double rel = std::min(l.release, len);
  if (t > len - rel) lvl *= std::max(0.0, (len - t) / rel);
  return lvl;
}

// Renders one simple layer (no repeats, no clouds) starting at `l.at` into `out`.
void RenderSimple(const Layer& l, double len, int rate, std::vector<double>& out) {
  // t counts from the layer's own start. Samples that would land before the buffer are skipped,
  // and rendering stops at the buffer's end.
  const auto start = static_cast<long>(std::lround(l.at * rate));
  const auto n = static_cast<long>(std::lround(len * rate));
  Random rnd(l.seed);
  Svf lp, hp, bp, f1, f2, f3;
  double phase = 0, brown = 0, tilt = 0;
  double jitterNow = 0, jitterTarget = 0;
  long jitterCount = 0;
  // Converts dB to amplitude: -6 dB gives about 0.5.
  const double gain = std::pow(10.0, l.gainDb / 20);
  // Dividing by tanh(drive) keeps a full-scale input of 1 at 1 after saturation.
  const double driveNorm = l.drive > 0 ? std::tanh(l.drive) : 1;
  for (long i = 0; i < n; ++i) {
    const long at = start + i;
    if (at < 0) continue;
    if (at >= static_cast<long>(out.size())) break;
    const double t = static_cast<double>(i) / rate;
    const double x = t / len;
    double f = PointsAt(l.pitch, x);
    if (l.vibratoDepth > 0)
      f *= std::pow(2.0, l.vibratoDepth / 12 * std::sin(2 * kPi * l.vibratoRate * t));
    if (l.jitter > 0) {
      // A new random target about every rate/90 samples, approached by 1% per sample, so the pitch
      // wanders smoothly by up to ±jitter of f.
      if (jitterCount-- <= 0) {
        jitterTarget = rnd.Signed();
        jitterCount = rate / 90;
      }
      jitterNow += (jitterTarget - jitterNow) * 0.01;
      f *= 1 + l.jitter * jitterNow;
    }
    // The phase step is capped at half a cycle per sample.
    const double dt = std::min(f / rate, 0.5);
    phase += dt;
    phase -= std::floor(phase);
    double s = 0;
    switch (l.source) {
      case Source::Sine:
        for (size_t k = 0; k < l.partials.size(); ++k) {
          // Stops at the first partial at or above 0.45 of the rate. For example, f = 5000 at
          // 22050 Hz: the limit is 9922.5, so only the fundamental sounds.
          if (f * static_cast<double>(k + 1) >= 0.45 * rate) break;
          s += l.partials[k] * std::sin(2 * kPi * static_cast<double>(k + 1) * phase);
        }
        break;
      case Source::Triangle:
        s = 2 * std::fabs(2 * phase - 1) - 1;
        break;
      case Source::Saw:
        s = 2 * phase - 1 - PolyBlep(phase, dt);
        break;
      case Source::Square: {
        const double duty = PointsAt(l.duty, x);
        // A rising edge at phase 0 and a falling edge at the duty point, each corrected by its own
        // PolyBlep.
        s = (phase < duty ? 1.0 : -1.0) + PolyBlep(phase, dt) -
            PolyBlep(std::fmod(phase + 1 - duty, 1.0), dt);
        break;
      }
      case Source::Noise:
        s = rnd.Signed();
        break;
      case Source::Brown:
        // A leaky sum of white noise, which tilts the spectrum towards low frequencies.
        brown = 0.985 * brown + 0.15 * rnd.Signed();
        s = brown;
        break;
      case Source::Voice: {
        // A glottal buzz: a falling saw softened by a one-pole tilt, with breath noise, through
        // three resonances at the formants of the vowel.
        const double buzz = 1 - 2 * phase + PolyBlep(phase, dt);
        // A one-pole low-pass with its corner near 900 Hz.
        tilt += (buzz - tilt) * (1 - std::exp(-2 * kPi * 900.0 / rate));
        const double src = tilt * (1 - l.breath) + rnd.Signed() * l.breath * 0.6;
        const auto fm = FormantsAt(l.formants, x);
        const double s1 = fm[0] * l.fshift, s2 = fm[1] * l.fshift, s3 = fm[2] * l.fshift;
        // Bandwidth grows with the formant: q = f / (50 + 0.05 f). At 730 Hz the bandwidth is 86.5
        // Hz, so q ≈ 8.4.
        s = 2.0 * f1.Process(src, s1, s1 / (50 + 0.05 * s1), rate).band +
            1.2 * f2.Process(src, s2, s2 / (60 + 0.05 * s2), rate).band +
            0.6 * f3.Process(src, s3, s3 / (80 + 0.05 * s3), rate).band;
        break;
      }
      case Source::Grains:
      case Source::Crowd:
        break;  // expanded into simple layers before rendering
    }
    // High-pass, then low-pass, then band-pass. Each has its own state, and all share res as q.
    if (!l.highpass.empty()) s = hp.Process(s, PointsAt(l.highpass, x), l.res, rate).high;
    if (!l.lowpass.empty()) s = lp.Process(s, PointsAt(l.lowpass, x), l.res, rate).low;
    if (!l.bandpass.empty()) s = bp.Process(s, PointsAt(l.bandpass, x), l.res, rate).band;
    if (l.drive > 0) s = std::tanh(l.drive * s) / driveNorm;
    double a = Envelope(l, t, len) * gain;
    // A raised cosine that lowers the level by up to tremoloDepth, to a factor of 1 - depth at its
    // trough.
    if (l.tremoloDepth > 0)
      a *= 1 - l.tremoloDepth * 0.5 * (1 - std::cos(2 * kPi * l.tremoloRate * t));
    // Adds rather than overwrites, so layers and expanded copies mix in the buffer.
    out[static_cast<size_t>(at)] += s * a;
  }
}

// Turns a layer with repeats, grains or a crowd into simple layers.
std::vector<Layer> Expand(const Layer& l, double effectLength) {
  std::vector<Layer> out;
  // Derived from the layer's seed, so every expansion of a layer is reproducible.
  Random rnd(l.seed * 7919u + 17u);
  // Without len, a layer lasts until the end of the effect, never less than 1 ms.
  const double len = l.len > 0 ? l.len : std::max(0.001, effectLength - l.at);
  if (l.source == Source::Grains) {
    // A cloud of short decaying tones: shards of glass, the ring of a struck mug.
    for (int g = 0; g < l.count; ++g) {
      Layer s = l;
      s.source = Source::Sine;
      s.count = 1;
      const double u = rnd.Unit();
      // Squaring the random value crowds grain starts towards the beginning of the spread.
      s.at = l.at + l.spread * u * u;
      s.pitch = {rnd.LogBetween(l.rangeLo, l.rangeHi)};
      s.decay = (l.decay > 0 ? l.decay : 0.05) * rnd.Between(0.6, 1.4);
      s.sustain = 0;
      s.hold = 0;
      s.curve = 3;
      // The grain's length covers its attack and decay plus 2 ms for the release.
      s.len = s.attack + s.decay + 0.002;
      s.release = 0.002;
      // Besides a random cut of 0 to 9 dB, a grain that starts later in the spread is up to 6 dB
      // quieter.
      s.gainDb = l.gainDb - rnd.Between(0, 9) - 6 * (l.spread > 0 ? (s.at - l.at) / l.spread : 0);
      s.seed = rnd.Next() % 1000000 + 1;
      out.push_back(s);
    }
    return out;
  }
  if (l.source == Source::Crowd) {
    // A murmur of many voices, each talking in syllables of random vowels around its own pitch.
    const auto& vowels = Vowels();
    std::vector<std::array<double, 3>> pool;
    for (const char* v : {"a", "e", "i", "o", "u", "ae", "uh", "er", "oo"})
      pool.push_back(vowels.at(v));
    for (int v = 0; v < l.count; ++v) {
      const double f0 = rnd.LogBetween(l.rangeLo, l.rangeHi);
      // Voices above 165 Hz get their formants raised by 17%, plus ±5% per voice.
      const double shift = (f0 > 165 ? 1.17 : 1.0) * rnd.Between(0.95, 1.05);
      const double voiceGain = -rnd.Between(0, 6);
      double t = l.at + rnd.Between(0, 0.3);
      // Syllables are added until 0.1 s before the crowd's end; the last one is cut to fit.
      while (t < l.at + len - 0.1) {
        Layer s = l;
        s.source = Source::Voice;
        s.count = 1;
        s.at = t;
        const double dur = rnd.Between(0.08, 0.28);
        s.len = std::min(dur, l.at + len - t);
        // Each syllable glides between two pitches near the voice's own f0, and between two random
        // vowels.
        s.pitch = {f0 * (1 + 0.1 * (rnd.Unit() - 0.4)), f0 * (1 + 0.12 * (rnd.Unit() - 0.5))};
        s.formants = {pool[rnd.Next() % pool.size()], pool[rnd.Next() % pool.size()]};
        s.fshift = shift * l.fshift;
        s.attack = 0.025;
        s.hold = 0;
        s.decay = 0;
        s.sustain = 1;
        s.release = std::min(0.06, s.len / 2);
        // The crowd's own envelope shapes the whole murmur.
        const double outer = Envelope(l, t + s.len / 2 - l.at, len);
        s.gainDb =
            l.gainDb + voiceGain - rnd.Between(0, 9) + 20 * std::log10(std::max(outer, 1e-3));
        s.seed = rnd.Next() % 1000000 + 1;
        out.push_back(s);
        // The gap after each syllable is 20 ms plus up to 150 ms (biased short), with a 10% chance
        // of a further 0.3 s pause.
        t += dur + 0.02 + 0.15 * rnd.Unit() * rnd.Unit() + (rnd.Unit() < 0.1 ? 0.3 : 0.0);
      }
    }
    return out;
  }
  // The first copy keeps its start and seed; later copies are spaced by every, moved by up to
  // ±scatter × every, and drop fall dB each. For example, with at 0.1, every 0.2, no scatter and
  // fall 3, copy 2 starts at 0.5 and is 6 dB down. vary also applies to the first copy.
  for (int r = 0; r < l.repeat; ++r) {
    Layer s = l;
    s.repeat = 1;
    s.len = len;
    if (r > 0) {
      s.at = l.at + r * l.every + l.scatter * l.every * rnd.Signed();
      s.seed = rnd.Next() % 1000000 + 1;
    }
    if (l.vary > 0) {
      const double m = 1 + l.vary * rnd.Signed();
      for (double& p : s.pitch) p *= m;
      s.gainDb -= rnd.Between(0, 2);
    }
    s.gainDb -= l.fall * r;
    out.push_back(s);
  }
  return out;
}

std::vector<double> Mix(const Effect& e) {
  // The buffer is length × rate samples, rounded; layers that run past it are cut off in
  // RenderSimple.
  std::vector<double> out(static_cast<size_t>(std::lround(e.length * e.rate)), 0.0);
  for (const Layer& l : e.layers)
    for (const Layer& s : Expand(l, e.length))
      RenderSimple(s, s.len > 0 ? s.len : e.length - s.at, e.rate, out);
  return out;
}

}  // namespace

Effect ParseEffect(const std::string& text, const std::string& where) {
  return Parser(Tokenize(text), where).Parse();
}

double LoudestWindowDb(const std::vector<double>& x, int rate) {
  // Measures mean square over 50 ms windows stepped every 5 ms and returns the highest in dB; at
  // 8000 Hz that is 400-sample windows every 40 samples.
  const size_t w = static_cast<size_t>(rate / 20);
  const size_t step = std::max<size_t>(1, static_cast<size_t>(rate / 200));
  double best = 0;
  if (x.size() <= w) {
    double sum = 0;
    for (double v : x) sum += v * v;
    // A signal shorter than a window is still divided by the full window length, so a brief sound
    // reads quieter than its level.
    best = x.empty() ? 0 : sum / static_cast<double>(w);
  } else {
    for (size_t s = 0; s + w <= x.size(); s += step) {
      double sum = 0;
      for (size_t i = s; i < s + w; ++i) sum += x[i] * x[i];
      best = std::max(best, sum / static_cast<double>(w));
    }
  }
  // Silence reads as -200 dB instead of minus infinity.
  return 10 * std::log10(std::max(best, 1e-20));
}

Rendered Render(const Effect& e) {
  std::vector<double> x = Mix(e);
  // Remove any offset with a gentle high-pass at 20 Hz, then shape the ends: 2 ms in, fade out.
  {
    // A one-pole DC blocker, y = a (previous y + x - previous x), with its corner at 20 Hz.
    const double a = std::exp(-2 * kPi * 20.0 / e.rate);
    double prevIn = 0, prevOut = 0;
    for (double& v : x) {
      const double y = a * (prevOut + v - prevIn);
      prevIn = v;
      prevOut = y;
      v = y;
    }
  }
  const size_t n = x.size();
  // Both fades are capped at the signal length: a linear 2 ms fade-in and a quadratic fade-out
  // over the last fade seconds.
  const size_t fadeIn = std::min(n, static_cast<size_t>(0.002 * e.rate));
  const size_t fadeOut = std::min(n, static_cast<size_t>(e.fade * e.rate));
  for (size_t i = 0; i < fadeIn; ++i) x[i] *= static_cast<double>(i) / static_cast<double>(fadeIn);
  for (size_t i = 0; i < fadeOut; ++i) {
    const double g = static_cast<double>(i) / static_cast<double>(fadeOut);
    x[n - 1 - i] *= g * g;
  }
  // Bring the loudest 50 ms to the target; a soft knee above -6 dBFS keeps peaks under -1 dBFS.
  const double ceiling = std::pow(10.0, -1.0 / 20), knee = 0.5;
  auto limited = [&](double gain) {
    std::vector<double> y(x);
    for (double& v : y) {
      v *= gain;
      const double m = std::fabs(v);
      if (m > knee)
        v = std::copysign(knee + (ceiling - knee) * std::tanh((m - knee) / (ceiling - knee)), v);
    }
    return y;
  };
  // The first guess ignores the limiter, which then lowers the loudness, so each pass measures
  // again and adds the shortfall, stopping within 0.05 dB or after 30 passes. For example, target
  // -12 and measured -20 give +8 dB; a limited result of -12.6 gives a shortfall of 0.6, so the
  // next gain is 8.6 dB.
  double gainDb = e.loudness - LoudestWindowDb(x, e.rate);
  std::vector<double> y;
  for (int iter = 0; iter < 30; ++iter) {
    y = limited(std::pow(10.0, gainDb / 20));
    const double miss = e.loudness - LoudestWindowDb(y, e.rate);
    if (std::fabs(miss) < 0.05) break;
    gainDb += miss;
  }
  Rendered r;
  r.samples.resize(n);
  double peak = 0, sum = 0;
  for (size_t i = 0; i < n; ++i) {
    // Clamped to [-1, 1] before scaling, so rounding never overflows int16.
    const double v = std::clamp(y[i], -1.0, 1.0);
    r.samples[i] = static_cast<int16_t>(std::lround(v * 32767));
    peak = std::max(peak, std::fabs(v));
    sum += v;
  }
  r.peakDb = 20 * std::log10(std::max(peak, 1e-10));
  r.loudnessDb = LoudestWindowDb(y, e.rate);
  // The mean of the clamped samples; 0 for an empty signal.
  r.dcOffset = n ? sum / static_cast<double>(n) : 0;
  r.seconds = static_cast<double>(n) / e.rate;
  return r;
}

std::vector<uint8_t> WaveFile(const std::vector<int16_t>& samples, int rate) {
  return frothwick::MonoWaveFile(samples, rate);
}

}  // namespace sfxsynth
