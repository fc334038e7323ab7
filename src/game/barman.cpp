/*
 * Drives the barman sprite from the shared GameState. Each frame snaps him to BarmanCounter.
 * During a fight he shows the looping fight picture; otherwise ThrowRequest starts a one-shot
 * throw that launches a TCup at its last frame and hands him a new random colour. A pending catch
 * swaps him to the caught colour, and touching a bonus applies its effect here.
 */
#include "game/barman.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/main_form.h"
#include "game/bar.h"
#include "game/bonus.h"
#include "game/portion.h"

namespace frothwick {

TPlayerSprite::TPlayerSprite(SpriteEngine& engine, TMainForm& form)
    : TImageSprite(engine), form_(form) {
  PixelExact = true;
  GameState& game = form.Game;
  game.Throwing = 0;
  game.CatchPending = 0;
  // HoldColour sets Image, which the frame size and count read below, so it must run first.
  HoldColour(static_cast<uint8_t>(form.Random(4)));
  Width = Image->frameWidth;
  Height = Image->frameHeight;
  X = kBarmanX;
  // A separate draw: his first running frame puts him at his counter, so during the level intro
  // that follows he may stand at another one.
  Y = form.Random(4) * 130 + 10;
  SetZ(0);
  game.BarmanCounter = form.Random(4) + 1;
  FramePos = 0;
  FrameCount = Image->frameCount;
  FrameLoop = false;
  FrameSpeed = 0;
}

void TPlayerSprite::HoldColour(uint8_t colour) {
  Colour = colour;
  Image = &form_.ImageList.Lookup("player" + std::to_string(Colour));
}

void TPlayerSprite::FrameMove(int32_t moveCount) {
  TImageSprite::FrameMove(moveCount);
  GameState& game = form_.Game;
  Y = BarmanY(game.BarmanCounter);
  // At the bottom counter he goes beneath the level gauge, elsewhere above it.
  SetZ(game.BarmanCounter == 4 ? 1 : 2);

  if (game.Fight != 0) {
    Image = &form_.ImageList.Lookup("fight");
    FirstFrame = 0;
    FrameCount = Image->frameCount;
    FrameLoop = true;
    FrameSpeed = 0.02;
  } else {
    if (game.ThrowRequest != 0) {
      // A nonzero speed starts the one-shot throw animation, and the request is consumed at once.
      FrameSpeed = 0.02;
      game.ThrowRequest = 0;
    }
    AnimFrame = static_cast<uint8_t>(static_cast<int>(FramePos));
    if (game.CatchPending != 0) {
      HoldColour(static_cast<uint8_t>(game.CaughtColour));
      game.CatchPending = 0;
    }
    const int last = Image->frameCount - 1;
    if (AnimFrame > 0 && AnimFrame < last) game.Throwing = 1;
    if (AnimFrame == last) {
      // The portion leaves his hand.
      game.Throwing = 0;
      // The range is clamped into a byte. The cup starts at the throw counter's row shift and 10
      // px below the barman's top edge at that counter.
      Engine().Add<TCup>(form_, Colour, static_cast<uint8_t>(std::clamp(game.ThrowRange, 0, 255)),
                         kRowShift * (game.ThrowCounter - 1), BarmanY(game.ThrowCounter) + 10);
      HoldColour(static_cast<uint8_t>(form_.Random(4)));
      // With speed 0 he stays on frame 0 until the next throw request.
      FramePos = 0;
      FrameCount = Image->frameCount;
      FrameLoop = false;
      FrameSpeed = 0;
    }
  }
  CheckHits();
}

void TPlayerSprite::Collided(TSprite& other, bool& done) {
  done = false;
  GameState& game = form_.Game;
  if (dynamic_cast<Life*>(&other) != nullptr) {
    // Lives are capped at three, so a Life collected at three adds nothing.
    if (form_.Lives < 3) ++form_.Lives;
  } else if (dynamic_cast<Dollar*>(&other) != nullptr) {
    form_.Score += 100;
  } else if (dynamic_cast<Bomb*>(&other) != nullptr) {
    const auto row = static_cast<uint8_t>(std::clamp(game.BarmanCounter, 1, 4) - 1);
    while (!game.Queues[row].Empty()) ServeClient(form_, 1, row);
    RebuildSlots(game);
  } else if (dynamic_cast<Med*>(&other) != nullptr) {
    game.ArrivalRate = 0.5;
    form_.Timer1.SetInterval(5000);
    form_.Timer1.SetEnabled(true);
  }
}

void TPlayerSprite::Draw(SurfaceBackend& surface) {
  // His own drawing: the frame of his animation with its top-left corner at his position.
  if (Image == nullptr) return;
  const int frame = static_cast<int>(FramePos);
  if (frame < 0 || frame >= Image->frameCount) return;
  surface.DrawFrame(*Image, frame, static_cast<int>(std::lround(X)),
                    static_cast<int>(std::lround(Y)));
}

}  // namespace frothwick
