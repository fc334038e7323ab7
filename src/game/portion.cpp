#include "game/portion.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/main_form.h"
#include "audio/sound.h"
#include "game/bar.h"

namespace frothwick {

void RequestThrow(GameState& game) {
  game.ThrowRequest = 1;
  game.ThrowRange = game.Range;
  game.ThrowCounter = game.BarmanCounter;
}

// ---- the range marker ----

Pricel_prosto::Pricel_prosto(SpriteEngine& engine, TMainForm& form)
    : TImageSprite(engine), form_(form) {
  PixelExact = true;
  Image = &form.ImageList.Lookup("pricel");
  form.Game.Range = form.Random(8) + 1;
  Width = Image->frameWidth;
  Height = Image->frameHeight;
  SetZ(800);
  FrameCount = Image->frameCount;
  FrameLoop = false;
  FrameSpeed = 0.1;  // the animation plays once and rests on its last frame
}

void Pricel_prosto::FrameMove(int32_t moveCount) {
  TImageSprite::FrameMove(moveCount);
  GameState& game = form_.Game;
  const DirectionInput& input = form_.platform.input;
  // A held direction acts at once and then every third frame: each acting sets its countdown to
  // 3, and the frame handler counts it down before this step runs.
  if (input.State(Direction::Left) && form_.LeftKeyDelay == 0) {
    --game.Range;
    form_.LeftKeyDelay = 3;
  }
  if (input.State(Direction::Right) && form_.RightKeyDelay == 0) {
    ++game.Range;
    form_.RightKeyDelay = 3;
  }
  if (input.State(Direction::Up) && form_.UpKeyDelay == 0 && game.Throwing == 0) {
    --game.BarmanCounter;
    form_.UpKeyDelay = 3;
  }
  if (input.State(Direction::Down) && form_.DownKeyDelay == 0 && game.Throwing == 0) {
    ++game.BarmanCounter;
    form_.DownKeyDelay = 3;
  }
  game.BarmanCounter = std::clamp(game.BarmanCounter, 1, 4);
  game.Range = std::clamp(game.Range, 1, 8);
  X = SlotX(game.Range) - Width / 2.0 - kRowShift * (game.BarmanCounter - 1);
  Y = BarmanY(game.BarmanCounter) + 100.0;
}

// ---- the portion ----

TCup::TCup(SpriteEngine& engine, TMainForm& form, uint8_t colour, uint8_t targetSlot,
           double rowShift, double y)
    : TImageSprite(engine),
      Colour(static_cast<uint8_t>(std::min<int>(colour, 3))),
      // A throw latched before any range was chosen still goes somewhere on the counter.
      TargetSlot(static_cast<uint8_t>(std::clamp<int>(targetSlot, 1, 8))),
      RowShift(std::clamp(rowShift, 0.0, 3 * kRowShift)),
      form_(form) {
  X = kPortionStartX;
  Y = y;
  SetZ(3);
  Falling = 0;
  Forward = 1;
  Delivered = 0;
  FallDistance = 0;
  SetImage(form.ImageList.Lookup("cup" + std::to_string(Colour) + "_anim"));
  FramePos = 0;
  FrameCount = Image->frameCount;
  FrameLoop = false;
  FrameSpeed = 0;
}

int TCup::RowIndex() const {
  return std::clamp(static_cast<int>(std::lround(RowShift)) / 4, 0, 3);
}

bool TCup::IsTaker(int row, int slot) const {
  const uint8_t code = form_.Game.Slots[static_cast<size_t>(row)][static_cast<size_t>(slot - 1)];
  return code == Colour || code == kAnyDrink;
}

void TCup::FrameMove(int32_t moveCount) {
  TImageSprite::FrameMove(moveCount);
  GameState& game = form_.Game;

  if (Forward != 0) {
    X += kPortionStep;
  } else if (Falling == 0) {
    X -= kPortionStep;
  }

  const double stop = SlotX(TargetSlot) - RowShift - Width / 2.0;
  if (X >= stop) {
    X = stop;
    const int row = RowIndex();
    int i = TargetSlot;
    // Widen to the right end of the run of adjacent takers that holds the target slot.
    if (i < 8 && IsTaker(row, i))
      while (i < 8 && IsTaker(row, i + 1)) ++i;
    // Serve the run from its right end: each served client lets the older ones move up one slot,
    // so the next one of the run comes to slot i.
    while (IsTaker(row, i)) {
      const uint8_t before = game.QueueLength[static_cast<size_t>(row)];
      ServeClient(form_, static_cast<uint8_t>(9 - i), static_cast<uint8_t>(row));
      RebuildSlots(game);
      if (Delivered == 0) {
        Delivered = 1;
        if (game.Fight == 0) {
          const int32_t r = form_.Random(15);
          if (game.BonusChance * 10 >= r) game.BonusRequest = 1;
        }
        Kill();
      }
      if (game.QueueLength[static_cast<size_t>(row)] == before) break;  // nobody left to serve
    }
    Forward = 0;
  }

  if (X <= kCatchX && RowIndex() + 1 == game.BarmanCounter && FallDistance == 0) {
    game.CaughtColour = Colour;
    Kill();
    game.CatchPending = 1;
  }

  if (X <= kFallX) {
    Falling = 1;
    FallDistance += 10;
    if (FallDistance >= 80) {
      FrameSpeed = 1.0 / 30.0;  // the breaking animation
    } else {
      Y += 10;
    }
  }

  if (Falling != 0 && static_cast<int>(FramePos) == Image->frameCount - 1) {
    Kill();
    PlayEffect(form_, "cup_dead");
    form_.Score -= 10 * form_.Level;
  }
}

}  // namespace frothwick
