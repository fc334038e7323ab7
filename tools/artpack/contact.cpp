/*
 * Reads a picture archive back and draws it with cairo, either as a review page of every frame or
 * as an 800x600 still of chosen pictures. LoadEntries opens the zip, parses manifest.tsv and
 * decodes each listed PNG into a cairo surface through ReadBytes, deriving frame size, sheet
 * columns and frame count. MakeContactSheet lays the entries out on shelves and paints them;
 * MakeScene paints placements in the order given. Both end with FinishPage, which frees the
 * context and every sheet surface and writes the page, so the surfaces in each Entry stay alive
 * until then.
 */
#include "contact.h"

#include <cairo.h>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "render.h"
#include "styles.h"

namespace artpack {

namespace {

// Sizes in pixels: kLabelH is the band above a block's frames that holds its label, kCheck the
// side of one checkerboard square.
constexpr int kPageWidth = 1800;
constexpr int kGap = 6;
constexpr int kLabelH = 22;
constexpr int kCheck = 8;

// The stat gives the size for the buffer; the file is closed before the length check, so a short
// read throws without leaking the handle.
std::vector<uint8_t> ReadEntry(zip_t* za, const std::string& name) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat(za, name.c_str(), 0, &st) != 0) throw RecipeError("the archive lacks " + name);
  std::vector<uint8_t> data(static_cast<size_t>(st.size));
  zip_file_t* f = zip_fopen(za, name.c_str(), 0);
  if (f == nullptr) throw RecipeError("cannot open " + name);
  const zip_int64_t got = zip_fread(f, data.data(), data.size());
  zip_fclose(f);
  if (got != static_cast<zip_int64_t>(data.size())) throw RecipeError("cannot read " + name);
  return data;
}

struct Reader {
  const std::vector<uint8_t>* data;
  size_t pos = 0;
};

// cairo's PNG stream callback: serves the next length bytes of the vector and reports a read error
// rather than running past its end.
cairo_status_t ReadBytes(void* closure, unsigned char* out, unsigned int length) {
  auto* r = static_cast<Reader*>(closure);
  if (r->pos + length > r->data->size()) return CAIRO_STATUS_READ_ERROR;
  std::copy(r->data->begin() + static_cast<std::ptrdiff_t>(r->pos),
            r->data->begin() + static_cast<std::ptrdiff_t>(r->pos + length), out);
  r->pos += length;
  return CAIRO_STATUS_SUCCESS;
}

// fw and fh are one frame's size and cols the frames per sheet row; scale applies only on the
// contact sheet, and the layout fields are set by MakeContactSheet.
struct Entry {
  std::string name;
  cairo_surface_t* sheet = nullptr;
  int fw = 0, fh = 0, frames = 1, cols = 1;
  double scale = 1;
  // Layout of the block.
  int perRow = 1, blockW = 0, blockH = 0, x = 0, y = 0;
};

void Checkerboard(cairo_t* cr, double x, double y, double w, double h) {
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  cairo_set_source_rgb(cr, 0.80, 0.80, 0.80);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0.62, 0.62, 0.62);
  // Rows alternate their starting column, e.g. row 0 fills squares 0, 2, 4 and row 1 fills 1, 3,
  // 5; the clip trims squares that overrun the box, and the whole path is filled once.
  for (int j = 0; j * kCheck < h; ++j)
    for (int i = (j % 2); i * kCheck < w; i += 2)
      cairo_rectangle(cr, x + i * kCheck, y + j * kCheck, kCheck, kCheck);
  cairo_fill(cr);
  cairo_restore(cr);
}

std::vector<Entry> LoadEntries(const std::string& archivePath) {
  int err = 0;
  zip_t* za = zip_open(archivePath.c_str(), ZIP_RDONLY, &err);
  if (za == nullptr) throw RecipeError("cannot open " + archivePath);
  std::vector<Entry> entries;
  try {
    const auto m = ReadEntry(za, "manifest.tsv");
    std::istringstream in(std::string(m.begin(), m.end()));
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::vector<std::string> f;
      std::stringstream ls(line);
      std::string cell;
      while (std::getline(ls, cell, '\t')) f.push_back(cell);
      // Each manifest line must split into exactly five tab-separated cells.
      if (f.size() != 5) throw RecipeError("damaged manifest line: " + line);
      const auto png = ReadEntry(za, f[1]);
      Reader r{&png};
      Entry e;
      e.name = f[0];
      e.sheet = cairo_image_surface_create_from_png_stream(ReadBytes, &r);
      if (cairo_surface_status(e.sheet) != CAIRO_STATUS_SUCCESS)
        throw RecipeError("unreadable PNG " + f[1]);
      const int sw = cairo_image_surface_get_width(e.sheet);
      const int sh = cairo_image_surface_get_height(e.sheet);
      // A frame size of 0 or less means the whole sheet is one frame; e.g. a 64x32 sheet with
      // 16x16 frames gives cols 4 and frames 4 * 2 = 8.
      e.fw = std::stoi(f[2]) > 0 ? std::stoi(f[2]) : sw;
      e.fh = std::stoi(f[3]) > 0 ? std::stoi(f[3]) : sh;
      e.cols = sw / e.fw;
      e.frames = e.cols * (sh / e.fh);
      e.scale = e.fw >= 500 ? 0.5 : 1.0;
      entries.push_back(e);
    }
  } catch (...) {
    zip_discard(za);
    throw;
  }
  zip_discard(za);
  return entries;
}

