/*
 * Turns each picture of the recipe into PNG bytes, and the recipe's icon into PNG bytes or an SVG
 * document. Render builds the SVG text, either a source file with drink colours and substitutions
 * swapped in or a blank canvas, and inserts the SVG of the picture's items shifted from screen to
 * picture coordinates. It then checks the text against the single shipped face and draws the
 * result with librsvg onto a cairo image surface, frame by frame for sheets. EncodePng writes that
 * surface as PNG itself. UseOnlyFace must run first: it fills the character set CheckGlyphs reads
 * and leaves fontconfig knowing only that face.
 */
#include "render.h"

#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <librsvg/rsvg.h>

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "read_file.h"
#include "styles.h"

namespace artpack {

namespace {

// Character set of the face loaded by UseOnlyFace; it stays null until then.
FcCharSet* g_faceChars = nullptr;

// These deleters let unique_ptr release librsvg handles and cairo surfaces and contexts on every
// path, including thrown RecipeErrors.
struct HandleDeleter {
  void operator()(RsvgHandle* h) const { g_object_unref(h); }
};
using Handle = std::unique_ptr<RsvgHandle, HandleDeleter>;

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

struct ContextDeleter {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

// Replaces every occurrence of `from`, ignoring the case of letters (colours may be written
// #FF00FF or #ff00ff).
std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to) {
  // An empty `from` would match at every position, so the text is returned unchanged.
  if (from.empty()) return text;
  // Matching runs on lower-cased copies while output is copied from the original, so unmatched
  // text keeps its case; tolower keeps the length, so positions agree. Example: ("#FF00FF;",
  // "#ff00ff", "#b") gives "#b;".
  std::string lower = text;
  std::string lfrom = from;
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (auto& c : lfrom) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string out;
  size_t pos = 0;
  for (;;) {
    const size_t hit = lower.find(lfrom, pos);
    if (hit == std::string::npos) break;
    out.append(text, pos, hit - pos);
    out += to;
    pos = hit + from.size();
  }
  out.append(text, pos, std::string::npos);
  return out;
}

Handle Load(const std::string& svg, const std::string& what) {
  GError* err = nullptr;
  // Parsed from memory because the text has usually been edited after reading.
  RsvgHandle* h =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &err);
  if (h == nullptr) {
    std::string why = err != nullptr ? err->message : "unknown error";
    if (err != nullptr) g_error_free(err);
    throw RecipeError(what + ": not a readable SVG: " + why);
  }
  // Fixes the resolution used to turn physical units into pixels at 96 per inch.
  rsvg_handle_set_dpi(h, 96.0);
  return Handle(h);
}

void IntrinsicSize(RsvgHandle* h, const std::string& what, int& w, int& hgt) {
  double dw = 0, dh = 0;
  // Fails when the SVG's width and height cannot be given in pixels.
  if (!rsvg_handle_get_intrinsic_size_in_pixels(h, &dw, &dh))
    throw RecipeError(what + ": the SVG needs width and height in pixels");
  w = static_cast<int>(std::lround(dw));
  hgt = static_cast<int>(std::lround(dh));
  // width="180" passes and width="180.5" fails; the tolerance only absorbs floating-point noise.
  if (std::fabs(dw - w) > 1e-6 || std::fabs(dh - hgt) > 1e-6 || w <= 0 || hgt <= 0)
    throw RecipeError(what + ": the SVG's width and height must be whole pixels");
}

// Every character of every <text> must exist in the face: the renderer would draw a box otherwise.
void CheckGlyphs(const std::string& svg, const std::string& what) {
  size_t pos = 0;
  // Within each span from "<text" to the next "</text>", only characters outside tags are checked,
  // so nested tags and attributes are skipped. Printable ASCII other than '&' and ';' must be in
  // the face, and bytes outside 0x20..0x7e are not checked. A span without a closing tag ends the
  // scan.
  while ((pos = svg.find("<text", pos)) != std::string::npos) {
    const size_t end = svg.find("</text>", pos);
    if (end == std::string::npos) break;
    bool inTag = false;
    for (size_t i = pos; i < end; ++i) {
      const unsigned char c = static_cast<unsigned char>(svg[i]);
      if (c == '<') inTag = true;
      if (!inTag && c >= 0x20 && c < 0x7f && c != '&' && c != ';' &&
          !FcCharSetHasChar(g_faceChars, c))
        throw RecipeError(what + ": the face has no glyph for '" + std::string(1, char(c)) + "'");
      if (c == '>') inTag = false;
    }
    pos = end;
  }
  // Every font-family, as a style property or an attribute, must name kFace or "Distress"; the
  // family name runs to the next ';' or '"'.
  for (const char* other : {"font-family:", "font-family=\""}) {
    size_t p = 0;
    while ((p = svg.find(other, p)) != std::string::npos) {
      p += std::string(other).size();
      std::string fam = svg.substr(p, svg.find_first_of(";\"", p) - p);
      if (fam.find(kFace) == std::string::npos && fam.find("Distress") == std::string::npos)
        throw RecipeError(what + ": text in face '" + fam + "'; only " + kFace + " is shipped");
    }
  }
}

}  // namespace

