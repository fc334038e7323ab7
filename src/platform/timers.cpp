/*
 * Schedules the two main-window timers as absolute due times on the shared clock. The loop reads
 * DueAt, runs the tick, then calls Delivered to set the next time. WindowTimer always waits a full
 * interval from now, while FrameTimer advances its deadline in fixed steps.
 */
#include "platform/timers.h"

namespace frothwick {

WindowTimer::WindowTimer(const Clock& clock, int32_t intervalMs, bool enabled)
    : clock_(clock), interval_(intervalMs), enabled_(enabled) {
  due_ = clock_.NowMs() + interval_;
}

void WindowTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (enabled_) due_ = clock_.NowMs() + interval_;
}

void WindowTimer::SetInterval(int32_t ms) {
  if (ms == interval_) return;
  interval_ = ms;
  if (enabled_) due_ = clock_.NowMs() + interval_;
}

std::optional<int64_t> WindowTimer::DueAt() const {
  // A zero or negative interval reports no tick, even while enabled.
  if (!enabled_ || interval_ <= 0) return std::nullopt;
  return due_;
}

void WindowTimer::Delivered() {
  due_ = clock_.NowMs() + interval_;
}

FrameTimer::FrameTimer(const Clock& clock)
    : clock_(clock), deadline_(clock.NowMs() + kIntervalMs) {}

void FrameTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (enabled_) {
    const int64_t now = clock_.NowMs();
    // Re-enabling keeps a deadline still in the future, but pulls a past one up to now, so one
    // frame runs at once instead of a backlog.
    if (deadline_ < now) deadline_ = now;
  }
}

std::optional<int64_t> FrameTimer::DueAt() const {
  if (!enabled_) return std::nullopt;
  return deadline_;
}

void FrameTimer::Delivered() {
  const int64_t now = clock_.NowMs();
  deadline_ += kIntervalMs;
  // After a stall, do not run a backlog of frames: the next one is a full interval from now.
  if (deadline_ <= now) deadline_ = now + kIntervalMs;
}

}  // namespace frothwick
