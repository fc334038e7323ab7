// The window's events handed to the main window's handlers, each guarded so that a platform error
// is shown to the player and ends only that handler.
#pragma once

#include "platform/sdl_platform.h"

namespace frothwick {

class TMainForm;

void DispatchEvent(TMainForm& form, const PlatformEvent& e);

}  // namespace frothwick
