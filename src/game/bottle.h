// The level gauge: a bottle at the bottom left that fills as clients are served. It also decides
// the end of a level: when it shows its last frame, or when more clients were served than the
// level asks for, it clears the bar and starts the "Level completed" phase.
#pragma once

#include <cstdint>

#include "platform/sprite_engine.h"

namespace frothwick {

class TMainForm;

class TBottle : public TImageSprite {
 public:
  TBottle(SpriteEngine& engine, TMainForm& form);
  FROTHWICK_SPRITE_CLASS(TBottle)
  void FrameMove(int32_t moveCount) override;
  void Draw(SurfaceBackend& surface) override;

  uint8_t Fill = 0;  // the frame shown, 0 = empty

 private:
  TMainForm& form_;
};

}  // namespace frothwick
