// The looks of menu entries, buttons, labels and option words, as SVG markup in screen coordinates.
#pragma once

#include <string>

#include "recipe.h"

namespace artpack {

// The face every text of the game's pictures uses (the stand-in for "Distress").
inline constexpr const char* kFace = "Cherry Bomb";

// SVG markup of one item: its plain look, or its lit look when `lit` is set, in which case
// `box` is the screen rectangle of the lit picture (glows stay inside it).
std::string ItemSvg(const Item& item, bool lit, const Rect& box);

// True when the style has a lit look.
bool StyleHasLitLook(const std::string& style);
// Throws RecipeError for an unknown style.
void CheckStyle(const Item& item);

}  // namespace artpack
