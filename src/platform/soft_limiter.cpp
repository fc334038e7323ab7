/*
 * Scales each sound source down by the mix headroom before mixing, and limits the mixed stereo sum
 * with an envelope that jumps to each frame's louder channel and decays by a fixed factor per
 * frame.
 */
#include "platform/soft_limiter.h"

#include <algorithm>
#include <cmath>

namespace frothwick {

namespace {

// Rounds, then saturates at the 16-bit limits, so loud products clip instead of wrapping.
int16_t ToSample(float v) {
  return static_cast<int16_t>(std::clamp(std::lround(v), -32768L, 32767L));
}

}  // namespace

std::vector<int16_t> MixReadyEffect(const std::vector<int16_t>& samples, int volumePercent) {
  // Volume is clamped to 0..100; at 80 the gain is 0.125 × 0.8 = 0.1, so 10000 becomes 1000.
  const float gain = kMixHeadroom * static_cast<float>(std::clamp(volumePercent, 0, 100)) / 100.0f;
  std::vector<int16_t> out(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) out[i] = ToSample(samples[i] * gain);
  return out;
}

void ApplyHeadroom(int16_t* samples, size_t count) {
  for (size_t i = 0; i < count; ++i) samples[i] = ToSample(samples[i] * kMixHeadroom);
}

SoftLimiter::SoftLimiter(int rate, float inputGain, float releaseSeconds)
    : inputGain_(inputGain),
      release_(std::exp(-1.0f / (releaseSeconds * static_cast<float>(std::max(rate, 1))))) {}

float SoftLimiter::Curve(float x) {
  if (x <= kThreshold) return x;
  const float room = kCeiling - kThreshold;
  // tanh keeps the output under the ceiling; x = 1 gives 0.75 + 0.22 × tanh(1.136) ≈ 0.929.
  return kThreshold + room * std::tanh((x - kThreshold) / room);
}

void SoftLimiter::Process(int16_t* stereo, size_t frames) {
  constexpr float kScale = 1.0f / 32768.0f;
  for (size_t i = 0; i < frames; ++i) {
    const float l = stereo[2 * i] * kScale * inputGain_;
    const float r = stereo[2 * i + 1] * kScale * inputGain_;
    const float peak = std::max(std::fabs(l), std::fabs(r));
    envelope_ = std::max(peak, envelope_ * release_);
    // One gain for both channels keeps the stereo balance.
    const float gain = envelope_ > kThreshold ? Curve(envelope_) / envelope_ : 1.0f;
    stereo[2 * i] = ToSample(l * gain * 32768.0f);
    stereo[2 * i + 1] = ToSample(r * gain * 32768.0f);
  }
}

}  // namespace frothwick
