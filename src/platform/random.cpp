/*
 * Implements PCG32 with a fixed odd increment. Seed mixes the seed into the state between two
 * steps. Next advances the 64-bit state and permutes the old state into 32 bits. Random maps those
 * bits onto [0, n) by multiplying.
 */
#include "platform/random.h"

namespace frothwick {

void Pcg32::Seed(uint64_t seed) {
  state_ = 0;
  inc_ = (0xda3e39cb94b95bdbULL << 1u) | 1u;
  Next();
  state_ += seed;
  Next();
}

uint32_t Pcg32::Next() {
  const uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int32_t Pcg32::Random(int32_t n) {
  if (n <= 0) return 0;
  const auto bound = static_cast<uint32_t>(n);
  // Lemire's nearly divisionless bounded draw; rejection keeps it exactly uniform.
  uint64_t m = static_cast<uint64_t>(Next()) * bound;
  auto low = static_cast<uint32_t>(m);
  if (low < bound) {
    // This is 2^32 mod bound: for n = 3 it is 1, so only a low half of 0 is drawn again.
    const uint32_t threshold = (0u - bound) % bound;
    while (low < threshold) {
      m = static_cast<uint64_t>(Next()) * bound;
      low = static_cast<uint32_t>(m);
    }
  }
  return static_cast<int32_t>(m >> 32u);
}

}  // namespace frothwick
