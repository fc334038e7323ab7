// The keyboard outside play: Esc and Enter on each menu screen, typing on the options and
// game-over screens, and Alt+Enter, which switches the display mode in every scene.
#pragma once

#include <cstdint>

#include "platform/input.h"

namespace frothwick {

class TMainForm;

// The key-down handler for every scene but the game.
void MenuKeyDown(TMainForm& form, uint16_t key, ShiftState shift);
// The step that closes the handler in every scene: Alt+Enter toggles full screen.
void MenuKeyClosingStep(TMainForm& form, uint16_t key, ShiftState shift);

}  // namespace frothwick
