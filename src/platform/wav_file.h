// A mono 16-bit PCM WAV file in memory. Shared by the game's wave list and the effect synthesizer.
#pragma once

#include <cstdint>
#include <vector>

namespace frothwick {

inline std::vector<uint8_t> MonoWaveFile(const std::vector<int16_t>& samples, int rate) {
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
  u16(1);  // mono
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate * 2));
  u16(2);   // bytes per frame
  u16(16);  // bits per sample
  tag("data");
  u32(dataBytes);
  for (int16_t s : samples) u16(static_cast<uint16_t>(s));
  return b;
}

}  // namespace frothwick