// Writes the page as a PNG and frees it with the pictures' sheets.
void FinishPage(cairo_t* cr, cairo_surface_t* page, std::vector<Entry>& entries,
                const std::string& outPath) {
  cairo_destroy(cr);
  for (auto& e : entries) cairo_surface_destroy(e.sheet);
  const cairo_status_t st = cairo_surface_write_to_png(page, outPath.c_str());
  cairo_surface_destroy(page);
  if (st != CAIRO_STATUS_SUCCESS) throw RecipeError("cannot write " + outPath);
}

}  // namespace

void MakeContactSheet(const std::string& archivePath, const std::string& outPath) {
  std::vector<Entry> entries = LoadEntries(archivePath);
  // Shelf layout: blocks left to right, each a label above its frames.
  int x = kGap, y = kGap, shelfH = 0;
  for (auto& e : entries) {
    const int cw = static_cast<int>(std::ceil(e.fw * e.scale));
    const int ch = static_cast<int>(std::ceil(e.fh * e.scale));
    // Frames per row fit the page between margins, capped at the frame count and at least 1; e.g.
    // cw 100 gives (1800 - 12) / 106 = 16.
    e.perRow = std::max(1, std::min(e.frames, (kPageWidth - 2 * kGap) / (cw + kGap)));
    const int rows = (e.frames + e.perRow - 1) / e.perRow;
    e.blockW = std::max(e.perRow * (cw + kGap) - kGap, 230);
    e.blockH = kLabelH + rows * (ch + kGap) - kGap;
    // A block that would pass the right margin starts a new shelf below the tallest block of the
    // current one.
    if (x + e.blockW > kPageWidth - kGap) {
      x = kGap;
      y += shelfH + 2 * kGap;
      shelfH = 0;
    }
    e.x = x;
    e.y = y;
    x += e.blockW + 3 * kGap;
    shelfH = std::max(shelfH, e.blockH);
  }
  const int pageH = y + shelfH + kGap;

  cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kPageWidth, pageH);
  cairo_t* cr = cairo_create(page);
  cairo_set_source_rgb(cr, 0.16, 0.12, 0.10);
  cairo_paint(cr);
  cairo_select_font_face(cr, kFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 14);
  for (const auto& e : entries) {
    std::ostringstream label;
    label << '"' << e.name << "\" " << e.fw << "x" << e.fh;
    if (e.frames > 1) label << " x" << e.frames;
    if (e.scale != 1.0) label << " (shown at 1/2)";
    cairo_set_source_rgb(cr, 1.0, 1.0, 0.0);
    // The label's baseline sits 15 pixels into the label band.
    cairo_move_to(cr, e.x, e.y + 15);
    cairo_show_text(cr, label.str().c_str());
    const double cw = e.fw * e.scale, ch = e.fh * e.scale;
    for (int f = 0; f < e.frames; ++f) {
      const double fx = e.x + (f % e.perRow) * (cw + kGap);
      const double fy = e.y + kLabelH + (f / e.perRow) * (ch + kGap);
      Checkerboard(cr, fx, fy, cw, ch);
      cairo_save(cr);
      cairo_rectangle(cr, fx, fy, cw, ch);
      cairo_clip(cr);
      // Translating then scaling puts the sheet in frame space; the source offset picks frame f at
      // column f % cols, row f / cols (e.g. cols 4, f 5 gives offset -fw, -fh), and the clip keeps
      // only that frame.
      cairo_translate(cr, fx, fy);
      cairo_scale(cr, e.scale, e.scale);
      cairo_set_source_surface(cr, e.sheet, -(f % e.cols) * e.fw, -(f / e.cols) * e.fh);
      cairo_paint(cr);
      cairo_restore(cr);
      cairo_set_source_rgb(cr, 0.45, 0.35, 0.25);
      cairo_set_line_width(cr, 1);
      // The half-pixel offset puts the 1-pixel outline exactly on pixel centres, just outside the
      // frame.
      cairo_rectangle(cr, fx - 0.5, fy - 0.5, cw + 1, ch + 1);
      cairo_stroke(cr);
    }
  }
  FinishPage(cr, page, entries, outPath);
}

}  // namespace artpack

namespace artpack {

void MakeScene(const std::string& archivePath, const std::string& outPath,
               const std::vector<std::string>& placements) {
  std::vector<Entry> entries = LoadEntries(archivePath);
  cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 800, 600);
  cairo_t* cr = cairo_create(page);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  for (const auto& p : placements) {
    // NAME@X,Y or NAME@X,Y#FRAME
    const auto at = p.rfind('@');
    if (at == std::string::npos) throw RecipeError("placement NAME@X,Y[#FRAME]: " + p);
    const std::string name = p.substr(0, at);
    double x = 0, y = 0;
    int frame = 0;
    // Without "#FRAME" sscanf returns 2 and frame stays 0.
    if (std::sscanf(p.c_str() + at + 1, "%lf,%lf#%d", &x, &y, &frame) < 2)
      throw RecipeError("placement NAME@X,Y[#FRAME]: " + p);
    const Entry* e = nullptr;
    // If names repeat, the last matching entry is used.
    for (const auto& c : entries)
      if (c.name == name) e = &c;
    if (e == nullptr) throw RecipeError("no picture " + name);
    cairo_save(cr);
    // Positions are rounded to whole pixels and pictures are drawn at full size, unlike the
    // contact sheet.
    cairo_rectangle(cr, std::round(x), std::round(y), e->fw, e->fh);
    cairo_clip(cr);
    cairo_set_source_surface(cr, e->sheet, std::round(x) - (frame % e->cols) * e->fw,
                             std::round(y) - (frame / e->cols) * e->fh);
    cairo_paint(cr);
    cairo_restore(cr);
  }
  FinishPage(cr, page, entries, outPath);
}

}  // namespace artpack
