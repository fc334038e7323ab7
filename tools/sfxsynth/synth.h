// The effect synthesizer: one text definition describes one sound effect as layers of oscillators,
// voices, noise and grain clouds with envelopes and swept filters. Rendering is deterministic: the
// same definition always gives the same samples.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace sfxsynth {

class DefinitionError : public std::runtime_error {
 public:
  explicit DefinitionError(const std::string& what) : std::runtime_error(what) {}
};

enum class Source { Sine, Triangle, Saw, Square, Noise, Brown, Voice, Grains, Crowd };

// One layer of an effect. Lists of points (pitch, filters, vowels) are spread evenly over the
// layer's length and glide exponentially from one to the next.
struct Layer {
  Source source = Source::Sine;
  int line = 0;  // where the layer starts in its file, for messages
  double at = 0;
  double len = -1;  // -1: to the end of the effect
  std::vector<double> pitch{440};
  std::vector<double> partials{1};  // harmonic amplitudes of sine layers
  std::vector<double> duty{0.5};
  double vibratoDepth = 0;  // semitones
  double vibratoRate = 0;   // Hz
  double jitter = 0;        // random pitch wobble, fraction of the pitch
  double attack = 0.002;
  double hold = 0;
  double decay = 0;
  double sustain = -1;  // -1: 1 without decay, 0 with decay
  double release = 0.005;
  double curve = 2;
  double tremoloDepth = 0;
  double tremoloRate = 0;
  std::vector<double> lowpass, highpass, bandpass;
  double res = 0.707;
  std::vector<std::array<double, 3>> formants;  // voice formants, spread over the layer
  double fshift = 1;                            // formant scale (1 man, ~1.18 woman)
  double breath = 0;
  double gainDb = 0;
  double drive = 0;
  // Repetition and clouds.
  int repeat = 1;
  double every = 0;
  double vary = 0;     // random pitch change per repeat or grain, fraction
  double scatter = 0;  // random timing, fraction of `every`
  double fall = 0;     // dB lost at each repeat
  int count = 1;
  double spread = 0;
  double rangeLo = 0, rangeHi = 0;
  uint32_t seed = 1;
};

struct Effect {
  std::string name;
  int rate = 44100;
  int pan = 0;        // -100 left .. 100 right
  int volume = 100;   // percent of full
  bool loop = false;  // a looped wave restarts instead of copying
  int copies = 0;     // simultaneous copies, 0 = no limit
  double length = 1;
  double loudness = -18;  // target: loudest 50 ms RMS in dBFS
  double fade = 0.01;     // fade-out at the end, seconds
  std::vector<Layer> layers;
};

// Parses a definition. `where` names the file in messages.
Effect ParseEffect(const std::string& text, const std::string& where);

struct Rendered {
  std::vector<int16_t> samples;
  double peakDb = 0;
  double loudnessDb = 0;  // loudest 50 ms RMS
  double dcOffset = 0;
  double seconds = 0;
};

Rendered Render(const Effect& effect);

// Loudest RMS over 50 ms windows, in dBFS.
double LoudestWindowDb(const std::vector<double>& x, int rate);

// A mono 16-bit PCM RIFF file.
std::vector<uint8_t> WaveFile(const std::vector<int16_t>& samples, int rate);

}  // namespace sfxsynth
