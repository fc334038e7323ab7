/*
 * Gives every menu item sprite its constructor. Each one looks up its picture by name, places it
 * at a fixed point or centres it on the display, and takes its depth from its table row and its
 * size from the picture's frame. Hover highlights stand at depth 1. The confirmation and
 * name-entry panels stand at 801 and 805, with their words, answers and send box one step above.
 */
#include "menus/menu_items.h"

#include "app/main_form.h"

namespace frothwick {

// The sprite keeps a pointer to the picture held by ImageList and copies its frame size. For
// example, a centred frame 400 by 301 with lift 5 on the 800x600 surface lands at X 200 and Y
// 149.5 - 5 = 144.5.
void PlaceMenuItem(TImageSprite& item, TMainForm& form, const ItemPlace& place) {
  const Picture& picture = form.ImageList.Lookup(place.picture);
  item.Image = &picture;
  if (place.centred) {
    // A real division: a centred panel may stand on a half pixel.
    item.X = (kSurfaceWidth - picture.frameWidth) / 2.0;
    item.Y = (kSurfaceHeight - picture.frameHeight) / 2.0 - place.lift;
  } else {
    item.X = place.x;
    item.Y = place.y;
  }
  item.SetZ(place.z);
  item.Width = picture.frameWidth;
  item.Height = picture.frameHeight;
}

// The trailing arguments brace-initialise ItemPlace in field order, so a row that stops after z
// keeps centred false and lift 0.
#define FROTHWICK_PLACE(Name, Base, ...)                             \
  Name::Name(SpriteEngine& engine, TMainForm& form) : Base(engine) { \
    PlaceMenuItem(*this, form, ItemPlace{__VA_ARGS__});              \
  }

// The arguments after the base are picture name, x, y and depth; the two centred panels below add
// true and a lift.
FROTHWICK_PLACE(Start_Game, TMenuGame, "Start Game", 173, 23, 1)
FROTHWICK_PLACE(Help, TMenuGame, "Help", 267, 101, 1)
FROTHWICK_PLACE(Options, TMenuGame, "Options", 230, 188, 1)
FROTHWICK_PLACE(High_Score, TMenuGame, "High Score", 197, 278, 1)
FROTHWICK_PLACE(Visit_Web_Site, TMenuGame, "Visit Web Site", 148, 367, 1)
FROTHWICK_PLACE(Exit_, TMenuGame, "Exit", 204, 457, 1)
FROTHWICK_PLACE(HelpGame_Up, TMenuGame, "Help_Up", 36, 193, 1)
FROTHWICK_PLACE(HelpGame_Down, TMenuGame, "Help_Down", 37, 276, 1)
FROTHWICK_PLACE(HelpGame_Back, TMenuGame, "Help_Back_p", 319, 517, 1)
FROTHWICK_PLACE(HighScore_Clear, TMenuGame, "HighScore_Clear", 47, 474, 1)
FROTHWICK_PLACE(HighScore_Back, TMenuGame, "High Score_Back", 301, 504, 1)
FROTHWICK_PLACE(HighScore_View, TMenuGame, "HighScore_View", 441, 476, 1)
FROTHWICK_PLACE(TMainExit_Yes, TMenuGame, "Exit_Main_Yes", 295, 298, 802)
FROTHWICK_PLACE(TMainExit_No, TMenuGame, "Exit_Main_No", 405, 299, 802)
FROTHWICK_PLACE(Options_window_mode, TMenu, "Options_window_mode", 279, 153, 1)
FROTHWICK_PLACE(Options_full_screen, TMenu, "Options_full_screen", 480, 153, 1)
FROTHWICK_PLACE(Options_music_on, TMenu, "Options_music_on", 393, 228, 1)
FROTHWICK_PLACE(Options_music_off, TMenu, "Options_music_off", 471, 227, 1)
FROTHWICK_PLACE(Options_sound_on, TMenu, "Options_sound_on", 379, 293, 1)
FROTHWICK_PLACE(Options_sound_off, TMenu, "Options_sound_off", 459, 291, 1)
FROTHWICK_PLACE(TMainExit, TMenu, "Exit_Main", 0, 0, 801, true, 5)
FROTHWICK_PLACE(TMainExit_Word, TMenu, "Exit_Main_Word", 277, 230, 802)
FROTHWICK_PLACE(TClearHighScore, TMenu, "Exit_Main", 0, 0, 801, true, 5)
FROTHWICK_PLACE(TClearHighScore_Word, TMenu, "HighScore_Clear_Word", 263, 229, 802)
FROTHWICK_PLACE(TEnter_Name, TMenu, "Enter_Name", 0, 0, 805, true, 0)
FROTHWICK_PLACE(TEnter_Name_Send, TMenu, "Enter_Name_Send", 248, 391, 806)

#undef FROTHWICK_PLACE

}  // namespace frothwick
