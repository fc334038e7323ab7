// A game controller in the game's terms. Its directions are the input component's states (see
// platform/input.h); its buttons stand for keys and mouse clicks: A sends a beer like Space (on the
// menus and the overlays it clicks where the pointer is), Start pauses like P, B and Back act like
// Esc. The right stick moves the mouse pointer and the shoulder buttons jump it between the
// entries of the screen, so the menus work from the sofa. Keyboard and mouse are untouched.
#pragma once

#include "menus/menu_mouse.h"
#include "platform/input.h"

namespace frothwick {

class TMainForm;

// A button pressed (buttons act when pressed, not when released).
void PadButtonDown(TMainForm& form, PadButton button);
// Once a frame, after the input poll: the right stick moves the pointer.
void PadPointerFrame(TMainForm& form);
// Moves the pointer to a place of the surface, as a mouse move there would.
void MovePointer(TMainForm& form, int x, int y);

}  // namespace frothwick
