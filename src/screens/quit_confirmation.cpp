/*
 * Toggles the quit question over the main menu or a running game, flipping the game timer and
 * swapping the caption, the cursor and the sound while it is open.
 */
#include "screens/quit_confirmation.h"

#include "app/main_form.h"
#include "audio/sound.h"
#include "menus/menu_items.h"

namespace frothwick {

void GameMainExitClick(TMainForm& form) {
  if ((form.Scene != 2 && form.Scene != 3) || form.Game.Paused != 0) return;
  form.Flags.GameMainExit = !form.Flags.GameMainExit;
  form.Game.LevelIntro = 0;
  // The timer is flipped rather than set, so opening and closing must alternate to leave it as it
  // was.
  form.Timer1.SetEnabled(!form.Timer1.Enabled());
  if (form.Flags.GameMainExit) {
    form.platform.window.SetCaption("FROTHWICK [Pause]");
    form.SetCursor(Cursor::Hand);
    PlayEffect(form, "pause");
    form.SpriteEngine.Add<TMainExit>(form);
    form.SpriteEngine.Add<TMainExit_Word>(form);
  } else {
    form.platform.window.SetCaption("FROTHWICK");
    form.SetCursor(Cursor::Hidden);
    PlayEffect(form, "after_pause");
    form.SpriteEngine.KillAll<TMenu>();
    form.SpriteEngine.KillAll<TMenuGame>();
  }
}

}  // namespace frothwick
