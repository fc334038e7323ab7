#include "game/bonus.h"

#include "app/main_form.h"
#include "game/bar.h"
#include "game/barman.h"

namespace frothwick {

namespace {

// Redraws before a scripted or broken generator that keeps naming the avoided counter gives way
// to the first counter that is allowed.
constexpr int kMaxCounterDraws = 64;

int DrawCounter(TMainForm& form, int avoided) {
  for (int n = 0; n < kMaxCounterDraws; ++n) {
    const int k = form.Random(4) + 1;
    if (k != avoided) return k;
  }
  return avoided == 1 ? 2 : 1;
}

}  // namespace

TBonus::TBonus(SpriteEngine& engine, TMainForm& form, const char* picture, int avoidedCounter)
    : TImageSprite(engine) {
  PixelExact = true;
  Image = &form.ImageList.Lookup(picture);
  X = 150.0 - Image->frameWidth / 2.0;
  const int k = DrawCounter(form, avoidedCounter);
  Y = BarmanY(k) + Image->frameHeight / 2.0;
  SetZ(901);
  Width = Image->frameWidth;
  Height = Image->frameHeight;
}

void TBonus::FrameMove(int32_t moveCount) {
  TImageSprite::FrameMove(moveCount);
  CheckHits();
}

void TBonus::Collided(TSprite& other, bool& done) {
  (void)done;
  if (dynamic_cast<TPlayerSprite*>(&other) != nullptr) Kill();
}

// Life avoids the counter just above the barman's (so it may stand at his own); the others avoid
// his counter.
Life::Life(SpriteEngine& engine, TMainForm& form)
    : TBonus(engine, form, "Life", form.Game.BarmanCounter - 1) {}

Dollar::Dollar(SpriteEngine& engine, TMainForm& form)
    : TBonus(engine, form, "Dollar", form.Game.BarmanCounter) {}

Med::Med(SpriteEngine& engine, TMainForm& form)
    : TBonus(engine, form, "med", form.Game.BarmanCounter) {}

Bomb::Bomb(SpriteEngine& engine, TMainForm& form)
    : TBonus(engine, form, "bomb", form.Game.BarmanCounter) {}

TBonus* SpawnBonus(TMainForm& form, int32_t r) {
  if (r == 0) return form.SpriteEngine.Add<Life>(form);
  if (r <= 5) return form.SpriteEngine.Add<Dollar>(form);
  if (r <= 8) return form.SpriteEngine.Add<Med>(form);
  return form.SpriteEngine.Add<Bomb>(form);
}

}  // namespace frothwick
