#include "styles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

#include "markup_escape.h"

namespace artpack {

namespace {

// The palette (docs/art.md lists it with the rest of the art direction).
constexpr const char* kOutline = "#2a1a12";
constexpr const char* kWoodDark = "#5a3520";
constexpr const char* kWoodMid = "#7a4a28";
constexpr const char* kWoodLight = "#9c6434";
constexpr const char* kWoodHigh = "#c08850";
constexpr const char* kBrassDark = "#8a5f1e";
constexpr const char* kBrass = "#c9953a";
constexpr const char* kBrassLight = "#f0c865";
constexpr const char* kTextYellow = "#ffff00";
constexpr const char* kLitText = "#ffffb4";
constexpr const char* kGlow = "#ffc44d";
// Fill of the Field and CheckBox interiors.
constexpr const char* kFieldDark = "#1c120c";

// The cap height of the face, as a share of the font size: text is centred on its capitals.
constexpr double kCapHeight = 0.70;
// Distance between the baselines of consecutive lines, as a share of the font size: at size 20,
// lines sit 22.4 apart.
constexpr double kLineGap = 1.12;

// Prints two decimals, then strips trailing zeros and a bare point to keep the markup short. For
// example, 3.5 gives "3.50" then "3.5", 12 gives "12", and 0.004 gives "0.00", then "0.", then
// "0". The loop stops at the point, so 100 stays "100".
std::string Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// A gradient id unique within the picture: the recipe line of the item and its look.
std::string GradientId(char kind, const Item& it, bool lit) {
  std::string id(1, kind);
  id += std::to_string(it.line);
  id += lit ? 'l' : 'p';
  return id;
}

// Splits on '|' and keeps empty pieces, so "A||B" gives three lines and "" gives one empty line.
// The result always has at least one entry.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (c == '|') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

// Settings TextBlock uses to paint every line. A zero strokeWidth leaves the outline out, and a
// zero shadow leaves the shadow copy out.
struct TextLook {
  std::string fill = kTextYellow;
  std::string stroke = kOutline;
  double strokeWidth = 0;  // drawn behind the fill (paint-order)
  double shadow = 0;       // offset of a dark copy down and right
  std::string shadowColour = kOutline;
};

// Text centred (or aligned) in a rectangle, each line's capitals centred on its share of it.
std::string TextBlock(const Item& it, double size, const TextLook& look) {
  const auto lines = Lines(it.text);
  // The rectangle's x1 and y1 count as inclusive: x0=10 and x1=29 give cx=20.
  const double cx = (it.rect.x0 + it.rect.x1 + 1) / 2.0;
  const double cy = (it.rect.y0 + it.rect.y1 + 1) / 2.0;
  // Span from the first baseline to the last. It is zero for one line, and since Lines never
  // returns an empty list, size()-1 cannot wrap.
  const double blockH = size * kLineGap * static_cast<double>(lines.size() - 1);
  std::string anchor = "middle";
  double x = cx;
  // Left and right alignment move the anchor to an edge of the rectangle; right uses x1+1, the
  // outer side of the inclusive x1.
  if (it.align == "left") {
    anchor = "start";
    x = it.rect.x0;
  } else if (it.align == "right") {
    anchor = "end";
    x = it.rect.x1 + 1;
  }
  std::ostringstream o;
  for (size_t i = 0; i < lines.size(); ++i) {
    const double baseline =
        cy - blockH / 2 + size * kLineGap * static_cast<double>(i) + size * kCapHeight / 2;
    // Emits one <text> element shifted by dx, dy. With paint-order stroke, the outline is painted
    // under the fill, so a thick stroke never eats into the letters.
    auto one = [&](double dx, double dy, const std::string& fill, const std::string& stroke,
                   double sw) {
      o << "<text x=\"" << Num(x + dx) << "\" y=\"" << Num(baseline + dy) << "\" font-family=\""
        << kFace << "\" font-size=\"" << Num(size) << "\" text-anchor=\"" << anchor << "\" fill=\""
        << fill << "\"";
      if (sw > 0)
        o << " stroke=\"" << stroke << "\" stroke-width=\"" << Num(sw)
          << "\" stroke-linejoin=\"round\" paint-order=\"stroke\"";
      // Escaped, so recipe text containing &, <, > or quotes cannot break the markup.
      o << ">" << frothwick::tools::EscapeMarkup(lines[i]) << "</text>\n";
    };
    // The shadow goes out first so the main copy covers it. It uses shadowColour for both fill and
    // stroke at the same stroke width, so it forms a solid silhouette offset down and right.
    if (look.shadow > 0)
      one(look.shadow, look.shadow, look.shadowColour, look.shadowColour, look.strokeWidth);
    one(0, 0, look.fill, look.stroke, look.strokeWidth);
  }
  return o.str();
}

// `attrs` is pasted in raw after rx, so callers must pass complete, quoted attribute text. Each
// rectangle ends with a newline.
std::string RoundRect(double x, double y, double w, double h, double r, const std::string& attrs) {
  std::ostringstream o;
  o << "<rect x=\"" << Num(x) << "\" y=\"" << Num(y) << "\" width=\"" << Num(w) << "\" height=\""
    << Num(h) << "\" rx=\"" << Num(r) << "\" " << attrs << "/>\n";
  return o.str();
}

// A soft halo made of stacked translucent shapes (no filters: Inkscape and librsvg agree on it).
std::string Halo(double x, double y, double w, double h, double r, double spread, const Rect& box,
                 const std::string& colour) {
  // Seven layers from widest to narrowest, each 0.13 opaque; where they overlap near the shape the
  // glow gets denser. With spread 14 the layers grow by 14, 12, 10, 8, 6, 4 and 2, and the corner
  // radius grows by the same amount so the layers stay concentric.
  std::ostringstream o;
  const int steps = 7;
  for (int i = steps; i >= 1; --i) {
    const double e = spread * i / steps;
    double gx = x - e, gy = y - e, gw = w + 2 * e, gh = h + 2 * e;
    // Keep the halo inside the lit picture.
    const double bx0 = box.x0 + 0.5, by0 = box.y0 + 0.5, bx1 = box.x1 + 0.5, by1 = box.y1 + 0.5;
    // Each layer is clipped to the half-pixel-shifted box. A layer left with no width or height is
    // skipped.
    const double nx0 = std::max(gx, bx0), ny0 = std::max(gy, by0);
    const double nx1 = std::min(gx + gw, bx1), ny1 = std::min(gy + gh, by1);
    gx = nx0;
    gy = ny0;
    gw = nx1 - nx0;
    gh = ny1 - ny0;
    if (gw <= 0 || gh <= 0) continue;
    o << RoundRect(gx, gy, gw, gh, r + e, "fill=\"" + colour + "\" fill-opacity=\"0.13\"");
  }
  return o.str();
}

// A wooden sign board with two brass nails; lit, it glows like it hangs under a lamp. A hung sign
// also has two ropes up to the wall above it.
std::string Plank(const Item& it, bool lit, const Rect& box, bool hung) {
  // Inset 2.5 on every side, so the 3-wide stroke (1.5 each way) stays inside the item rectangle.
  const double x = it.rect.x0 + 2.5, y = it.rect.y0 + 2.5;
  const double w = it.rect.Width() - 5, h = it.rect.Height() - 5;
  // Corner radius is a third of the height, capped at 12: h=30 gives 10, and h=60 gives 12.
  const double r = std::min(12.0, h / 3);
  // A positive fontSize from the recipe wins; otherwise the text is 72% of the board height.
  const double size = it.fontSize > 0 ? it.fontSize : h * 0.72;
  std::ostringstream o;
  const std::string id = GradientId('g', it, lit);
  o << "<defs><linearGradient id=\"" << id << "\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
    << "<stop offset=\"0\" stop-color=\"" << (lit ? kWoodHigh : kWoodLight) << "\"/>"
    << "<stop offset=\"0.55\" stop-color=\"" << (lit ? kWoodLight : kWoodMid) << "\"/>"
    << "<stop offset=\"1\" stop-color=\"" << (lit ? kWoodMid : kWoodDark) << "\"/>"
    << "</linearGradient></defs>\n";
  // Emitted before the board so the glow sits behind it; the item's glow value sets the spread.
  if (lit) o << Halo(x, y, w, h, r, it.glow, box, kGlow);
  if (hung) {
    // Ropes are inset from each end by 18% of the width, capped at 40: w=100 gives 18, and w=400
    // gives 40. Each rope is a wide dark stroke with a dashed lighter stroke on top. It runs from
    // 4 inside the board's top edge to 16 above it and ends in a brass peg at y-18.
    for (double rx : {x + std::min(40.0, w * 0.18), x + w - std::min(40.0, w * 0.18)}) {
      o << "<path d=\"M" << Num(rx) << "," << Num(y + 4) << " L" << Num(rx) << "," << Num(y - 16)
        << "\" stroke=\"" << kOutline << "\" stroke-width=\"5\" stroke-linecap=\"round\"/>"
        << "<path d=\"M" << Num(rx) << "," << Num(y + 4) << " L" << Num(rx) << "," << Num(y - 16)
        << "\" stroke=\"#b08a5a\" stroke-width=\"2.5\" stroke-dasharray=\"3,2\"/>"
        << "<circle cx=\"" << Num(rx) << "\" cy=\"" << Num(y - 18) << "\" r=\"3.5\" fill=\""
        << kBrass << "\" stroke=\"" << kOutline << "\" stroke-width=\"1.5\"/>\n";
    }
  }
  // Board, its grain and its bevel.
  o << RoundRect(x, y, w, h, r,
                 "fill=\"url(#" + id + ")\" stroke=\"" + std::string(lit ? kBrass : kOutline) +
                     "\" stroke-width=\"3\"");
  // Grain is two faint strokes, one at 38% of the height from the left corner and one at 72% from
  // the middle.
  o << "<path d=\"M" << Num(x + r) << "," << Num(y + h * 0.38) << " h" << Num(w * 0.28) << " M"
    << Num(x + w * 0.55) << "," << Num(y + h * 0.72) << " h" << Num(w * 0.3) << "\" stroke=\""
    << kOutline << "\" stroke-opacity=\"0.25\" stroke-width=\"2\" "
    << "stroke-linecap=\"round\" fill=\"none\"/>\n";
  // Highlight band across the top 30% of the board, brighter when lit.
  o << RoundRect(x + 4, y + 3, w - 8, h * 0.3, r * 0.6,
                 "fill=\"#ffffff\" fill-opacity=\"" + std::string(lit ? "0.22" : "0.12") + "\"");
  // The lit rim sits 1.5 outside the board so it does not cover the board's own stroke.
  if (lit)
    o << RoundRect(x - 1.5, y - 1.5, w + 3, h + 3, r + 1.5,
                   "fill=\"none\" stroke=\"" + std::string(kBrassLight) + "\" stroke-width=\"2\"");
  // Nails.
  for (double nx : {x + 9.0, x + w - 9.0}) {
    // Nails are 9 in from each end at half height, each with a small highlight 1.2 up and to the
    // left.
    o << "<circle cx=\"" << Num(nx) << "\" cy=\"" << Num(y + h / 2) << "\" r=\"4\" fill=\""
      << kBrass << "\" stroke=\"" << kOutline << "\" stroke-width=\"1.5\"/>"
      << "<circle cx=\"" << Num(nx - 1.2) << "\" cy=\"" << Num(y + h / 2 - 1.2)
      << "\" r=\"1.4\" fill=\"" << kBrassLight << "\"/>\n";
  }
  TextLook look;
  look.fill = lit ? kLitText : kTextYellow;
  // Outline and shadow scale with the size but have minimums: size 40 gives 5.6 and 2.4, and size
  // 20 gives 3 and 1.5.
  look.strokeWidth = std::max(3.0, size * 0.14);
  look.shadow = std::max(1.5, size * 0.06);
  o << TextBlock(it, size, look);
  return o.str();
}

// A plain word (an option's choice); lit, it sits on a brass-rimmed wooden pill.
std::string Word(const Item& it, bool lit, const Rect& box) {
  // Without a recipe fontSize, words are 60% of the rectangle's height.
  const double size = it.fontSize > 0 ? it.fontSize : it.rect.Height() * 0.6;
  std::ostringstream o;
  if (lit) {
    // The pill fills the part of the rect that the lit picture covers.
    const double x0 = std::max(it.rect.x0, box.x0) + 2.5;
    const double y0 = std::max(it.rect.y0, box.y0) + 2.5;
    const double x1 = std::min(it.rect.x1, box.x1) - 1.5;
    const double y1 = std::min(it.rect.y1, box.y1) - 1.5;
    // A radius of half the height makes both ends semicircles.
    const double r = (y1 - y0) / 2;
    // Three layers: a body with a 4-wide dark stroke, a thinner brass rim over that stroke, and a
    // highlight across the top 32%.
    o << RoundRect(
        x0, y0, x1 - x0, y1 - y0, r,
        "fill=\"" + std::string(kWoodMid) + "\" stroke=\"" + kOutline + "\" stroke-width=\"4\"");
    o << RoundRect(x0, y0, x1 - x0, y1 - y0, r,
                   "fill=\"none\" stroke=\"" + std::string(kBrassLight) + "\" stroke-width=\"2\"");
    o << RoundRect(x0 + 5, y0 + 3, x1 - x0 - 10, (y1 - y0) * 0.32, r * 0.5,
                   "fill=\"#ffffff\" fill-opacity=\"0.18\"");
  }
  TextLook look;
  look.fill = lit ? kLitText : kTextYellow;
  look.strokeWidth = std::max(2.5, size * 0.12);
  look.shadow = std::max(1.5, size * 0.05);
  // A lit word gets its own rim colour in place of the default outline.
  if (lit) look.stroke = "#7a3a10";
  o << TextBlock(it, size, look);
  return o.str();
}

// A text label: the yellow of the game's texts with a dark rim and a drop shadow.
std::string Label(const Item& it) {
  // Keeps the TextLook defaults for fill and colours; only the stroke and shadow widths follow the
  // size, as in Word.
  const double size = it.fontSize > 0 ? it.fontSize : it.rect.Height() * 0.6;
  TextLook look;
  look.strokeWidth = std::max(2.5, size * 0.12);
  look.shadow = std::max(1.5, size * 0.05);
  return TextBlock(it, size, look);
}

// A big title: yellow to amber, thick dark rim, a foam cap of white along the top.
std::string Title(const Item& it) {
  // Without a recipe fontSize, titles are 80% of the rectangle's height. The id always uses the
  // plain look, since a title draws the same either way.
  const double size = it.fontSize > 0 ? it.fontSize : it.rect.Height() * 0.8;
  const std::string id = GradientId('t', it, false);
  std::ostringstream o;
  o << "<defs><linearGradient id=\"" << id << "\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
    << "<stop offset=\"0\" stop-color=\"#ffffa0\"/><stop offset=\"0.45\" stop-color=\""
    << kTextYellow << "\"/><stop offset=\"1\" stop-color=\"#f0a020\"/>"
    << "</linearGradient></defs>\n";
  // The text is drawn twice with the same layout so the copies line up. The first pass is a dark
  // copy with a stroke 22% of the size and a 7% shadow, which forms the rim. The second pass, with
  // the gradient fill and a thin stroke, lies on top.
  TextLook back;
  back.fill = kOutline;
  back.strokeWidth = size * 0.22;
  back.shadow = size * 0.07;
  o << TextBlock(it, size, back);
  TextLook front;
  front.fill = "url(#" + id + ")";
  front.strokeWidth = size * 0.06;
  front.stroke = "#8a4a10";
  o << TextBlock(it, size, front);
  return o.str();
}

// A round brass button with an arrow; lit, it glows.
std::string Arrow(const Item& it, bool lit, const Rect& box, bool up) {
  const double cx = (it.rect.x0 + it.rect.x1 + 1) / 2.0;
  const double cy = (it.rect.y0 + it.rect.y1 + 1) / 2.0;
  // Radius is half the shorter side minus 3, so a 40×30 rectangle gives 12 and the 3-wide outline
  // stays inside.
  const double rad = std::min(it.rect.Width(), it.rect.Height()) / 2.0 - 3;
  std::ostringstream o;
  const std::string id = GradientId('a', it, lit);
  o << "<defs><radialGradient id=\"" << id << "\" cx=\"0.38\" cy=\"0.32\" r=\"0.75\">"
    << "<stop offset=\"0\" stop-color=\"" << (lit ? "#fff2b0" : kBrassLight) << "\"/>"
    << "<stop offset=\"0.6\" stop-color=\"" << kBrass << "\"/>"
    << "<stop offset=\"1\" stop-color=\"" << kBrassDark << "\"/></radialGradient></defs>\n";
  // The halo is a rounded square whose corner radius equals its half-width, so it is drawn as a
  // circle, spreading 12 around the button.
  if (lit) o << Halo(cx - rad, cy - rad, 2 * rad, 2 * rad, rad, 12, box, kGlow);
  o << "<circle cx=\"" << Num(cx) << "\" cy=\"" << Num(cy) << "\" r=\"" << Num(rad)
    << "\" fill=\"url(#" << id << ")\" stroke=\"" << kOutline << "\" stroke-width=\"3\"/>\n";
  // Inner disc 6 smaller than the brass ring.
  o << "<circle cx=\"" << Num(cx) << "\" cy=\"" << Num(cy) << "\" r=\"" << Num(rad - 6)
    << "\" fill=\"" << kWoodDark << "\" stroke=\"" << kBrassDark << "\" stroke-width=\"2\"/>\n";
  // The arrow fits in a square of half-side s. Its tip is at cy+d·s (above the centre when up,
  // since d is -1), the head's base is 0.35s across the centre, and the shaft is 0.38s wide on
  // each side. For example, rad 20 gives s=11.
  const double s = rad * 0.55;
  const double d = up ? -1 : 1;
  o << "<path d=\"M" << Num(cx) << "," << Num(cy + d * s) << " L" << Num(cx + s) << ","
    << Num(cy - d * s * 0.35) << " L" << Num(cx + s * 0.38) << "," << Num(cy - d * s * 0.35) << " L"
    << Num(cx + s * 0.38) << "," << Num(cy - d * s) << " L" << Num(cx - s * 0.38) << ","
    << Num(cy - d * s) << " L" << Num(cx - s * 0.38) << "," << Num(cy - d * s * 0.35) << " L"
    << Num(cx - s) << "," << Num(cy - d * s * 0.35) << " Z\" fill=\""
    << (lit ? kLitText : kTextYellow) << "\" stroke=\"" << kOutline
    << "\" stroke-width=\"2.5\" stroke-linejoin=\"round\"/>\n";
  return o.str();
}

// A text box: a dark inset field with a brass frame.
std::string Field(const Item& it) {
  // Inset 1.5 so the 3-wide frame stays inside the rectangle. The second rectangle is a 5-high
  // dark strip just under the top edge.
  const double x = it.rect.x0 + 1.5, y = it.rect.y0 + 1.5;
  const double w = it.rect.Width() - 3, h = it.rect.Height() - 3;
  std::ostringstream o;
  o << RoundRect(x, y, w, h, 8,
                 "fill=\"" + std::string(kFieldDark) + "\" fill-opacity=\"0.85\" stroke=\"" +
                     kBrass + "\" stroke-width=\"3\"");
  o << RoundRect(x + 3, y + 3, w - 6, 5, 2, "fill=\"#000000\" fill-opacity=\"0.35\"");
  return o.str();
}

// A small tick box.
std::string CheckBox(const Item& it) {
  // Same 1.5 inset as Field, with a 2.5 frame and a corner radius of 4.
  const double x = it.rect.x0 + 1.5, y = it.rect.y0 + 1.5;
  const double w = it.rect.Width() - 3, h = it.rect.Height() - 3;
  return RoundRect(
      x, y, w, h, 4,
      "fill=\"" + std::string(kFieldDark) + "\" stroke=\"" + kBrass + "\" stroke-width=\"2.5\"");
}

}  // namespace

// Exactly the styles whose drawing function reads `lit`; text, title, field and checkbox draw the
// same either way.
bool StyleHasLitLook(const std::string& style) {
  return style == "plank" || style == "sign" || style == "word" || style == "arrow-up" ||
         style == "arrow-down";
}

// Accepts the same nine names ItemSvg dispatches on. A non-empty `lit` on a style without a lit
// look is also an error, and both messages name the item's recipe line.
void CheckStyle(const Item& item) {
  static const char* const kStyles[] = {"plank",    "sign",       "word",  "text",    "title",
                                        "arrow-up", "arrow-down", "field", "checkbox"};
  for (const char* s : kStyles)
    if (item.style == s) {
      if (!item.lit.empty() && !StyleHasLitLook(item.style))
        throw RecipeError("line " + std::to_string(item.line) + ": style " + item.style +
                          " has no lit look");
      return;
    }
  throw RecipeError("line " + std::to_string(item.line) + ": unknown style " + item.style);
}

std::string ItemSvg(const Item& item, bool lit, const Rect& box) {
  if (item.style == "plank") return Plank(item, lit, box, false);
  if (item.style == "sign") return Plank(item, lit, box, true);
  if (item.style == "word") return Word(item, lit, box);
  if (item.style == "text") return Label(item);
  if (item.style == "title") return Title(item);
  if (item.style == "arrow-up") return Arrow(item, lit, box, true);
  if (item.style == "arrow-down") return Arrow(item, lit, box, false);
  if (item.style == "field") return Field(item);
  if (item.style == "checkbox") return CheckBox(item);
  throw RecipeError("line " + std::to_string(item.line) + ": unknown style " + item.style);
}

}  // namespace artpack
