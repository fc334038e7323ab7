#include "menus/game_controls.h"

#include "app/main_form.h"
#include "audio/sound.h"
#include "game/portion.h"
#include "menus/menu_items.h"
#include "menus/menu_mouse.h"
#include "screens/quit_confirmation.h"
#include "screens/text_entry.h"

namespace frothwick {

namespace {

constexpr uint16_t kKeyP = 80;

// The counter under the pointer: bands of 130 pixels from the top counter down. A position off the
// surface chooses nothing.
int CounterAt(int y) {
  if (y < 0 || y > 600) return 0;
  if (y <= 175) return 1;
  if (y <= 305) return 2;
  if (y <= 435) return 3;
  return 4;
}

// The slot under the pointer: bands of 68 pixels, the outer two stretched to the edges.
int RangeAt(int x) {
  if (x < 0 || x > 800) return 0;
  if (x <= 309) return 1;
  if (x >= 718) return 8;
  return 2 + (x - 310) / 68;
}

// The quit confirmation over the game: the hand and a highlight over an answer, with the hover
// tick when the pointer comes in from outside.
void QuitConfirmationHover(TMainForm& form) {
  form.SetCursor(Cursor::Arrow);
  const bool yes = kAnswerYes.Contains(form.MouseX, form.MouseY);
  const bool no = kAnswerNo.Contains(form.MouseX, form.MouseY);
  if (!yes && !no) {
    form.HoverSoundArmed = true;
    return;
  }
  form.SetCursor(Cursor::Hand);
  if (yes) {
    form.SpriteEngine.Add<TMainExit_Yes>(form);
  } else {
    form.SpriteEngine.Add<TMainExit_No>(form);
  }
  if (form.HoverSoundArmed) {
    StopEffect(form, "button_up");
    PlayEffect(form, "button_up");
  }
  form.HoverSoundArmed = false;
}

// A click on the name-entry panel over the game: the name box starts typing, the send box toggles
// the online submission.
void NameEntryClick(TMainForm& form) {
  if (!form.Edit2.Text.empty()) form.Flags.GamegoEdit = false;
  if (kNameBox.Contains(form.MouseX, form.MouseY)) {
    form.Flags.GamegoEdit = true;
    PlayEffect(form, "button_down");
  }
  if (kSendBox.Contains(form.MouseX, form.MouseY)) {
    GameSendResultClick(form);
    PlayEffect(form, "button_down");
  }
}

// A click on the quit confirmation: Yes ends the game (with the name entry when the score reaches
// the table), No goes back to play.
void QuitConfirmationClick(TMainForm& form) {
  if (kAnswerYes.Contains(form.MouseX, form.MouseY)) {
    GameMainExitClick(form);
    if (form.Score < TenthScore(form)) {
      form.SwitchScene(2);
    } else {
      GameEnterNameClick(form);
    }
    PlayEffect(form, "button_down");
  } else if (kAnswerNo.Contains(form.MouseX, form.MouseY)) {
    GameMainExitClick(form);
    PlayEffect(form, "button_down");
  }
}

}  // namespace

void TogglePause(TMainForm& form) {
  GameState& game = form.Game;
  game.Paused = game.Paused != 0 ? 0 : 1;
  game.LevelIntro = 0;
  form.Timer1.SetEnabled(!form.Timer1.Enabled());
}

void GameKeyDown(TMainForm& form, uint16_t key, ShiftState shift) {
  GameState& game = form.Game;
  if (form.Flags.GameEnterName) {
    TypeEntryKey(form, form.Edit2, key, shift);
    if (key == vk::Return && !shift.alt) StoreHighScore(form);
  }
  if (key == kKeyP && !form.Flags.GameMainExit && !form.Flags.GameEnterName) TogglePause(form);
  // Any key with Ctrl held throws, the Ctrl key's own press included.
  if (key == vk::Space || shift.ctrl || (key == vk::Return && !shift.alt)) RequestThrow(game);
  if (key == vk::Escape && game.Paused == 0 && !form.Flags.GameEnterName) GameMainExitClick(form);
}

void GameMouseMove(TMainForm& form, int x, int y) {
  GameState& game = form.Game;
  form.SetCursor(Cursor::Hidden);
  if (form.Flags.GameMainExit) QuitConfirmationHover(form);
  // The mouse chooses counter and range even while play is frozen; the barman stays at his
  // counter during a throw, and a caught portion holds both until he has taken it.
  if (game.Throwing == 0 && game.CatchPending == 0) {
    if (const int counter = CounterAt(y); counter != 0) game.BarmanCounter = counter;
  }
  if (game.CatchPending == 0) {
    if (const int range = RangeAt(x); range != 0) game.Range = range;
  }
}

void GameMouseDown(TMainForm& form, MouseButton button, int x, int y) {
  // Any button throws; the press's own position is not used, the last move's is.
  (void)button;
  (void)x;
  (void)y;
  GameState& game = form.Game;
  if (game.Paused == 0 && !form.Flags.GameMainExit) RequestThrow(game);
  if (form.Flags.GameEnterName) NameEntryClick(form);
  if (form.Flags.GameMainExit) QuitConfirmationClick(form);
}

}  // namespace frothwick
