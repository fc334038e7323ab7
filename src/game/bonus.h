// Bonuses: pictures that appear in front of the barman's column on a counter; he collects one by
// standing at its counter so that his picture touches it. Life gives a life (up to three), Dollar
// 100 points, Med halves the arrivals for five seconds and Bomb serves his whole counter at once.
// The barman applies the effect; the bonus only removes itself.
#pragma once

#include <cstdint>

#include "platform/sprite_engine.h"

namespace frothwick {

class TMainForm;

class TBonus : public TImageSprite {
 public:
  FROTHWICK_SPRITE_CLASS(TBonus)
  void FrameMove(int32_t moveCount) override;
  void Collided(TSprite& other, bool& done) override;

 protected:
  // Placed on a random counter other than the avoided one, centred on x = 150.
  TBonus(SpriteEngine& engine, TMainForm& form, const char* picture, int avoidedCounter);
};

class Life : public TBonus {
 public:
  Life(SpriteEngine& engine, TMainForm& form);
  FROTHWICK_SPRITE_CLASS(Life)
};

class Dollar : public TBonus {
 public:
  Dollar(SpriteEngine& engine, TMainForm& form);
  FROTHWICK_SPRITE_CLASS(Dollar)
};

class Med : public TBonus {
 public:
  Med(SpriteEngine& engine, TMainForm& form);
  FROTHWICK_SPRITE_CLASS(Med)
};

class Bomb : public TBonus {
 public:
  Bomb(SpriteEngine& engine, TMainForm& form);
  FROTHWICK_SPRITE_CLASS(Bomb)
};

// Creates the bonus for a draw r of Random(10): 0 Life, 1..5 Dollar, 6..8 Med, 9 Bomb.
TBonus* SpawnBonus(TMainForm& form, int32_t r);

}  // namespace frothwick
