/*
 * Reads the picture recipe line by line into a Recipe, checking each line as it goes and naming
 * the line in every RecipeError. Each non-blank, non-comment line is tokenized and split into a
 * Fields record of key=value pairs and bare flags. That record goes to the reader for its
 * directive, and afterwards any field or flag that reader never asked for is an error. Once all
 * lines are read, items are attached to their host pictures, each lit look becomes a picture of
 * its own appended after the recipe's pictures, and picture names are checked to be unique.
 * Per-drink pictures need the four drinks and the placeholder on earlier lines.
 */
#include "recipe.h"

#include <fstream>
#include <set>
#include <sstream>

namespace artpack {

namespace {

// Size of the screen surface that PlacePicture centres pictures on.
constexpr int kSurfaceW = 800;
constexpr int kSurfaceH = 600;

// One parsed recipe line. Every Get and Flag records its key in used, so CheckAllUsed can reject
// anything the directive's reader never looked at; Has leaves used alone, so a field only tested
// with Has still counts as unknown.
struct Fields {
  int line = 0;
  std::string directive;
  std::map<std::string, std::string> values;
  std::set<std::string> flags;
  std::set<std::string> used;

  [[noreturn]] void Fail(const std::string& why) const {
    throw RecipeError("line " + std::to_string(line) + ": " + why);
  }
  bool Has(const std::string& key) const { return values.count(key) != 0; }
  // A missing key fails with the directive's name, e.g. "'item' needs rect=".
  std::string Get(const std::string& key) {
    auto it = values.find(key);
    if (it == values.end()) Fail("'" + directive + "' needs " + key + "=");
    used.insert(key);
    return it->second;
  }
  // The fallback is returned as given, and the key is marked used only when it is present.
  std::string Get(const std::string& key, const std::string& fallback) {
    return Has(key) ? Get(key) : fallback;
  }
  // Marks the flag used even when it is absent, so asking about an optional flag never makes
  // CheckAllUsed fail.
  bool Flag(const std::string& flag) {
    used.insert(flag);
    return flags.count(flag) != 0;
  }
  void CheckAllUsed() const {
    for (const auto& [k, v] : values)
      if (used.count(k) == 0) Fail("unknown field '" + k + "'");
    for (const auto& f : flags)
      if (used.count(f) == 0) Fail("unknown flag '" + f + "'");
  }
  // std::stoi throws invalid_argument or out_of_range, both logic_error, for text that is no
  // number or does not fit an int; pos catches trailing text such as "12px".
  int Int(const std::string& text) const {
    try {
      size_t pos = 0;
      const int v = std::stoi(text, &pos);
      if (pos != text.size()) Fail("not a whole number: '" + text + "'");
      return v;
    } catch (const std::logic_error&) {
      Fail("not a whole number: '" + text + "'");
    }
  }
  // Same checks as Int for doubles: "1.5" passes, "1.5x" fails.
  double Real(const std::string& text) const {
    try {
      size_t pos = 0;
      const double v = std::stod(text, &pos);
      if (pos != text.size()) Fail("not a number: '" + text + "'");
      return v;
    } catch (const std::logic_error&) {
      Fail("not a number: '" + text + "'");
    }
  }
  // Appending one separator makes the last number end like the others: "180x190" with 'x' is read
  // as 180 and 190. An empty piece, as in "1,,2", fails in Int, and a wrong number of pieces fails
  // afterwards.
  std::vector<int> Ints(const std::string& text, char sep, size_t count) const {
    std::vector<int> out;
    std::string cur;
    for (char c : text + sep) {
      if (c == sep) {
        out.push_back(Int(cur));
        cur.clear();
      } else {
        cur += c;
      }
    }
    if (out.size() != count)
      Fail("expected " + std::to_string(count) + " numbers in '" + text + "'");
    return out;
  }
  // Accepts only '#' and six lower-case hex digits, e.g. "#e0452b"; "#E0452B" and "#fff" fail.
  std::string Colour(const std::string& key) {
    std::string c = Get(key);
    if (c.size() != 7 || c[0] != '#' ||
        c.find_first_not_of("0123456789abcdef", 1) != std::string::npos)
      Fail(key + " must be a colour written #rrggbb in lower case");
    return c;
  }
};

// Splits on blanks and tabs outside double quotes and drops the quotes themselves, so
// name="player%d" gives the token name=player%d and text="Start Game" stays one token. Because any
// is set by a quote, an empty pair of quotes still yields an empty token.
std::vector<std::string> Tokenize(const std::string& line, int lineNo) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false;
  bool any = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (any) out.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += c;
      any = true;
    }
  }
  if (quoted) throw RecipeError("line " + std::to_string(lineNo) + ": unclosed quote");
  if (any) out.push_back(cur);
  return out;
}

