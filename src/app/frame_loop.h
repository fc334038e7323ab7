// Delivering the two timers' ticks in time order, shared by the real message loop and the scripted
// driver.
//
// When the frame tick and Timer1's tick are due at the same instant, Timer1's runs first: the
// window timer arrives as a message, and the frame timer only ticks when no message is waiting.
#pragma once

#include <cstdint>
#include <optional>

namespace frothwick {

class TMainForm;

// When the next tick of either timer is due.
std::optional<int64_t> NextTickDue(const TMainForm& form);
// Runs the one tick that is due first, if any is due at or before the clock's time. Returns false
// when none is due.
bool RunOneDueTick(TMainForm& form);
// Ends the game on a request from outside (a termination signal): saves the settings, then ends
// the message loop as a confirmed quit does.
void EndOnQuitRequest(TMainForm& form);

}  // namespace frothwick