void UseOnlyFace(const std::string& fontFile) {
  // A configuration made by FcConfigCreate starts empty, so once it is current the given file is
  // the only face fontconfig can return.
  FcConfig* config = FcConfigCreate();
  if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(fontFile.c_str())))
    throw RecipeError("cannot load the face " + fontFile);
  if (!FcConfigSetCurrent(config)) throw RecipeError("cannot make fontconfig use " + fontFile);
  FcPattern* want = FcPatternCreate();
  FcPatternAddString(want, FC_FAMILY, reinterpret_cast<const FcChar8*>(kFace));
  FcConfigSubstitute(config, want, FcMatchPattern);
  FcDefaultSubstitute(want);
  FcResult res;
  FcPattern* got = FcFontMatch(config, want, &res);
  bool exact = false;
  FcChar8* fam = nullptr;
  // Matching returns the sole face whatever its name, so only this family comparison proves the
  // file really is kFace.
  for (int i = 0; got != nullptr && FcPatternGetString(got, FC_FAMILY, i, &fam) == FcResultMatch;
       ++i)
    exact = exact || FcStrCmpIgnoreCase(fam, reinterpret_cast<const FcChar8*>(kFace)) == 0;
  FcCharSet* cs = nullptr;
  if (got != nullptr && FcPatternGetCharSet(got, FC_CHARSET, 0, &cs) == FcResultMatch)
    g_faceChars = FcCharSetCopy(cs);
  if (got != nullptr) FcPatternDestroy(got);
  FcPatternDestroy(want);
  if (!exact || g_faceChars == nullptr)
    throw RecipeError(fontFile + " is not the face \"" + std::string(kFace) + "\"");
}

