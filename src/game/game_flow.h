// The game scene: starting a game, one game frame per tick, and the timed phases.
#pragma once

namespace frothwick {

class TMainForm;

void GameEnter(TMainForm& form);
void GameFrame(TMainForm& form);
void GameTimerTick(TMainForm& form);

}  // namespace frothwick
