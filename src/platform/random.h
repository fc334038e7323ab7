// Random(n): a uniform integer from 0 to n - 1. The generator is PCG32 (XSH RR) with Lemire's
// unbiased bounded draw, fixed here so that a seed gives the same game on every standard library.
#pragma once

#include <cstdint>

namespace frothwick {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // A uniform integer in [0, n); 0 when n <= 0.
  virtual int32_t Random(int32_t n) = 0;
  virtual void Seed(uint64_t seed) = 0;
};

class Pcg32 final : public RandomSource {
 public:
  explicit Pcg32(uint64_t seed = 0x853c49e6748fea9bULL) { Seed(seed); }
  void Seed(uint64_t seed) override;
  int32_t Random(int32_t n) override;
  uint32_t Next();

 private:
  uint64_t state_ = 0;
  uint64_t inc_ = 0;
};

}  // namespace frothwick
