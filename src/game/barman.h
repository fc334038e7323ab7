// The barman: stands at one of the four counters at the left end of the bar, holds a portion of
// one colour, throws it with a short animation, takes over portions he catches, collects bonuses
// by touching them and is beaten while a fight goes on.
#pragma once

#include <cstdint>

#include "platform/sprite_engine.h"

namespace frothwick {

class TMainForm;

class TPlayerSprite : public TImageSprite {
 public:
  TPlayerSprite(SpriteEngine& engine, TMainForm& form);
  FROTHWICK_SPRITE_CLASS(TPlayerSprite)
  void FrameMove(int32_t moveCount) override;
  void Collided(TSprite& other, bool& done) override;
  void Draw(SurfaceBackend& surface) override;

  uint8_t Colour = 0;     // the colour of the portion in his hand
  uint8_t AnimFrame = 0;  // the frame of his throw shown now

 private:
  // Takes the picture of his colour.
  void HoldColour(uint8_t colour);
  TMainForm& form_;
};

// His left edge, whatever the counter.
constexpr double kBarmanX = 60.0;

}  // namespace frothwick
