// The mouse on every screen: hover highlights, pointer shapes and clicks on entries and buttons.
// The game scene's branches are in game_controls.
#pragma once

#include <vector>

#include "platform/input.h"

namespace frothwick {

class TMainForm;

// An inclusive screen rectangle.
struct Rect {
  int left;
  int right;
  int top;
  int bottom;
  bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

void MenuMouseMove(TMainForm& form, int x, int y);
void MenuMouseDown(TMainForm& form, MouseButton button, int x, int y);
// The entries a controller's shoulder buttons step through on the screen shown now, in reading
// order (none during play).
std::vector<Rect> PointerTargets(const TMainForm& form);

// The Yes and No answers of the two confirmations.
inline constexpr Rect kAnswerYes{310, 385, 310, 350};
inline constexpr Rect kAnswerNo{430, 490, 310, 350};
// The name box and the send box of the name-entry panel.
inline constexpr Rect kNameBox{215, 580, 350, 385};
inline constexpr Rect kSendBox{220, 305, 400, 420};

}  // namespace frothwick
