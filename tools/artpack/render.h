// Rendering of the recipe's pictures with librsvg and cairo.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "recipe.h"

namespace artpack {

struct RenderedPicture {
  std::string name;
  std::string file;  // entry name in the archive
  int width = 0, height = 0;
  int frameW = 0, frameH = 0;  // as written to the manifest (0 = whole sheet)
  int frames = 1;
  std::string transparent = "-";
  std::vector<uint8_t> png;  // 8-bit RGBA, straight alpha
};

// Makes the stand-in face the only face fontconfig knows, so that no text can fall back to another
// face; checks that it answers to its family name. Must run before the first SVG is rendered.
void UseOnlyFace(const std::string& fontFile);

class Renderer {
 public:
  Renderer(std::string artDir, const Recipe& recipe) : dir_(std::move(artDir)), recipe_(recipe) {}
  RenderedPicture Render(const PictureSpec& spec) const;
  // The window icon: one element of a source, fitted into a square (PNG bytes), at the recipe's
  // size or at a given one; and the same drawing as a scalable SVG document of that size.
  std::vector<uint8_t> RenderIcon() const;
  std::vector<uint8_t> RenderIcon(int size) const;
  std::string RenderIconSvg(int size) const;

 private:
  std::string Source(const std::string& file, int drink,
                     const std::map<std::string, std::string>& subst) const;
  void DrawIcon(void* cairoContext, int size) const;
  std::string dir_;
  const Recipe& recipe_;
};

// PNG bytes of a cairo ARGB32 surface: 8-bit RGBA, straight alpha.
std::vector<uint8_t> EncodePng(void* cairoSurface);

}  // namespace artpack
