// The two timers of the main window, on the game's clock.
//
// WindowTimer (Timer1): fires once per interval while enabled. Enabling a stopped timer or
// changing its interval starts a full new wait; setting what it already has changes nothing.
//
// FrameTimer (DXTimer): a frame is due when at least 30 ms have passed since the previous one. The
// schedule advances a deadline by the interval so that pacing does not drift; after a stall it
// starts again from now instead of running the missed frames.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/clock.h"

namespace frothwick {

class WindowTimer {
 public:
  WindowTimer(const Clock& clock, int32_t intervalMs, bool enabled);

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  int32_t Interval() const { return interval_; }
  void SetInterval(int32_t ms);
  // When the next tick is due, if the timer runs.
  std::optional<int64_t> DueAt() const;
  // Called by the loop when the tick at DueAt() is delivered; schedules the next one.
  void Delivered();

 private:
  const Clock& clock_;
  int32_t interval_;
  bool enabled_;
  int64_t due_ = 0;
};

class FrameTimer {
 public:
  static constexpr int32_t kIntervalMs = 30;
  explicit FrameTimer(const Clock& clock);

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  std::optional<int64_t> DueAt() const;
  // Called when a tick runs at the clock's current time.
  void Delivered();

 private:
  const Clock& clock_;
  bool enabled_ = true;
  int64_t deadline_;
};

}  // namespace frothwick
