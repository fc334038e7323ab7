// Input as the game reads it: key-down events as Windows virtual-key codes with the Alt, Ctrl and
// Shift state (delivered to the main window's handler), and four direction states polled once per
// frame from the keyboard (W/Up/keypad 8, S/Down/keypad 2, A/Left/keypad 4, D/Right/keypad 6) and
// joystick 0.
#pragma once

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

class DirectionInput {
 public:
  virtual ~DirectionInput() = default;
  // Polls the devices and refreshes the four states.
  virtual void Update() = 0;
  virtual bool State(Direction d) const = 0;
};

// Direction states set by hand: the scripted driver's hold/release, and tests.
class ManualDirectionInput final : public DirectionInput {
 public:
  void Update() override {}
  bool State(Direction d) const override { return held_[static_cast<int>(d)]; }
  void Set(Direction d, bool held) { held_[static_cast<int>(d)] = held; }

 private:
  bool held_[4] = {false, false, false, false};
};

}  // namespace frothwick