// The first token is the directive. Each later token containing '=' splits at its first '=', so a
// value may itself contain '=', which subst's "=>" needs; tokens without '=' are flags, and a
// repeated flag merges silently.
Fields Split(const std::vector<std::string>& tokens, int lineNo) {
  Fields f;
  f.line = lineNo;
  f.directive = tokens[0];
  for (size_t i = 1; i < tokens.size(); ++i) {
    const auto eq = tokens[i].find('=');
    if (eq == std::string::npos) {
      f.flags.insert(tokens[i]);
    } else {
      const std::string key = tokens[i].substr(0, eq);
      if (f.values.count(key) != 0) f.Fail("field '" + key + "' given twice");
      f.values[key] = tokens[i].substr(eq + 1);
    }
  }
  return f;
}

// Colours and cue shared by drink and placeholder lines.
void ReadDrink(Fields& f, Drink& d) {
  d.base = f.Colour("base");
  d.shade = f.Colour("shade");
  d.light = f.Colour("light");
  d.cue = f.Get("cue");
}

PictureSpec ReadPicture(Fields& f) {
  PictureSpec p;
  p.line = f.line;
  p.name = f.Get("name");
  p.svg = f.Get("svg", "");
  // size= is required only when there is no svg=; with svg= it must match the SVG's own size when
  // rendered.
  if (f.Has("size")) {
    const auto s = f.Ints(f.Get("size"), 'x', 2);
    p.width = s[0];
    p.height = s[1];
  }
  if (p.svg.empty() && (p.width <= 0 || p.height <= 0))
    f.Fail("a picture without svg= needs size=WxH");
  if (f.Has("at")) {
    const std::string at = f.Get("at");
    // at=center centres the picture; otherwise at=X,Y gives its top-left corner in screen
    // coordinates.
    if (at == "center") {
      p.centred = true;
    } else {
      const auto a = f.Ints(at, ',', 2);
      p.atX = a[0];
      p.atY = a[1];
    }
  }
  if (f.Has("lift")) {
    // at= is handled before lift=, so their order on the line does not matter.
    if (!p.centred) f.Fail("lift= only goes with at=center");
    p.lift = f.Real(f.Get("lift"));
  }
  if (f.Has("frame")) {
    const auto s = f.Ints(f.Get("frame"), 'x', 2);
    p.frameW = s[0];
    p.frameH = s[1];
    // frames= is required once frame= is given; without frame= a frames= field stays unread and is
    // reported unknown.
    p.frames = f.Int(f.Get("frames"));
    if (p.frameW <= 0 || p.frameH <= 0 || p.frames < 1) f.Fail("bad frame size or count");
  }
  p.transparent = f.Get("transparent", "-");
  if (f.Has("subst")) {
    // subst="FROM=>TO;FROM=>TO"
    std::stringstream ss(f.Get("subst"));
    std::string pair;
    // Each ';'-separated pair splits at its first "=>": "a=>b;c=>d" maps a to b and c to d, and a
    // repeated FROM keeps the last TO.
    while (std::getline(ss, pair, ';')) {
      const auto arrow = pair.find("=>");
      if (arrow == std::string::npos) f.Fail("subst pairs are written FROM=>TO");
      p.subst[pair.substr(0, arrow)] = pair.substr(arrow + 2);
    }
  }
  // LoadRecipe asks for the same flag again and does the expansion into four pictures.
  if (f.Flag("per-drink") && p.name.find("%d") == std::string::npos)
    f.Fail("a per-drink picture needs %d in its name");
  return p;
}

Item ReadItem(Fields& f) {
  Item it;
  it.line = f.line;
  it.style = f.Get("style");
  it.text = f.Get("text", "");
  it.host = f.Get("host", "");
  // rect is x0,y0,x1,y1 in screen pixels, both corners included.
  const auto r = f.Ints(f.Get("rect"), ',', 4);
  it.rect = {r[0], r[1], r[2], r[3]};
  if (it.rect.x1 < it.rect.x0 || it.rect.y1 < it.rect.y0) f.Fail("rect must run from low to high");
  it.fontSize = f.Real(f.Get("size", "0"));
  it.align = f.Get("align", "center");
  if (it.align != "center" && it.align != "left" && it.align != "right")
    f.Fail("align is left, center or right");
  it.glow = f.Real(f.Get("glow", "18"));
  if (it.glow < 0) f.Fail("glow is a distance in pixels, 0 or more");
  it.lit = f.Get("lit", "");
  // lit-at= is required only with lit=; without lit=, lit-at and lit-size stay unread and are
  // reported unknown.
  if (!it.lit.empty()) {
    const auto a = f.Ints(f.Get("lit-at"), ',', 2);
    it.litX = a[0];
    it.litY = a[1];
    if (f.Has("lit-size")) {
      const auto s = f.Ints(f.Get("lit-size"), 'x', 2);
      it.litW = s[0];
      it.litH = s[1];
    } else {
      // As much room on the right and below as the highlight's position leaves left and above.
      it.litW = it.rect.Width() + 2 * (it.rect.x0 - it.litX);
      it.litH = it.rect.Height() + 2 * (it.rect.y0 - it.litY);
    }
    if (it.litW <= 0 || it.litH <= 0) f.Fail("the lit picture would be empty");
  }
  if (it.host.empty() && it.lit.empty()) f.Fail("an item needs host= or lit=");
  return it;
}

}  // namespace

