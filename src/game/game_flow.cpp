#include "game/game_flow.h"

#include <string>

#include "app/main_form.h"
#include "app/scenes.h"
#include "audio/sound.h"
#include "game/bar.h"
#include "game/barman.h"
#include "game/bonus.h"
#include "game/bottle.h"
#include "game/portion.h"

namespace frothwick {

namespace {

// Switches Timer1 on, then gives it its interval: a timer that already runs with that interval
// keeps its wait.
void EnableTimer1(TMainForm& form, int32_t ms) {
  form.Timer1.SetEnabled(true);
  form.Timer1.SetInterval(ms);
}

bool PlayFrozen(const TMainForm& form) {
  const GameState& game = form.Game;
  return game.Paused != 0 || form.Flags.GameMainExit || form.Flags.GameEnterName ||
         game.LevelIntro != 0 || game.LevelCompleted != 0 ||
         (game.LifeLost != 0 && game.GameOver == 0) || form.AppInactive;
}

// A client arrives at a full counter: the oldest leaves, the newcomer squeezes in, and the barman
// is beaten until Timer1 ends the fight.
void Overflow(TMainForm& form, uint8_t row) {
  GameState& game = form.Game;
  game.Fight = 1;
  ServeClient(form, 8, row);
  const auto kind = static_cast<uint8_t>(form.Random(5));
  const auto colour = static_cast<uint8_t>(form.Random(4));
  EnqueueClient(game, colour, kind, row);
  PlayEffect(form, "player_dead");
  form.SpriteEngine.KillAll<Pricel_prosto>();
  form.SpriteEngine.KillAll<TBonus>();
  EnableTimer1(form, 5000);
}

// One client may arrive at a random counter.
void Arrivals(TMainForm& form) {
  GameState& game = form.Game;
  const auto row = static_cast<uint8_t>(form.Random(4));
  const int32_t a = form.Random(120);
  if ((form.Level + 2) * game.ArrivalRate > a) {
    if (game.QueueLength[row] >= 8) {
      Overflow(form, row);
    } else {
      bool allEmpty = true;
      for (uint8_t n : game.QueueLength) allEmpty = allEmpty && n == 0;
      if (allEmpty) ClearQueues(game);
      const auto kind = static_cast<uint8_t>(form.Random(5));
      const auto colour = static_cast<uint8_t>(form.Random(4));
      EnqueueClient(game, colour, kind, row);
      RebuildSlots(game);
    }
  }
}

void FrozenFrame(TMainForm& form, const NameEntryOverlay& nameEntry) {
  GameState& game = form.Game;
  // Bonuses vanish whenever play stops.
  form.SpriteEngine.KillAll<TBonus>();
  form.EditTextWidth = nameEntry.measure(form.PlayerName);
  form.SpriteEngine.Sweep();
  form.platform.surface.Fill(kBlack);
  form.SpriteEngine.Draw(form.platform.surface);

  int size = 25;
  if (form.Flags.GameEnterName) {
    form.SetCursor(Cursor::Arrow);
    nameEntry.draw(form);
    size = 30;
  }
  if (game.Paused != 0) form.TextOut(370, 290, "Pause", size);
  if (game.LevelIntro != 0) form.TextOut(370, 290, "Level " + std::to_string(form.Level), size);
  if (game.LevelCompleted != 0) form.TextOut(370, 290, "Level completed", size);
  if (game.LifeLost != 0) form.TextOut(370, 290, "You have troubles", size);
}

void RunningFrame(TMainForm& form) {
  GameState& game = form.Game;
  SpriteEngine& engine = form.SpriteEngine;
  engine.Move(16);
  engine.Sweep();
  form.platform.surface.Fill(kBlack);
  engine.Draw(form.platform.surface);

  if (game.Fight == 0) {
    if (engine.CountOf<Pricel_prosto>(true) == 0) engine.Add<Pricel_prosto>(form);
    engine.KillAll<TClient>();
    Arrivals(form);
    ShowClients(form);
  }
  if (game.BonusRequest != 0) {
    SpawnBonus(form, form.Random(10));
    game.BonusRequest = 0;
  }
  if (game.GameOver != 0) form.SwitchScene(8);
}

void HeadsUp(TMainForm& form) {
  form.TextOut(300, -3, "Lives " + std::to_string(form.Lives), 15);
  form.TextOut(510, -3, "Score " + std::to_string(form.Score), 15);
}

}  // namespace

void GameEnter(TMainForm& form) {
  GameState& game = form.Game;
  form.SetCursor(Cursor::Hidden);
  form.LeftKeyDelay = 0;
  form.RightKeyDelay = 0;
  form.UpKeyDelay = 0;
  form.DownKeyDelay = 0;
  form.CaretBlink = 0;
  PlayMusic(form, "2");
  PlayEffect(form, "bg");

  game.LevelGoal = 10;
  form.Served = 0;
  game.Fight = 0;
  EmptyBar(game);

  form.Level = 1;
  form.Score = 0;
  form.Lives = 3;
  game.ThrowRequest = 0;
  game.LevelIntro = 1;
  game.LevelCompleted = 0;
  game.LifeLost = 0;

  EnableTimer1(form, 2000);

  form.SpriteEngine.Add<TPlayerSprite>(form);
  form.SpriteEngine.Add<TBottle>(form);
  // The bar lies beneath everything, also beneath the barman of a later life, who enters the
  // drawing order at Z 0 and would otherwise stay hidden behind it through his level intro.
  MakeBackdrop(form, "main")->SetZ(-1);
}

void GameFrame(TMainForm& form, const NameEntryOverlay& nameEntry) {
  if (PlayFrozen(form)) {
    FrozenFrame(form, nameEntry);
  } else {
    RunningFrame(form);
  }
  HeadsUp(form);
}

void GameTimerTick(TMainForm& form) {
  GameState& game = form.Game;
  form.Timer1.SetEnabled(false);
  if (game.LevelIntro != 0) game.LevelIntro = 0;
  if (game.ArrivalRate == 0.5) game.ArrivalRate = 1.0;  // a Med bonus wears off
  if (game.LifeLost != 0) {
    game.LifeLost = 0;
    game.LevelIntro = 1;
    EnableTimer1(form, 2000);
    form.Served = 0;
    game.ThrowRequest = 0;
    form.SpriteEngine.Add<TPlayerSprite>(form);
  }
  if (game.LevelCompleted != 0) {
    game.LevelCompleted = 0;
    game.LevelIntro = 1;
    EnableTimer1(form, 2000);
    ++form.Level;
    game.LevelGoal += static_cast<uint32_t>((form.Level - 1) * 10);
    form.Served = 0;
    game.Fight = 0;
    game.ThrowRequest = 0;
  }
  if (game.Fight != 0) {
    // The fight is over: the beaten barman and every client leave.
    form.SpriteEngine.KillAll<TPlayerSprite>();
    game.Fight = 0;
    EmptyBar(game);
    form.Served = 0;
    ShowClients(form);
    form.SpriteEngine.KillAll<TClient>();
    game.LifeLost = 1;
    EnableTimer1(form, 2000);
    if (form.Lives > 1) {
      --form.Lives;
    } else {
      game.GameOver = 1;
    }
  }
}

}  // namespace frothwick
