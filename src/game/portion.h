// Aiming and the beer portions: the throw request, the range marker that shows where the next
// portion stops (and turns the held direction keys into moves), and the portion itself, which
// slides to its slot, serves the run of takers there or slides back to be caught or to break.
#pragma once

#include <cstdint>

#include "platform/sprite_engine.h"

namespace frothwick {

class TMainForm;
struct GameState;

// Latches the current range and counter and asks the barman to throw at his next running frame.
void RequestThrow(GameState& game);

// The range marker under the slot the next portion goes to.
class Pricel_prosto : public TImageSprite {
 public:
  Pricel_prosto(SpriteEngine& engine, TMainForm& form);
  FROTHWICK_SPRITE_CLASS(Pricel_prosto)
  void FrameMove(int32_t moveCount) override;

 private:
  TMainForm& form_;
};

// A beer portion on its way along a counter.
class TCup : public TImageSprite {
 public:
  TCup(SpriteEngine& engine, TMainForm& form, uint8_t colour, uint8_t targetSlot, double rowShift,
       double y);
  FROTHWICK_SPRITE_CLASS(TCup)
  void FrameMove(int32_t moveCount) override;

  uint8_t Falling = 0;        // past the barman's end of the counter, dropping
  double FallDistance = 0.0;  // pixels fallen so far
  uint8_t Colour = 0;         // 0..3
  uint8_t TargetSlot = 1;     // 1..8
  uint8_t Forward = 1;        // still sliding away from the barman
  uint8_t Delivered = 0;      // it has served at least one client
  double RowShift = 0.0;      // 4 x (counter - 1)

  // The counter row 0..3 it slides on.
  int RowIndex() const;

 private:
  bool IsTaker(int row, int slot) const;
  TMainForm& form_;
};

// Where a portion leaves the barman's hand, and where it is still catchable or drops.
constexpr double kPortionStartX = 215.0;
constexpr double kPortionStep = 20.0;
constexpr double kCatchX = 200.0;
constexpr double kFallX = 180.0;

}  // namespace frothwick
