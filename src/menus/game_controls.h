// Input during play: keys, mouse moves and mouse buttons in the game scene.
#pragma once

#include <cstdint>

#include "platform/input.h"

namespace frothwick {

class TMainForm;

void GameKeyDown(TMainForm& form, uint16_t key, ShiftState shift);
void GameMouseMove(TMainForm& form, int x, int y);
void GameMouseDown(TMainForm& form, MouseButton button, int x, int y);

}  // namespace frothwick
