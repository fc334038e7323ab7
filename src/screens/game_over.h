// The game-over screen: its backdrop and song, a five-second wait, then the name entry when the
// score reaches the table, or the way back to the main menu.
#pragma once

namespace frothwick {

class TMainForm;

void GameOverEnter(TMainForm& form);
void GameOverFrame(TMainForm& form);
void GameOverTimer(TMainForm& form);
// A short pause, then the main menu.
void LeaveGameOver(TMainForm& form);

}  // namespace frothwick
