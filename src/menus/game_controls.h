// Input during play: keys, mouse moves and mouse buttons in the game scene.
#pragma once

#include <cstdint>

#include "platform/input.h"

namespace frothwick {

class TMainForm;

// P: pauses or resumes play; ends a level intro and switches Timer1 over, so a pending phase waits
// its full interval again once play resumes.
void TogglePause(TMainForm& form);
void GameKeyDown(TMainForm& form, uint16_t key, ShiftState shift);
void GameMouseMove(TMainForm& form, int x, int y);
void GameMouseDown(TMainForm& form, MouseButton button, int x, int y);

}  // namespace frothwick
