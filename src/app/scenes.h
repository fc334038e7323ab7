// The scenes: 1 splash, 2 main menu, 3 game, 4 help, 5 options, 6 high scores, 8 game over.
// TMainForm::SwitchScene runs the old scene's leave step, sets Scene and runs the new scene's enter
// step; the frame handler and Timer1 dispatch to the current scene through these functions.
#pragma once

#include "platform/sprite_engine.h"

namespace frothwick {

class TMainForm;

// The frame step of the current scene (none for an unknown number).
void RunSceneFrame(TMainForm& form);
// Timer1's tick, by scene (the timer is already disabled).
void RunSceneTimer(TMainForm& form);

// The title that joins the splash picture after two seconds.
class TGameName : public TImageSprite {
 public:
  TGameName(SpriteEngine& engine, TMainForm& form);
  FROTHWICK_SPRITE_CLASS(TGameName)
};

// The picture the splash scene shows first (the real program puts it on screen at once).
inline constexpr const char* kSplashPicture = "Splash Screen";

// A full-surface backdrop: a background sprite with one tiled cell of the named picture.
TBackgroundSprite* MakeBackdrop(TMainForm& form, const char* picture);

}  // namespace frothwick
