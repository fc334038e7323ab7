// The last stage of the game's sound: every effect and the music are mixed well below full scale
// (kMixHeadroom), and the sum is brought back up through a soft limiter, so any number of sounds
// starting together never clips while a single sound keeps its level. Used by the sound card's
// output and by the scripted driver's rendered mix alike; plain code, no device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace frothwick {

// The songs' level of libxmp's 100: a little under the effects.
constexpr int kMusicVolume = 75;

// Every source enters the mix at this fraction of its level; the limiter's input gain undoes it.
constexpr float kMixHeadroom = 1.0f / 8.0f;

// A mono effect's samples at `volumePercent` of full and with the mix headroom applied.
std::vector<int16_t> MixReadyEffect(const std::vector<int16_t>& samples, int volumePercent);

// Scales interleaved 16-bit samples by the mix headroom in place (the music's rendered buffers).
void ApplyHeadroom(int16_t* samples, size_t count);

// A stereo-linked peak limiter: transparent below the threshold, and above it a gain that follows
// the louder channel at once and recovers over the release time, so the output approaches but
// never reaches the ceiling.
class SoftLimiter {
 public:
  static constexpr float kThreshold = 0.75f;  // about -2.5 dBFS: below this nothing changes
  static constexpr float kCeiling = 0.97f;    // the output's peaks stay under this (-0.26 dBFS)

  // `rate`: frames a second; `inputGain`: the gain applied before limiting.
  explicit SoftLimiter(int rate, float inputGain = 1.0f / kMixHeadroom,
                       float releaseSeconds = 0.12f);
  // Processes interleaved stereo frames in place.
  void Process(int16_t* stereo, size_t frames);
  // The limited level of a peak of level `x` (x ≥ 0, 1 = full scale).
  static float Curve(float x);

 private:
  float inputGain_;
  float release_;
  float envelope_ = 0.0f;
};

}  // namespace frothwick