std::vector<uint8_t> EncodePng(void* cairoSurface) {
  // Written here rather than by cairo, which drops the alpha channel of opaque pictures: every
  // sheet of the archive is 8-bit RGBA with straight alpha.
  auto* surface = static_cast<cairo_surface_t*>(cairoSurface);
  cairo_surface_flush(surface);
  const int w = cairo_image_surface_get_width(surface);
  const int h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  // Four bytes per pixel; raw gets one filter byte and then the filtered row for every line, which
  // is the data PNG compresses.
  const size_t rowBytes = static_cast<size_t>(w) * 4;
  std::vector<uint8_t> raw;
  raw.reserve((rowBytes + 1) * static_cast<size_t>(h));
  // prev starts as zeros, which PNG filters assume above the first row; after each row the swap
  // makes prev the row just finished.
  std::vector<uint8_t> prev(rowBytes, 0), cur(rowBytes), best, trial(rowBytes);
  for (int y = 0; y < h; ++y) {
    // cairo rows may be padded, hence the stride; each pixel is a native-endian uint32 with alpha
    // in its top byte.
    const auto* px = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      const uint32_t p = px[x];
      const uint32_t a = p >> 24;
      uint32_t r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
      // Undoes premultiplication with rounding: a = 128 and a stored r of 64 give (16320 + 64) /
      // 128 = 128. Fully transparent pixels stay all zero and opaque ones are unchanged.
      if (a != 0 && a != 255) {  // cairo's pixels are premultiplied
        r = std::min(255u, (r * 255 + a / 2) / a);
        g = std::min(255u, (g * 255 + a / 2) / a);
        b = std::min(255u, (b * 255 + a / 2) / a);
      }
      auto* o = &cur[static_cast<size_t>(x) * 4];
      o[0] = static_cast<uint8_t>(r);
      o[1] = static_cast<uint8_t>(g);
      o[2] = static_cast<uint8_t>(b);
      o[3] = static_cast<uint8_t>(a);
    }
    // Each row takes the PNG filter with the smallest sum of absolute differences.
    long bestScore = -1;
    uint8_t bestType = 0;
    for (uint8_t type = 0; type <= 4; ++type) {
      long score = 0;
      for (size_t i = 0; i < rowBytes; ++i) {
        // left and upLeft are the same channel one pixel earlier, taken as zero at the start of
        // the row.
        const int left = i >= 4 ? cur[i - 4] : 0;
        const int up = prev[i];
        const int upLeft = i >= 4 ? prev[i - 4] : 0;
        int pred = 0;
        switch (type) {
          case 1:
            pred = left;
            break;
          case 2:
            pred = up;
            break;
          case 3:
            // Integer halving rounds down, as PNG's Average filter does.
            pred = (left + up) / 2;
            break;
          case 4: {
            const int pa = std::abs(up - upLeft), pb = std::abs(left - upLeft),
                      pc = std::abs(left + up - 2 * upLeft);
            // Ties go to left, then up, then upLeft, as the Paeth predictor requires.
            pred = (pa <= pb && pa <= pc) ? left : (pb <= pc ? up : upLeft);
            break;
          }
          default:
            break;
        }
        // The subtraction wraps modulo 256, as PNG filters are defined.
        trial[i] = static_cast<uint8_t>(cur[i] - pred);
        score += std::abs(static_cast<int8_t>(trial[i]));
      }
      if (bestScore < 0 || score < bestScore) {
        bestScore = score;
        bestType = type;
        best = trial;
      }
    }
    raw.push_back(bestType);
    raw.insert(raw.end(), best.begin(), best.end());
    std::swap(prev, cur);
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  // compress2 writes a zlib stream, the format an IDAT chunk holds, at the highest compression
  // level.
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
    throw RecipeError("PNG compression failed");
  packed.resize(packedSize);

  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  auto put32 = [](std::vector<uint8_t>& v, uint32_t x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(x >> s));
  };
  // A chunk is its body length, the four-letter type, the body, then a CRC over type and body.
  auto chunk = [&](const char* type, const std::vector<uint8_t>& body) {
    put32(out, static_cast<uint32_t>(body.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    put32(out, static_cast<uint32_t>(
                   crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
  };
  std::vector<uint8_t> ihdr;
  put32(ihdr, static_cast<uint32_t>(w));
  put32(ihdr, static_cast<uint32_t>(h));
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, deflate, adaptive filters, no interlace
  chunk("IHDR", ihdr);
  chunk("IDAT", packed);
  chunk("IEND", {});
  return out;
}

std::string Renderer::Source(const std::string& file, int drink,
                             const std::map<std::string, std::string>& subst) const {
  // Placeholder colours are replaced by the drink's colours. The cue is swapped only where a quote
  // follows it, so with cues cue0 and cue2, href="#cue0" becomes href="#cue2" while longer names
  // starting with cue0 are left alone.
  std::string svg = frothwick::tools::ReadWholeFile(dir_ + "/" + file);
  if (drink >= 0) {
    const Drink& p = recipe_.placeholder;
    const Drink& d = recipe_.drinks.at(static_cast<size_t>(drink));
    svg = ReplaceAll(svg, p.base, d.base);
    svg = ReplaceAll(svg, p.shade, d.shade);
    svg = ReplaceAll(svg, p.light, d.light);
    svg = ReplaceAll(svg, "#" + p.cue + "\"", "#" + d.cue + "\"");
  }
  // Substitutions run after the drink colours, in the map's key order.
  for (const auto& [from, to] : subst) svg = ReplaceAll(svg, from, to);
  return svg;
}

RenderedPicture Renderer::Render(const PictureSpec& spec) const {
  const std::string what =
      "picture \"" + spec.name + "\" (recipe line " + std::to_string(spec.line) + ")";
  RenderedPicture out;
  out.name = spec.name;
  out.transparent = spec.transparent;

  std::string svg;
  if (!spec.svg.empty()) {
    // This first parse is only to read the size; the text is parsed again once items are inserted.
    svg = Source(spec.svg, spec.drink, spec.subst);
    Handle probe = Load(svg, what);
    IntrinsicSize(probe.get(), what, out.width, out.height);
    // A recipe size= is only checked when given, and must match the SVG exactly.
    if (spec.width > 0 && (spec.width != out.width || spec.height != out.height))
      throw RecipeError(what + ": the SVG is " + std::to_string(out.width) + "x" +
                        std::to_string(out.height) + ", the recipe says " +
                        std::to_string(spec.width) + "x" + std::to_string(spec.height));
  } else {
    out.width = spec.width;
    out.height = spec.height;
    svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(out.width) +
          "\" height=\"" + std::to_string(out.height) + "\" viewBox=\"0 0 " +
          std::to_string(out.width) + " " + std::to_string(out.height) + "\">\n</svg>\n";
  }

  // Items are laid out in screen coordinates; shift them into the picture.
  std::string items;
  // Plain looks of hosted items come first, then the lit look of a highlight picture, drawn into
  // its lit box in screen coordinates.
  for (size_t idx : spec.items) items += ItemSvg(recipe_.items[idx], false, Rect{});
  if (spec.litItem >= 0) {
    const Item& it = recipe_.items[static_cast<size_t>(spec.litItem)];
    const Rect box{it.litX, it.litY, it.litX + it.litW - 1, it.litY + it.litH - 1};
    items += ItemSvg(it, true, box);
  }
  if (!items.empty()) {
    if (spec.frameW > 0) throw RecipeError(what + ": items go on single pictures only");
    double x = 0, y = 0;
    // Shifting by minus the picture's position maps screen to picture coordinates: an item at
    // screen x 195 in a picture placed at x 95 lands at 100. A centred picture's position comes
    // from its actual size.
    PlacePicture(spec, out.width, out.height, x, y);
    std::ostringstream g;
    g << "<g id=\"artpack-items\" transform=\"translate(" << -x << "," << -y << ")\">\n"
      << items << "</g>\n";
    // Inserted before the last </svg>, so items are drawn above the source's own content.
    const size_t close = svg.rfind("</svg>");
    if (close == std::string::npos) throw RecipeError(what + ": no </svg>");
    svg.insert(close, g.str());
  }
  // Runs after insertion, so the items' text is checked as well.
  CheckGlyphs(svg, what);

  Handle h = Load(svg, what);
  Surface surf(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, out.width, out.height));
  Context context(cairo_create(surf.get()));
  cairo_t* cr = context.get();
  const RsvgRectangle viewport{0, 0, static_cast<double>(out.width),
                               static_cast<double>(out.height)};
  GError* err = nullptr;
  bool ok = true;
  if (spec.frameW > 0) {
    out.frameW = spec.frameW;
    out.frameH = spec.frameH;
    out.frames = spec.frames;
    const int cols = out.width / spec.frameW;
    const int rows = out.height / spec.frameH;
    // Example: a 900x380 sheet with 180x190 frames is 5 columns by 2 rows and must declare
    // frames=10.
    if (out.width % spec.frameW != 0 || out.height % spec.frameH != 0 || cols * rows != spec.frames)
      throw RecipeError(what + ": a " + std::to_string(out.width) + "x" +
                        std::to_string(out.height) + " sheet is not a full grid of " +
                        std::to_string(spec.frames) + " frames of " + std::to_string(spec.frameW) +
                        "x" + std::to_string(spec.frameH));
    // Each frame is the layer "frameN", drawn clipped to its own cell.
    for (int f = 0; f < spec.frames && ok; ++f) {
      const std::string id = "#frame" + std::to_string(f);
      if (!rsvg_handle_has_sub(h.get(), id.c_str()))
        throw RecipeError(what + ": the sheet has no layer " + id.substr(1));
      cairo_save(cr);
      // Frame f sits at column f % cols and row f / cols. Each layer is drawn with the whole-sheet
      // viewport and only clipped to its cell, so its drawing must already lie there.
      cairo_rectangle(cr, (f % cols) * spec.frameW, (f / cols) * spec.frameH, spec.frameW,
                      spec.frameH);
      cairo_clip(cr);
      ok = rsvg_handle_render_layer(h.get(), cr, id.c_str(), &viewport, &err);
      cairo_restore(cr);
    }
  } else {
    cairo_rectangle(cr, 0, 0, out.width, out.height);
    cairo_clip(cr);
    ok = rsvg_handle_render_document(h.get(), cr, &viewport, &err);
  }
  // The context is destroyed before the error check and before encoding, so drawing is finished on
  // the surface.
  context.reset();
  if (!ok) {
    std::string why = err != nullptr ? err->message : "unknown error";
    if (err != nullptr) g_error_free(err);
    throw RecipeError(what + ": rendering failed: " + why);
  }
  cairo_surface_flush(surf.get());
  out.png = EncodePng(surf.get());
  return out;
}

void Renderer::DrawIcon(void* cairoContext, int size) const {
  auto* cr = static_cast<cairo_t*>(cairoContext);
  const IconSpec& ic = recipe_.icon;
  // The icon uses the drink's colours when drink is 0 or more, and no substitutions; it is drawn
  // into a size x size viewport at the origin.
  const std::string svg = Source(ic.svg, ic.drink, {});
  Handle h = Load(svg, "icon");
  const RsvgRectangle viewport{0, 0, static_cast<double>(size), static_cast<double>(size)};
  GError* err = nullptr;
  bool ok = false;
  if (ic.element.empty()) {
    ok = rsvg_handle_render_document(h.get(), cr, &viewport, &err);
  } else {
    const std::string id = "#" + ic.element;
    if (!rsvg_handle_has_sub(h.get(), id.c_str()))
      throw RecipeError("icon: " + ic.svg + " has no element " + ic.element);
    ok = rsvg_handle_render_element(h.get(), cr, id.c_str(), &viewport, &err);
  }
  if (!ok) {
    std::string why = err != nullptr ? err->message : "unknown error";
    if (err != nullptr) g_error_free(err);
    throw RecipeError("icon: rendering failed: " + why);
  }
}

std::vector<uint8_t> Renderer::RenderIcon() const {
  return RenderIcon(recipe_.icon.size);
}

std::vector<uint8_t> Renderer::RenderIcon(int size) const {
  // Keeps the surface within 1 to 4096 pixels a side.
  if (size < 1 || size > 4096) throw RecipeError("icon: bad size " + std::to_string(size));
  Surface surf(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size));
  Context cr(cairo_create(surf.get()));
  DrawIcon(cr.get(), size);
  cr.reset();
  cairo_surface_flush(surf.get());
  return EncodePng(surf.get());
}

std::string Renderer::RenderIconSvg(int size) const {
  std::string out;
  // A lambda without captures converts to cairo's write function; it appends every chunk cairo
  // writes to the string passed as closure.
  const auto append = [](void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
  };
  {
    Surface surf(cairo_svg_surface_create_for_stream(append, &out, size, size));
    // Makes the SVG's width and height come out in pixels.
    cairo_svg_surface_set_document_unit(surf.get(), CAIRO_SVG_UNIT_PX);
    Context cr(cairo_create(surf.get()));
    DrawIcon(cr.get(), size);
    cr.reset();
    // Finishing writes the rest of the document to the stream, and it happens inside this scope,
    // so out is complete before it is returned; the status check reports a failed write.
    cairo_surface_finish(surf.get());
    if (cairo_surface_status(surf.get()) != CAIRO_STATUS_SUCCESS)
      throw RecipeError("icon: the scalable icon could not be written");
  }
  return out;
}

}  // namespace artpack
