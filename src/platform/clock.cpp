/*
 * SteadyClock counts whole milliseconds from its own construction on the monotonic steady clock,
 * and its Sleep blocks the calling thread.
 */
#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace frothwick {

namespace {
int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

SteadyClock::SteadyClock() : originNs_(SteadyNs()) {}

int64_t SteadyClock::NowMs() const {
  // Integer division truncates, so 1.9 ms since the origin reads as 1.
  return (SteadyNs() - originNs_) / 1000000;
}

void SteadyClock::Sleep(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace frothwick
