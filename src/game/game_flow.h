// The game scene: starting a game, one game frame per tick, and the timed phases.
#pragma once

#include <string_view>

namespace frothwick {

class TMainForm;

// The name entry that a frozen game frame shows over the bar when the game ends with a place in
// the table: the scene code hands in how the entry screen measures a typed text and draws itself.
struct NameEntryOverlay {
  double (*measure)(std::string_view text);
  void (*draw)(TMainForm& form);
};

void GameEnter(TMainForm& form);
void GameFrame(TMainForm& form, const NameEntryOverlay& nameEntry);
void GameTimerTick(TMainForm& form);

}  // namespace frothwick
