/*
 * Runs the game-over scene. Entering sets the backdrop, the song and a five-second Timer1. Each
 * frame moves and draws the sprites and measures the typed name, and the single timer tick opens
 * the name entry when the score reaches tenth place.
 */
#include "screens/game_over.h"

#include "app/main_form.h"
#include "app/scenes.h"
#include "audio/sound.h"
#include "screens/text_entry.h"

namespace frothwick {

void GameOverEnter(TMainForm& form) {
  form.EditTextWidth = 0;
  MakeBackdrop(form, "bgGameOver")->SetZ(-1);
  PlayMusic(form, "3");
  form.Timer1.SetEnabled(false);
  form.Timer1.SetEnabled(true);
  form.Timer1.SetInterval(5000);
}

void GameOverFrame(TMainForm& form) {
  form.SpriteEngine.Move(16);
  form.SpriteEngine.Sweep();
  form.platform.surface.Fill(kBlack);
  form.SpriteEngine.Draw(form.platform.surface);
  if (form.Flags.GameEnterName) DrawNameEntry(form);  // copies the typed name first
  form.EditTextWidth = MeasureEntryText(form.PlayerName);
}

void GameOverTimer(TMainForm& form) {
  // The timer is stopped first, so the check runs only once per entry to the scene.
  form.Timer1.SetEnabled(false);
  if (form.Score >= TenthScore(form)) {
    form.SetCursor(Cursor::Arrow);
    GameEnterNameClick(form);
  }
}

void LeaveGameOver(TMainForm& form) {
  form.platform.clock.Sleep(200);
  form.SwitchScene(2);
}

}  // namespace frothwick
