#include "platform/image_list.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <sstream>

#include "platform/error.h"
#include "platform/zip_reader.h"

namespace frothwick {

namespace {

std::atomic<uint64_t> g_nextPictureId{1};

uint32_t ParseColour(const std::string& s) {
  if (s == "-" || s.empty()) return 0xFFFFFFFFu;
  if (s.size() != 7 || s[0] != '#') throw PlatformError("bad transparent colour \"" + s + "\"");
  return static_cast<uint32_t>(std::stoul(s.substr(1), nullptr, 16));
}

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : line) {
    if (c == '\t') {
      out.push_back(cur);
      cur.clear();
    } else if (c != '\r') {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

}  // namespace

void DecodePng(const std::vector<uint8_t>& png, int& width, int& height,
               std::vector<uint32_t>& pixels) {
  // The header says the size before anything is decoded: the signature, then the IHDR chunk.
  static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (png.size() < 24 || !std::equal(std::begin(kSignature), std::end(kSignature), png.begin()) ||
      std::string(png.begin() + 12, png.begin() + 16) != "IHDR")
    throw PlatformError("not a readable PNG: no PNG header");
  const auto be32 = [&png](size_t at) {
    return static_cast<uint32_t>(png[at]) << 24u | static_cast<uint32_t>(png[at + 1]) << 16u |
           static_cast<uint32_t>(png[at + 2]) << 8u | static_cast<uint32_t>(png[at + 3]);
  };
  const uint32_t declaredWidth = be32(16);
  const uint32_t declaredHeight = be32(20);
  if (declaredWidth > kMostPictureSide || declaredHeight > kMostPictureSide ||
      uint64_t{declaredWidth} * declaredHeight > kMostPicturePixels)
    throw PlatformError("the picture is too large (" + std::to_string(declaredWidth) + "x" +
                        std::to_string(declaredHeight) + ")");
  SDL_RWops* rw = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
  SDL_Surface* loaded = rw != nullptr ? IMG_LoadPNG_RW(rw) : nullptr;
  if (rw != nullptr) SDL_RWclose(rw);
  if (loaded == nullptr) throw PlatformError(std::string("not a readable PNG: ") + IMG_GetError());
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (argb == nullptr) throw PlatformError(std::string("PNG conversion failed: ") + SDL_GetError());
  if (static_cast<uint32_t>(argb->w) != declaredWidth ||
      static_cast<uint32_t>(argb->h) != declaredHeight) {
    SDL_FreeSurface(argb);
    throw PlatformError("not a readable PNG: its size differs from its header");
  }
  width = argb->w;
  height = argb->h;
  pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  SDL_LockSurface(argb);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                        y * argb->pitch);
    std::copy(row, row + width, pixels.begin() + static_cast<std::ptrdiff_t>(y) * width);
  }
  SDL_UnlockSurface(argb);
  SDL_FreeSurface(argb);
}

const Picture& ImageList::Add(std::string name, int sheetWidth, int sheetHeight,
                              std::vector<uint32_t> argb, int frameWidth, int frameHeight,
                              uint32_t transparent) {
  auto p = std::make_unique<Picture>();
  p->name = name;
  p->sheetWidth = sheetWidth;
  p->sheetHeight = sheetHeight;
  p->frameWidth = frameWidth > 0 ? frameWidth : sheetWidth;
  p->frameHeight = frameHeight > 0 ? frameHeight : sheetHeight;
  if (p->frameWidth > sheetWidth || p->frameHeight > sheetHeight || p->frameWidth <= 0 ||
      p->frameHeight <= 0)
    throw PlatformError("The picture \"" + name + "\" has a frame larger than its sheet.");
  p->columns = sheetWidth / p->frameWidth;
  p->frameCount = p->columns * (sheetHeight / p->frameHeight);
  if (p->frameCount > kMostFrames)
    throw PlatformError("The picture \"" + name + "\" has more than " +
                        std::to_string(kMostFrames) + " frames.");
  if (argb.size() != static_cast<size_t>(sheetWidth) * static_cast<size_t>(sheetHeight))
    throw PlatformError("The picture \"" + name + "\" does not hold its sheet's pixels.");
  p->transparent = transparent;
  for (auto& px : argb) {
    if (transparent != 0xFFFFFFFFu && (px & 0xFFFFFFu) == transparent) px = 0;
  }
  p->opaque =
      std::all_of(argb.begin(), argb.end(), [](uint32_t px) { return (px >> 24u) == 0xFFu; });
  p->pixels = std::move(argb);
  p->masks.resize(static_cast<size_t>(p->frameCount));
  for (int f = 0; f < p->frameCount; ++f) {
    auto& m = p->masks[static_cast<size_t>(f)];
    m.resize(static_cast<size_t>(p->frameWidth) * static_cast<size_t>(p->frameHeight));
    const int left = p->FrameLeft(f);
    const int top = p->FrameTop(f);
    for (int y = 0; y < p->frameHeight; ++y)
      for (int x = 0; x < p->frameWidth; ++x)
        m[static_cast<size_t>(y * p->frameWidth + x)] =
            (p->pixels[static_cast<size_t>((top + y) * sheetWidth + left + x)] >> 24u) >= 128u ? 1
                                                                                               : 0;
  }
  p->id = g_nextPictureId++;
  auto& slot = pictures_[name];
  slot = std::move(p);
  return *slot;
}

void ImageList::LoadFromFile(const std::string& path) {
  ZipReader archive(path, "picture", kPictureArchiveLimits);
  ImageList fresh;
  size_t totalPixels = 0;
  {
    const auto manifest = archive.Read("manifest.tsv");
    std::istringstream in(std::string(manifest.begin(), manifest.end()));
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
      ++lineNo;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#') continue;
      const auto f = SplitTabs(line);
      if (f.size() != 5)
        throw PlatformError("The picture archive \"" + path + "\" has a damaged manifest (line " +
                            std::to_string(lineNo) + ").");
      if (fresh.Count() >= kMostPictures)
        throw PlatformError("The picture archive \"" + path + "\" holds more than " +
                            std::to_string(kMostPictures) + " pictures.");
      int w = 0;
      int h = 0;
      std::vector<uint32_t> px;
      try {
        DecodePng(archive.Read(f[1]), w, h, px);
        totalPixels += px.size();
        if (totalPixels > kMostArchivePixels)
          throw PlatformError("the pictures hold more than " + std::to_string(kMostArchivePixels) +
                              " pixels in all");
        fresh.Add(f[0], w, h, std::move(px), std::stoi(f[2]), std::stoi(f[3]), ParseColour(f[4]));
      } catch (const std::logic_error&) {
        throw PlatformError("The picture archive \"" + path + "\" has a damaged manifest (line " +
                            std::to_string(lineNo) + ").");
      } catch (const PlatformError& e) {
        throw PlatformError("The picture archive \"" + path + "\" is damaged: picture \"" + f[0] +
                            "\": " + e.what());
      }
    }
  }
  pictures_ = std::move(fresh.pictures_);
}

const Picture& ImageList::Lookup(const std::string& name) const {
  auto it = pictures_.find(name);
  if (it == pictures_.end())
    throw PlatformError("The picture \"" + name + "\" is not in the picture archive.");
  return *it->second;
}

std::vector<std::string> ImageList::Names() const {
  std::vector<std::string> out;
  out.reserve(pictures_.size());
  for (const auto& [name, pic] : pictures_) out.push_back(name);
  return out;
}

}  // namespace frothwick
