// Menu item sprites: everything that changes on a menu screen is a picture laid over the backdrop.
// TMenuGame is the family of hover highlights (all removed at every mouse move); TMenu the family
// of option-state markers and overlay panels. Each item class only places its picture.
#pragma once

#include "platform/sprite_engine.h"

namespace frothwick {

class TMainForm;

class TMenuGame : public TImageSprite {
 public:
  using TImageSprite::TImageSprite;
  FROTHWICK_SPRITE_CLASS(TMenuGame)
};

class TMenu : public TImageSprite {
 public:
  using TImageSprite::TImageSprite;
  FROTHWICK_SPRITE_CLASS(TMenu)
};

// Where an item goes: a fixed point, or centred on the 800x600 display (less a lift in y).
struct ItemPlace {
  const char* picture;
  double x;
  double y;
  int z;
  bool centred = false;
  double lift = 0;
};

void PlaceMenuItem(TImageSprite& item, TMainForm& form, const ItemPlace& place);

#define FROTHWICK_MENU_ITEM(Name, Base)          \
  class Name : public Base {                     \
   public:                                       \
    Name(SpriteEngine& engine, TMainForm& form); \
    FROTHWICK_SPRITE_CLASS(Name)                 \
  };

// Hover highlights.
FROTHWICK_MENU_ITEM(Start_Game, TMenuGame)
FROTHWICK_MENU_ITEM(Help, TMenuGame)
FROTHWICK_MENU_ITEM(Options, TMenuGame)
FROTHWICK_MENU_ITEM(High_Score, TMenuGame)
FROTHWICK_MENU_ITEM(Visit_Web_Site, TMenuGame)
FROTHWICK_MENU_ITEM(Exit_, TMenuGame)
FROTHWICK_MENU_ITEM(HelpGame_Up, TMenuGame)
FROTHWICK_MENU_ITEM(HelpGame_Down, TMenuGame)
FROTHWICK_MENU_ITEM(HelpGame_Back, TMenuGame)
FROTHWICK_MENU_ITEM(HighScore_Clear, TMenuGame)
FROTHWICK_MENU_ITEM(HighScore_Back, TMenuGame)
FROTHWICK_MENU_ITEM(HighScore_View, TMenuGame)
FROTHWICK_MENU_ITEM(TMainExit_Yes, TMenuGame)
FROTHWICK_MENU_ITEM(TMainExit_No, TMenuGame)
// Option-state markers and overlay panels.
FROTHWICK_MENU_ITEM(Options_window_mode, TMenu)
FROTHWICK_MENU_ITEM(Options_full_screen, TMenu)
FROTHWICK_MENU_ITEM(Options_music_on, TMenu)
FROTHWICK_MENU_ITEM(Options_music_off, TMenu)
FROTHWICK_MENU_ITEM(Options_sound_on, TMenu)
FROTHWICK_MENU_ITEM(Options_sound_off, TMenu)
FROTHWICK_MENU_ITEM(TMainExit, TMenu)
FROTHWICK_MENU_ITEM(TMainExit_Word, TMenu)
FROTHWICK_MENU_ITEM(TClearHighScore, TMenu)
FROTHWICK_MENU_ITEM(TClearHighScore_Word, TMenu)
FROTHWICK_MENU_ITEM(TEnter_Name, TMenu)
FROTHWICK_MENU_ITEM(TEnter_Name_Send, TMenu)

#undef FROTHWICK_MENU_ITEM

}  // namespace frothwick
