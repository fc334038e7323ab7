// The picture recipe: what artpack renders into the picture archive.
//
// The recipe (assets/art/pictures.txt) is a list of lines, each a directive followed by fields
// written key=value (values with blanks in double quotes) or as bare flags:
//
//   drink code=0 base=#e0452b shade=#a52a17 light=#ff8a6e cue=cue0
//   placeholder base=#ff00ff shade=#b000b0 light=#ff80ff cue=cue0
//   picture name="player%d" svg=characters/barman.svg per-drink frame=180x190 frames=5
//   picture name="Options_display" size=640x54 at=95,155
//   item style=plank text="Start Game" host=menu rect=195,45,560,87 lit="Start Game" lit-at=173,23
//   icon svg=items/mug.svg element=mug drink=3 size=64
//
// See docs/art.md for every field.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace artpack {

class RecipeError : public std::runtime_error {
 public:
  explicit RecipeError(const std::string& what) : std::runtime_error(what) {}
};

struct Drink {
  int code = 0;
  std::string base, shade, light, cue;
};

struct Rect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // inclusive
  int Width() const { return x1 - x0 + 1; }
  int Height() const { return y1 - y0 + 1; }
};

// A menu entry, button, label or option word, drawn by a style of styles.cpp. Its plain look goes
// into its host picture; when it has a lit picture, the lit look is rendered into that picture at
// the very same screen position, so the highlight covers the plain look exactly.
struct Item {
  int line = 0;
  std::string style;
  std::string text;  // '|' separates lines
  std::string host;
  Rect rect;  // screen coordinates, where the pointer selects the entry
  double fontSize = 0;
  std::string align = "center";
  std::string lit;         // name of the highlight / marker picture, or empty
  int litX = 0, litY = 0;  // its screen position
  int litW = 0, litH = 0;  // its size; 0 = as wide and high as the rect plus the same margins
  double glow = 18;        // how far a lit button's glow reaches beyond it
};

struct PictureSpec {
  int line = 0;
  std::string name;
  std::string svg;             // source file relative to the art folder; empty = blank canvas
  int width = 0, height = 0;   // blank canvas size (from the SVG otherwise)
  double atX = 0, atY = 0;     // screen position of the top-left corner, for items
  bool centred = false;        // placed in the middle of the 800x600 surface
  double lift = 0;             // pixels above the middle when centred
  int frameW = 0, frameH = 0;  // 0 = the whole sheet is one frame
  int frames = 1;
  std::string transparent = "-";
  std::map<std::string, std::string> subst;  // extra text substitutions
  int drink = -1;             // colour variant: placeholder colours replaced by this drink's
  std::vector<size_t> items;  // indices into Recipe::items: plain looks drawn into this picture
  int litItem = -1;           // for a generated highlight: the index of the item it lights
};

struct IconSpec {
  std::string svg;
  std::string element;
  int drink = -1;
  int size = 64;
};

struct Recipe {
  std::vector<Drink> drinks;
  Drink placeholder;
  std::vector<PictureSpec> pictures;  // in archive order, highlights included
  std::vector<Item> items;
  IconSpec icon;

  const PictureSpec* Find(const std::string& name) const;
};

// Reads and checks the recipe; throws RecipeError naming the line.
Recipe LoadRecipe(const std::string& path);

// Screen position of a picture's top-left corner once its size is known.
void PlacePicture(const PictureSpec& spec, int width, int height, double& x, double& y);

}  // namespace artpack
