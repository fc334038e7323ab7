/*
 * Chooses between Timer1 and the frame timer by due time. The message loop can then sleep until
 * the earlier tick, run ticks one at a time, and end the game on a quit request from outside.
 */
#include "app/frame_loop.h"

#include "app/main_form.h"
#include "persist/config_file.h"

namespace frothwick {

std::optional<int64_t> NextTickDue(const TMainForm& form) {
  const auto timer = form.Timer1.DueAt();
  const auto frame = form.DXTimer.DueAt();
  if (timer && frame) return std::min(*timer, *frame);
  return timer ? timer : frame;
}

bool RunOneDueTick(TMainForm& form) {
  const int64_t now = form.platform.clock.NowMs();
  const auto timer = form.Timer1.DueAt();
  const auto frame = form.DXTimer.DueAt();
  const bool timerDue = timer && *timer <= now;
  const bool frameDue = frame && *frame <= now;
  // Ties go to Timer1: when both are due at 500 ms, Timer1 runs now and the frame tick runs on the
  // caller's next call.
  if (timerDue && (!frameDue || *timer <= *frame)) {
    form.Timer1.Delivered();
    form.Guarded([&] { form.Timer1Timer(); });
    return true;
  }
  if (frameDue) {
    form.DXTimer.Delivered();
    form.Guarded([&] { form.DXTimerTimer(); });
    return true;
  }
  return false;
}

void EndOnQuitRequest(TMainForm& form) {
  SaveConfig(form);
  form.Terminate();
}

}  // namespace frothwick
