/*
 * Turns controller input into the keyboard and mouse calls the form already handles. PadButtonDown
 * maps each pressed button to a key press, a click at the pointer, or a jump between the screen's
 * entries. PadPointerFrame nudges the pointer by the right stick once a frame. Every pointer
 * change goes through MovePointer, so the system cursor and the form's own mouse state move
 * together.
 */
#include "menus/pad_controls.h"

#include <algorithm>

#include "app/main_form.h"
#include "screens/text_entry.h"

namespace frothwick {

namespace {

constexpr uint16_t kKeyP = 80;

// Play is on and no overlay is open: A is the throw key.
bool Playing(const TMainForm& form) {
  return form.Scene == 3 && !form.Flags.GameMainExit && !form.Flags.GameEnterName;
}

void StepTargets(TMainForm& form, int direction) {
  const std::vector<Rect> targets = PointerTargets(form);
  if (targets.empty()) return;
  const int n = static_cast<int>(targets.size());
  // The last entry that contains the pointer wins. When none does, the right shoulder goes to the
  // first entry and the left shoulder to the last.
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (targets[static_cast<size_t>(i)].Contains(form.MouseX, form.MouseY)) at = i;
  // Stepping wraps around: with 4 entries, stepping back from entry 0 gives (0 - 1 + 4) % 4 = 3.
  const int next = at < 0 ? (direction > 0 ? 0 : n - 1) : (at + direction + n) % n;
  const Rect& r = targets[static_cast<size_t>(next)];
  MovePointer(form, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

}  // namespace

void MovePointer(TMainForm& form, int x, int y) {
  x = std::clamp(x, 0, 799);
  y = std::clamp(y, 0, 599);
  form.platform.window.WarpPointer(x, y);
  // Warping the cursor alone does not reach the form, so its mouse-move handler is called too;
  // hover highlights then update as they would for a real move.
  form.DXDrawMouseMove(x, y);
}

void PadButtonDown(TMainForm& form, PadButton button) {
  switch (button) {
    case PadButton::A:
      if (Playing(form))
        form.FormKeyDown(vk::Space, ShiftState{});
      else
        form.DXDrawMouseDown(MouseButton::Left, form.MouseX, form.MouseY);
      break;
    case PadButton::Start:
      form.FormKeyDown(kKeyP, ShiftState{});
      break;
    case PadButton::B:
    case PadButton::Back:
      form.FormKeyDown(vk::Escape, ShiftState{});
      break;
    case PadButton::LeftShoulder:
      StepTargets(form, -1);
      break;
    case PadButton::RightShoulder:
      StepTargets(form, 1);
      break;
    case PadButton::X:
    // X and Y have no action.
    case PadButton::Y:
      break;
  }
}

void PadPointerFrame(TMainForm& form) {
  const PadSticks sticks = form.platform.input.Sticks();
  const int dx = PointerStep(sticks.axis[static_cast<int>(PadAxis::RightX)]);
  const int dy = PointerStep(sticks.axis[static_cast<int>(PadAxis::RightY)]);
  if (dx != 0 || dy != 0) MovePointer(form, form.MouseX + dx, form.MouseY + dy);
}

}  // namespace frothwick
