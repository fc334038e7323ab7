// The image list: the named pictures of the picture archive "Data/Graphic.dxg".
//
// The archive is a zip file holding "manifest.tsv" and one PNG sheet per picture. Each manifest
// line is: name, file, frame width, frame height, transparent colour (#RRGGBB or "-"), separated
// by tabs; lines starting with '#' are comments. A sheet holds its frames in a grid, left to right
// and top to bottom; a frame size of 0 means the whole sheet is one frame. Pixels of the
// transparent colour, and pixels with alpha below 128, are not drawn and do not collide.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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
  // Sheet pixels, 0xAARRGGBB, straight alpha; transparent-colour pixels have alpha 0. A picture
  // read from an archive holds them only while they are needed: the load keeps them for the
  // pictures asked for first, the drawing surface releases them once it holds the picture
  // (ReleasePixels), and Pixels() decodes them again from the sheet's PNG.
  mutable std::vector<uint32_t> pixels;
  // The sheet as stored in the archive (empty for pictures built in memory).
  std::shared_ptr<const std::vector<uint8_t>> png;
  // One bit per sheet pixel, row by row: set = opaque (alpha 128 or more).
  std::vector<uint64_t> mask;
  uint64_t id = 0;      // unique per loaded picture, for texture caches
  bool opaque = false;  // no transparent pixel at all: drawn without blending

  bool Opaque(int frame, int x, int y) const {
    if (frame < 0 || frame >= frameCount || x < 0 || y < 0 || x >= frameWidth || y >= frameHeight)
      return false;
    const size_t bit = static_cast<size_t>(FrameTop(frame) + y) * static_cast<size_t>(sheetWidth) +
                       static_cast<size_t>(FrameLeft(frame) + x);
    return ((mask[bit / 64] >> (bit % 64)) & 1u) != 0;
  }
  // Top-left corner of a frame within the sheet.
  int FrameLeft(int frame) const { return (frame % columns) * frameWidth; }
  int FrameTop(int frame) const { return (frame / columns) * frameHeight; }
  // The sheet pixels, decoded again if they were released. Throws PlatformError.
  const std::vector<uint32_t>& Pixels() const;
  // Frees the decoded pixels when they can be decoded again.
  void ReleasePixels() const;
};

// Decodes a PNG (from memory) into straight-alpha ARGB pixels. Throws PlatformError.
void DecodePng(const std::vector<uint8_t>& png, int& width, int& height,
               std::vector<uint32_t>& pixels);

// Reading and decoding a picture archive on worker threads, so that start-up can go on meanwhile.
// Every sheet is decoded once here, which checks it and gives its mask; only the pictures named
// first keep their decoded pixels, the others are decoded again when they are first drawn.
//
// The pictures named first are decoded before the others. With holdRest, the others wait until
// GoOn() is called, or until one of them or the whole archive is waited for, so that the threads
// leave the processors to whatever must come first (the window and the first frame).
class PictureLoad {
 public:
  PictureLoad(std::string path, std::vector<std::string> first = {}, bool holdRest = false);
  ~PictureLoad();
  PictureLoad(const PictureLoad&) = delete;
  PictureLoad& operator=(const PictureLoad&) = delete;

  const std::string& Path() const { return path_; }
  // Waits until that picture is ready; nullptr when the archive cannot give it.
  const Picture* WaitFor(const std::string& name);
  // Lets the pictures held back be decoded.
  void GoOn();
  // Waits for the whole archive and hands its pictures over, or throws PlatformError with a clear
  // message when the archive is missing, damaged, or names a sheet it does not hold.
  std::map<std::string, std::unique_ptr<Picture>> Take();

 private:
  struct Job;
  void Run();
  void Work();

  std::string path_;
  std::vector<std::string> first_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Job> jobs_;
  size_t nextJob_ = 0;
  size_t firstJobs_ = 0;   // the jobs of the pictures named first, at the front of jobs_
  bool holding_ = false;   // the other jobs wait
  bool stopping_ = false;  // the load is dropped: no job is started any more
  bool listed_ = false;    // jobs_ is complete (or the archive failed before)
  bool finished_ = false;
  std::exception_ptr error_;
  std::thread thread_;
};

class ImageList {
 public:
  // Replaces the pictures by those of the archive. Throws PlatformError with a clear message when
  // the archive is missing, damaged, or names a sheet it does not hold. When a load of the same
  // archive was handed over with Adopt, its result is taken.
  void LoadFromFile(const std::string& path);
  // Hands over a load begun early; the next LoadFromFile of its archive finishes it.
  void Adopt(std::unique_ptr<PictureLoad> load) { pending_ = std::move(load); }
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
  std::unique_ptr<PictureLoad> pending_;
};

}  // namespace frothwick
