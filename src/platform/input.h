// Input as the game reads it: key-down events as Windows virtual-key codes with the Alt, Ctrl and
// Shift state (delivered to the main window's handler), and four direction states polled once per
// frame from the keyboard (W/Up/keypad 8, S/Down/keypad 2, A/Left/keypad 4, D/Right/keypad 6) and
// joystick 0. A game controller also moves the menu pointer (right stick) and sends its buttons
// as events of their own.
#pragma once

#include <algorithm>
#include <cstdint>

namespace frothwick {

enum class Direction { Up = 0, Down = 1, Left = 2, Right = 3 };

struct ShiftState {
  bool alt = false;
  bool ctrl = false;
  bool shift = false;
};

enum class MouseButton { Left, Right, Middle };

// Windows virtual-key codes the game names.
namespace vk {
constexpr uint16_t Back = 8;
constexpr uint16_t Tab = 9;
constexpr uint16_t Return = 13;
constexpr uint16_t Shift = 16;
constexpr uint16_t Control = 17;
constexpr uint16_t Menu = 18;  // Alt
constexpr uint16_t Escape = 27;
constexpr uint16_t Space = 32;
constexpr uint16_t Left = 37;
constexpr uint16_t Up = 38;
constexpr uint16_t Right = 39;
constexpr uint16_t Down = 40;
}  // namespace vk

// The buttons of a game controller the game answers (by their place on an Xbox-style pad).
enum class PadButton { A, B, X, Y, Start, Back, LeftShoulder, RightShoulder };
enum class PadAxis { LeftX = 0, LeftY = 1, RightX = 2, RightY = 3 };

// A stick axis beyond this (of 32767) counts as a direction: 50 of the range of 1000.
constexpr int kStickDeadZone = 32767 / 20;
// The right stick moves the pointer once beyond this, up to kPointerSpeed pixels a frame.
constexpr int kPointerDeadZone = 8000;
constexpr int kPointerSpeed = 18;

// The pointer's move in surface pixels for one frame from one right-stick axis (-32768..32767):
// nothing inside the dead zone, then growing with the square of the deflection, at least 1.
inline int PointerStep(int axis) {
  const int a = std::clamp(axis, -32767, 32767);
  const int mag = a < 0 ? -a : a;
  if (mag <= kPointerDeadZone) return 0;
  const double t = static_cast<double>(mag - kPointerDeadZone) / (32767 - kPointerDeadZone);
  const int step = std::max(1, static_cast<int>(kPointerSpeed * t * t + 0.5));
  return a < 0 ? -step : step;
}

// The controller's sticks as the last poll saw them.
struct PadSticks {
  int axis[4] = {0, 0, 0, 0};  // PadAxis order, -32768..32767
};

class DirectionInput {
 public:
  virtual ~DirectionInput() = default;
  // Polls the devices and refreshes the four states.
  virtual void Update() = 0;
  virtual bool State(Direction d) const = 0;
  // The controller's sticks at the last poll (all 0 without a controller).
  virtual PadSticks Sticks() const { return {}; }
};

// Direction states set by hand: the scripted driver's hold/release and pad-axis, and tests. The
// left stick drives the directions as a real controller's does.
class ManualDirectionInput final : public DirectionInput {
 public:
  void Update() override {}
  bool State(Direction d) const override {
    const int x = sticks_.axis[0], y = sticks_.axis[1];
    switch (d) {
      case Direction::Up:
        return held_[0] || y < -kStickDeadZone;
      case Direction::Down:
        return held_[1] || y > kStickDeadZone;
      case Direction::Left:
        return held_[2] || x < -kStickDeadZone;
      case Direction::Right:
        return held_[3] || x > kStickDeadZone;
    }
    return false;
  }
  PadSticks Sticks() const override { return sticks_; }
  void Set(Direction d, bool held) { held_[static_cast<int>(d)] = held; }
  void SetAxis(PadAxis a, int value) { sticks_.axis[static_cast<int>(a)] = value; }

 private:
  bool held_[4] = {false, false, false, false};
  PadSticks sticks_;
};

}  // namespace frothwick
