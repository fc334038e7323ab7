// The state of a running game that lives outside the sprites: phase flags, factors and the aiming
// state. The counters Level, Score, Lives and Served are fields of the main window.
#pragma once

#include <cstdint>

namespace frothwick {

struct GameState {
  // Phases and factors of the game flow.
  uint8_t LevelIntro = 0;
  uint8_t LevelCompleted = 0;
  uint8_t LifeLost = 0;
  uint8_t Fight = 0;
  uint8_t GameOver = 0;
  uint8_t Paused = 0;
  uint32_t LevelGoal = 10;
  double ArrivalRate = 1.0;
  double BonusChance = 0.5;
  uint8_t BonusRequest = 0;
  // Aiming: where the next portion goes.
  int32_t Range = 0;
  int32_t BarmanCounter = 0;
  uint8_t ThrowRequest = 0;
  int32_t ThrowRange = 0;
  int32_t ThrowCounter = 0;
  uint8_t Throwing = 0;
  uint8_t CatchPending = 0;
  int32_t CaughtColour = 0;
};

}  // namespace frothwick
