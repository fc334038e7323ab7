// A 16-bit PCM WAV file in memory: mono for the game's wave list and the effect synthesizer,
// stereo for the scripted driver's recordings.
#pragma once

#include <cstdint>
#include <vector>

namespace frothwick {

// `samples` interleaved, `channels` of them a frame.
inline std::vector<uint8_t> WaveFile(const std::vector<int16_t>& samples, int rate, int channels) {
  std::vector<uint8_t> b;
  b.reserve(44 + samples.size() * 2);
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto tag = [&](const char* s) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(s[i]));
  };
  const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
  tag("RIFF");
  u32(36 + dataBytes);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);  // PCM
  u16(static_cast<uint16_t>(channels));
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate * 2 * channels));
  u16(static_cast<uint16_t>(2 * channels));  // bytes per frame
  u16(16);                                   // bits per sample
  tag("data");
  u32(dataBytes);
  for (int16_t s : samples) u16(static_cast<uint16_t>(s));
  return b;
}

inline std::vector<uint8_t> MonoWaveFile(const std::vector<int16_t>& samples, int rate) {
  return WaveFile(samples, rate, 1);
}

}  // namespace frothwick
