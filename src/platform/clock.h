// Time as the game sees it: milliseconds on a monotonic clock. The real game runs on the steady
// clock; tests and the scripted driver run on a virtual clock that only moves when told to.
#pragma once

#include <cstdint>

namespace frothwick {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual int64_t NowMs() const = 0;
  // Blocks the game thread (a virtual clock just moves on).
  virtual void Sleep(int ms) = 0;
};

class SteadyClock final : public Clock {
 public:
  SteadyClock();
  int64_t NowMs() const override;
  void Sleep(int ms) override;

 private:
  int64_t originNs_;
};

class VirtualClock final : public Clock {
 public:
  int64_t NowMs() const override { return now_; }
  void Set(int64_t ms) { now_ = ms; }
  void Sleep(int ms) override { now_ += ms; }

 private:
  int64_t now_ = 0;
};

}  // namespace frothwick
