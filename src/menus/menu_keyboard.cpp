/*
 * Routes a key press by scene number. Esc backs out to the main menu (scene 2), Enter moves on
 * from the intro and the main menu, and the options and game-over scenes pass keys to their text
 * entries. Every call ends with MenuKeyClosingStep, so Alt+Enter switches the display in any
 * scene.
 */
#include "menus/menu_keyboard.h"

#include "app/main_form.h"
#include "screens/game_over.h"
#include "screens/menu_screens.h"
#include "screens/quit_confirmation.h"
#include "screens/text_entry.h"

namespace frothwick {

void MenuKeyDown(TMainForm& form, uint16_t key, ShiftState shift) {
  switch (form.Scene) {
    case 1:
      if (key == vk::Escape) form.SwitchScene(2);
      if (key == vk::Return && !shift.alt) form.SwitchScene(2);
      break;
    case 2:
      if (key == vk::Escape) GameMainExitClick(form);
      if (key == vk::Return && !shift.alt && !form.Flags.GameMainExit) form.SwitchScene(3);
      break;
    case 4:
      if (key == vk::Escape) form.SwitchScene(2);
      break;
    case 5:
      if (key == vk::Escape) form.SwitchScene(2);
      TypeEntryKey(form, form.Edit1, key, shift);
      break;
    case 6:
      // With the clear confirmation open, Esc enters scene 6 again and then closes the panel
      // instead of leaving.
      if (key == vk::Escape) {
        if (form.Flags.GameClearHighScore) {
          form.SwitchScene(6);
          GameClearHighScoreClick(form);
        } else {
          form.SwitchScene(2);
        }
      }
      break;
    case 8:
      // Keys leave the game-over screen only once Timer1 has stopped and only when the score is
      // below the table's tenth place; otherwise they go to the name entry.
      if ((key == vk::Escape || key == vk::Return) && !form.Timer1.Enabled() &&
          form.Score < TenthScore(form))
        LeaveGameOver(form);
      TypeEntryKey(form, form.Edit2, key, shift);
      if (key == vk::Return && !shift.alt) StoreHighScore(form);
      break;
    default:
      break;
  }
  MenuKeyClosingStep(form, key, shift);
}

void MenuKeyClosingStep(TMainForm& form, uint16_t key, ShiftState shift) {
  if (key == vk::Return && shift.alt) form.GameFullScreenClick();
}

}  // namespace frothwick
