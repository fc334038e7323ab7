/*
 * Maps the number served to a gauge frame each frame. When the level is done it empties the bar,
 * resets the key delays, raises the bonus chance and arms Timer1 for two seconds.
 */
#include "game/bottle.h"

#include <algorithm>
#include <cmath>

#include "app/main_form.h"
#include "game/bar.h"

namespace frothwick {

TBottle::TBottle(SpriteEngine& engine, TMainForm& form) : TImageSprite(engine), form_(form) {
  SetImage(form.ImageList.Lookup("bottle"));
  X = 0;
  Y = 353;
  SetZ(1);
  Fill = 0;
}

void TBottle::FrameMove(int32_t moveCount) {
  TImageSprite::FrameMove(moveCount);
  GameState& game = form_.Game;
  const int64_t served = form_.Served;
  const int64_t goal = game.LevelGoal;
  if (served == 0) Fill = 0;
  if (served >= 1 && served <= goal) {
    // There is one gauge frame per tenth of the goal, and at least 1. A goal of 30 gives 3 per
    // frame, so 7 served shows frame 2.
    const int64_t perFrame = std::max<int64_t>(goal / 10, 1);
    Fill = static_cast<uint8_t>(std::min<int64_t>(served / perFrame, 255));
  }
  if (Fill == Image->frameCount - 1 || served > goal) {
    // The level is complete: the bar empties and the timed phase begins.
    EmptyBar(game);
    ShowClients(form_);
    form_.LeftKeyDelay = 0;
    form_.RightKeyDelay = 0;
    form_.UpKeyDelay = 0;
    form_.DownKeyDelay = 0;
    game.LevelCompleted = 1;
    form_.Timer1.SetEnabled(true);
    form_.Timer1.SetInterval(2000);
    // The bonus chance grows by the square root of Level + 1, which adds 2 at level 3.
    game.BonusChance += std::sqrt(static_cast<double>(form_.Level) + 1.0);
    Fill = 0;
  }
}

void TBottle::Draw(SurfaceBackend& surface) {
  if (Image == nullptr || Fill >= Image->frameCount) return;
  surface.DrawFrame(*Image, Fill, static_cast<int>(std::lround(X)),
                    static_cast<int>(std::lround(Y)));
}

}  // namespace frothwick