// Linear search returning the first picture of that name, or null.
const PictureSpec* Recipe::Find(const std::string& name) const {
  for (const auto& p : pictures)
    if (p.name == name) return &p;
  return nullptr;
}

// Centred example: a 400x200 picture with lift 10 gets x = 200 and y = 190. Otherwise atX and atY
// are used as given, which is how lit pictures reach their litX and litY.
void PlacePicture(const PictureSpec& spec, int width, int height, double& x, double& y) {
  if (spec.centred) {
    x = (kSurfaceW - width) / 2.0;
    y = (kSurfaceH - height) / 2.0 - spec.lift;
  } else {
    x = spec.atX;
    y = spec.atY;
  }
}

Recipe LoadRecipe(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw RecipeError("cannot read the recipe " + path);
  Recipe r;
  bool havePlaceholder = false;
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    const auto first = line.find_first_not_of(" \t");
    // Blank lines and lines whose first non-blank character is '#' are skipped, but lineNo still
    // counts them.
    if (first == std::string::npos || line[first] == '#') continue;
    auto tokens = Tokenize(line, lineNo);
    Fields f = Split(tokens, lineNo);
    if (f.directive == "drink") {
      Drink d;
      d.code = f.Int(f.Get("code"));
      // The code must equal the number of drinks read so far, so codes run 0, 1, 2, ... and each
      // code is its index into drinks.
      if (d.code != static_cast<int>(r.drinks.size()))
        f.Fail("drinks are listed in order 0, 1, 2, 3");
      ReadDrink(f, d);
      r.drinks.push_back(d);
    } else if (f.directive == "placeholder") {
      ReadDrink(f, r.placeholder);
      havePlaceholder = true;
    } else if (f.directive == "picture") {
      PictureSpec p = ReadPicture(f);
      // A per-drink picture becomes four copies with the first "%d" replaced by 0..3 and drink
      // set, so "player%d" gives player0 to player3.
      if (f.Flag("per-drink")) {
        if (r.drinks.size() != 4 || !havePlaceholder)
          f.Fail("per-drink pictures come after the four drinks and the placeholder");
        for (int c = 0; c < 4; ++c) {
          PictureSpec v = p;
          v.name.replace(v.name.find("%d"), 2, std::to_string(c));
          v.drink = c;
          r.pictures.push_back(v);
        }
      } else {
        r.pictures.push_back(p);
      }
    } else if (f.directive == "item") {
      r.items.push_back(ReadItem(f));
    } else if (f.directive == "icon") {
      // A later icon line overwrites an earlier one.
      r.icon.svg = f.Get("svg");
      r.icon.element = f.Get("element", "");
      r.icon.drink = f.Int(f.Get("drink", "-1"));
      r.icon.size = f.Int(f.Get("size", "64"));
    } else {
      f.Fail("unknown directive '" + f.directive + "'");
    }
    // Runs after the directive's reader, so every field it consumed is already marked.
    f.CheckAllUsed();
  }

  // Hosts get their items; every lit look becomes a picture of its own.
  for (size_t i = 0; i < r.items.size(); ++i) {
    const Item& it = r.items[i];
    // host=A,B draws the same plain look into several pictures (two screens' Back buttons).
    std::stringstream hosts(it.host);
    std::string host;
    // host is split at commas; an empty host gives no pass. Every picture of that name gets the
    // item's index, and a lit picture added for an earlier item can serve as a host too, since it
    // is already in pictures.
    while (std::getline(hosts, host, ',')) {
      bool found = false;
      for (auto& p : r.pictures) {
        if (p.name == host) {
          p.items.push_back(i);
          found = true;
        }
      }
      if (!found)
        throw RecipeError("line " + std::to_string(it.line) + ": no picture named \"" + host +
                          "\"");
    }
    // The lit picture has no svg, so it renders as a blank litW x litH canvas at litX, litY, and
    // litItem points back at the item.
    if (!it.lit.empty()) {
      PictureSpec lit;
      lit.line = it.line;
      lit.name = it.lit;
      lit.width = it.litW;
      lit.height = it.litH;
      lit.atX = it.litX;
      lit.atY = it.litY;
      lit.litItem = static_cast<int>(i);
      r.pictures.push_back(lit);
    }
  }
  // Runs after the lit pictures are added, so a lit name that clashes with a recipe picture is
  // caught too; the error gives the line of the second one.
  std::set<std::string> names;
  for (const auto& p : r.pictures)
    if (!names.insert(p.name).second)
      throw RecipeError("line " + std::to_string(p.line) + ": the picture \"" + p.name +
                        "\" is defined twice");
  if (r.icon.svg.empty()) throw RecipeError("the recipe has no icon line");
  return r;
}

}  // namespace artpack
