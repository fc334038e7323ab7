// The quit confirmation: an overlay over the main menu or a running game that asks whether to quit.
#pragma once

namespace frothwick {

class TMainForm;

// Opens the confirmation, or closes it when it is open (only in the main menu and the game, and
// not while the game is paused).
void GameMainExitClick(TMainForm& form);

}  // namespace frothwick
