// The image list: the named pictures of the picture archive "Data/Graphic.dxg".
//
// The archive is a zip file holding "manifest.tsv" and one PNG sheet per picture. Each manifest
// line is: name, file, frame width, frame height, transparent colour (#RRGGBB or "-"), separated
// by tabs; lines starting with '#' are comments. A sheet holds its frames in a grid, left to right
// and top to bottom; a frame size of 0 means the whole sheet is one frame. Pixels of the
// transparent colour, and pixels with alpha below 128, are not drawn and do not collide.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/zip_reader.h"

namespace frothwick {

// What the picture archive may hold, whatever it declares: the game's own archive is far below.
inline constexpr ZipLimits kPictureArchiveLimits{256u << 20, 32u << 20, 256u << 20};
inline constexpr uint32_t kMostPictureSide = 8192;
inline constexpr uint64_t kMostPicturePixels = 16u << 20;  // one sheet: 64 MB of pixels
inline constexpr uint64_t kMostArchivePixels = 64u << 20;  // all sheets together
inline constexpr int kMostFrames = 4096;                   // frames of one sheet
inline constexpr size_t kMostPictures = 4096;

struct Picture {
  std::string name;
  int frameWidth = 0;
  int frameHeight = 0;
  int frameCount = 0;
  int columns = 1;
  int sheetWidth = 0;
  int sheetHeight = 0;
  uint32_t transparent = 0xFFFFFFFFu;  // 0xRRGGBB, or all ones for none
  // Sheet pixels, 0xAARRGGBB, straight alpha; transparent-colour pixels have alpha 0.
  std::vector<uint32_t> pixels;
  // One opacity mask per frame, frameWidth * frameHeight bytes (1 = opaque).
  std::vector<std::vector<uint8_t>> masks;
  uint64_t id = 0;      // unique per loaded picture, for texture caches
  bool opaque = false;  // no transparent pixel at all: drawn without blending

  bool Opaque(int frame, int x, int y) const {
    if (frame < 0 || frame >= frameCount || x < 0 || y < 0 || x >= frameWidth || y >= frameHeight)
      return false;
    return masks[static_cast<size_t>(frame)][static_cast<size_t>(y * frameWidth + x)] != 0;
  }
  // Top-left corner of a frame within the sheet.
  int FrameLeft(int frame) const { return (frame % columns) * frameWidth; }
  int FrameTop(int frame) const { return (frame / columns) * frameHeight; }
};

// Decodes a PNG (from memory) into straight-alpha ARGB pixels. Throws PlatformError.
void DecodePng(const std::vector<uint8_t>& png, int& width, int& height,
               std::vector<uint32_t>& pixels);

class ImageList {
 public:
  // Replaces the pictures by those of the archive. Throws PlatformError with a clear message when
  // the archive is missing, damaged, or names a sheet it does not hold.
  void LoadFromFile(const std::string& path);
  // Adds one picture built in memory (tests, tools).
  const Picture& Add(std::string name, int sheetWidth, int sheetHeight, std::vector<uint32_t> argb,
                     int frameWidth, int frameHeight, uint32_t transparent = 0xFFFFFFFFu);
  // The picture of that name; a name the list lacks is an error naming the picture.
  const Picture& Lookup(const std::string& name) const;
  bool Contains(const std::string& name) const { return pictures_.count(name) != 0; }
  std::vector<std::string> Names() const;
  size_t Count() const { return pictures_.size(); }

 private:
  std::map<std::string, std::unique_ptr<Picture>> pictures_;
};

}  // namespace frothwick
