#include "platform/sdl_surface.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>

#include "platform/file_read.h"
#include "platform/latin1.h"

namespace frothwick {

std::string FindDistressFont(const std::string& dataDir, bool* exactFace) {
  if (exactFace != nullptr) *exactFace = false;
  std::string found;
  if (FcInit() != 0) {
    FcPattern* p = FcPatternCreate();
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>("Distress"));
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult r;
    FcPattern* m = FcFontMatch(nullptr, p, &r);
    if (m != nullptr) {
      bool exact = false;
      FcChar8* family = nullptr;
      for (int i = 0; FcPatternGetString(m, FC_FAMILY, i, &family) == FcResultMatch; ++i)
        exact |= FcStrCmpIgnoreCase(family, reinterpret_cast<const FcChar8*>("Distress")) == 0;
      FcChar8* file = nullptr;
      if (exact && FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch) {
        found = reinterpret_cast<const char*>(file);
        if (exactFace != nullptr) *exactFace = true;
      }
      FcPatternDestroy(m);
    }
    FcPatternDestroy(p);
    FcFini();
  }
  if (!found.empty()) return found;
  const auto standin = std::filesystem::path(dataDir) / "fonts" / "Distress-standin.otf";
  std::error_code ec;
  if (std::filesystem::exists(standin, ec)) return standin.string();
  return {};
}

SdlSurface::SdlSurface(SDL_Window* window, std::string fontPath, bool preferSoftware)
    : window_(window), fontPath_(std::move(fontPath)), preferSoftware_(preferSoftware) {
  if (TTF_WasInit() == 0) TTF_Init();
  if (window_ != nullptr)
    if (const char* log = std::getenv("FROTHWICK_PRESENT_LOG"); log != nullptr && log[0] != 0)
      presentLog_ = std::fopen(log, "w");
}

SdlSurface::~SdlSurface() {
  Finalize();
  for (auto& [size, font] : fonts_) TTF_CloseFont(font);
  if (presentLog_ != nullptr) std::fclose(presentLog_);
}

const char* SdlSurface::RendererName() const {
  SDL_RendererInfo info;
  if (renderer_ != nullptr && SDL_GetRendererInfo(renderer_, &info) == 0) return info.name;
  return "none";
}

bool SdlSurface::Initialize(bool fullScreen, std::string& why) {
  if (keepRenderer_ && !fullScreen && window_ != nullptr && renderer_ != nullptr) {
    // The renderer that showed the first picture goes on in the same window.
    keepRenderer_ = false;
    fullScreen_ = false;
    Invalidate();
    return true;
  }
  Finalize();
  fullScreen_ = fullScreen;
  if (window_ == nullptr) {
    offscreen_ = SDL_CreateRGBSurfaceWithFormat(0, kSurfaceWidth, kSurfaceHeight, 32,
                                                SDL_PIXELFORMAT_ARGB8888);
    if (offscreen_ == nullptr) {
      why = SDL_GetError();
      return false;
    }
    renderer_ = SDL_CreateSoftwareRenderer(offscreen_);
    if (renderer_ == nullptr) {
      why = SDL_GetError();
      SDL_FreeSurface(offscreen_);
      offscreen_ = nullptr;
      return false;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_FillRect(offscreen_, nullptr, SDL_MapRGB(offscreen_->format, 0, 0, 0));
    return true;
  }
  if (SDL_SetWindowFullscreen(window_, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    why = SDL_GetError();
    return false;
  }
  if (!preferSoftware_)
    renderer_ = SDL_CreateRenderer(
        window_, -1,
        SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
  if (renderer_ == nullptr)
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  if (renderer_ == nullptr) {
    why = SDL_GetError();
    return false;
  }
  // The 800x600 surface is scaled into the window with black bars where the shapes differ.
  SDL_RenderSetLogicalSize(renderer_, kSurfaceWidth, kSurfaceHeight);
  // A new mode leaves the window's buffers holding whatever was there before: show black at once
  // (both buffers), and keep the whole window clean for the first frames of the new mode. A window
  // not shown yet shows nothing before its first frame.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_HIDDEN) == 0)
    for (int i = 0; i < 2; ++i) {
      SDL_RenderClear(renderer_);
      SDL_RenderPresent(renderer_);
    }
  SDL_RenderClear(renderer_);
  cleanFrames_ = kCleanFrames;
  SDL_GetRendererOutputSize(renderer_, &outputWidth_, &outputHeight_);
  return true;
}

void SdlSurface::DropTextures() {
  for (auto& [id, entry] : pictures_) SDL_DestroyTexture(entry.texture);
  pictures_.clear();
  pictureBytes_ = 0;
  for (auto& [key, entry] : texts_) SDL_DestroyTexture(entry.texture);
  texts_.clear();
  recentTexts_.clear();
}

void SdlSurface::Finalize() {
  DropTextures();
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
  if (offscreen_ != nullptr) SDL_FreeSurface(offscreen_);
  offscreen_ = nullptr;
  keepRenderer_ = false;
  scalingKnown_ = false;
  clearPending_ = false;
  frame_.clear();
  shown_.clear();
  shownValid_ = false;
}

bool SdlSurface::Ready() {
  return renderer_ != nullptr;
}

void SdlSurface::SetFontPath(std::string fontPath) {
  for (auto& [size, font] : fonts_) TTF_CloseFont(font);
  fonts_.clear();
  for (auto& [key, entry] : texts_) SDL_DestroyTexture(entry.texture);
  texts_.clear();
  recentTexts_.clear();
  fontBytes_.clear();
  fontRead_ = false;
  fontWarned_ = false;
  fontPath_ = std::move(fontPath);
}

bool SdlSurface::PrepareRenderer() {
  if (window_ == nullptr) return false;
  if (renderer_ != nullptr) return true;
  std::string why;
  if (!Initialize(false, why)) return false;
  keepRenderer_ = true;
  return true;
}

bool SdlSurface::ShowPicture(const Picture& picture) {
  if (window_ == nullptr || picture.frameWidth <= 0 || picture.frameHeight <= 0) return false;
  if (!PrepareRenderer()) return false;
  for (int y = 0; y < kSurfaceHeight; y += picture.frameHeight)
    for (int x = 0; x < kSurfaceWidth; x += picture.frameWidth) DrawFrame(picture, 0, x, y);
  Invalidate();
  Flip();
  return true;
}

bool SdlSurface::Covers(const Picture& picture, int x, int y) {
  return picture.opaque && x <= 0 && y <= 0 && x + picture.frameWidth >= kSurfaceWidth &&
         y + picture.frameHeight >= kSurfaceHeight;
}

void SdlSurface::Record(Command command) {
  if (offscreen_ != nullptr) {
    Run(command);
    return;
  }
  // What a fill or a covering picture hides need not be kept; a fill stays first so that the
  // bars around a scaled surface are still cleared.
  if (command.kind == Command::Kind::Fill) {
    frame_.clear();
  } else if (command.kind == Command::Kind::Picture &&
             Covers(*command.picture, command.x, command.y)) {
    const bool filled = !frame_.empty() && frame_.front().kind == Command::Kind::Fill;
    frame_.erase(frame_.begin() + (filled ? 1 : 0), frame_.end());
  }
  frame_.push_back(std::move(command));
}

void SdlSurface::Run(const Command& c) {
  switch (c.kind) {
    case Command::Kind::Fill:
      DoFill(c.rgb);
      break;
    case Command::Kind::Picture:
      DoDrawFrame(*c.picture, c.frame, c.x, c.y);
      break;
    case Command::Kind::Text:
      DoTextOut(c.x, c.y, c.text, c.size, c.rgb);
      break;
  }
}

void SdlSurface::Fill(uint32_t rgb) {
  if (renderer_ == nullptr) return;
  Command c;
  c.kind = Command::Kind::Fill;
  c.rgb = rgb;
  Record(std::move(c));
}

void SdlSurface::DoFill(uint32_t rgb) {
  // Done only if something drawn later leaves part of the surface showing.
  clearPending_ = true;
  clearRgb_ = rgb;
}

void SdlSurface::ClearIfPending() {
  if (!clearPending_ || renderer_ == nullptr) return;
  clearPending_ = false;
  SDL_SetRenderDrawColor(renderer_, static_cast<Uint8>(clearRgb_ >> 16u),
                         static_cast<Uint8>(clearRgb_ >> 8u), static_cast<Uint8>(clearRgb_), 255);
  SDL_RenderClear(renderer_);
}

bool SdlSurface::UpdateScaling() {
  int w = kSurfaceWidth;
  int h = kSurfaceHeight;
  if (offscreen_ == nullptr && renderer_ != nullptr) SDL_GetRendererOutputSize(renderer_, &w, &h);
  const bool smooth = w != kSurfaceWidth || h != kSurfaceHeight;
  if (scalingKnown_ && smooth == smooth_) return false;
  scalingKnown_ = true;
  smooth_ = smooth;
  const SDL_ScaleMode mode = smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
  for (auto& [id, entry] : pictures_) SDL_SetTextureScaleMode(entry.texture, mode);
  for (auto& [key, entry] : texts_) SDL_SetTextureScaleMode(entry.texture, mode);
  return true;
}

SDL_Texture* SdlSurface::TextureOf(const Picture& picture) {
  auto it = pictures_.find(picture.id);
  if (it != pictures_.end()) {
    it->second.lastDrawn = flips_;
    return it->second.texture;
  }
  const std::vector<uint32_t>& pixels = picture.Pixels();
  SDL_Texture* tex =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                        picture.sheetWidth, picture.sheetHeight);
  if (tex == nullptr) return nullptr;
  SDL_UpdateTexture(tex, nullptr, pixels.data(), picture.sheetWidth * 4);
  SDL_SetTextureBlendMode(tex, picture.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(tex, smooth_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  const size_t bytes = static_cast<size_t>(picture.sheetWidth) * picture.sheetHeight * 4;
  pictures_[picture.id] = PictureTexture{tex, bytes, flips_};
  pictureBytes_ += bytes;
  // The texture holds the picture now; the decoded copy can go.
  picture.ReleasePixels();
  TrimPictureTextures();
  return tex;
}

void SdlSurface::TrimPictureTextures() {
  if (pictureBytes_ <= kPictureTextureBudget) return;
  std::vector<std::pair<uint64_t, uint64_t>> idle;  // last drawn, picture id
  for (const auto& [id, entry] : pictures_)
    if (flips_ - entry.lastDrawn > kKeptFrames) idle.emplace_back(entry.lastDrawn, id);
  std::sort(idle.begin(), idle.end());
  for (const auto& [lastDrawn, id] : idle) {
    if (pictureBytes_ <= kPictureTextureBudget) break;
    auto it = pictures_.find(id);
    SDL_DestroyTexture(it->second.texture);
    pictureBytes_ -= it->second.bytes;
    pictures_.erase(it);
  }
}

void SdlSurface::DrawFrame(const Picture& picture, int frame, int x, int y) {
  if (renderer_ == nullptr || frame < 0 || frame >= picture.frameCount) return;
  Command c;
  c.kind = Command::Kind::Picture;
  c.picture = &picture;
  c.id = picture.id;
  // A frame the window already shows is not drawn again, but its pictures are in use.
  if (auto it = pictures_.find(picture.id); it != pictures_.end()) it->second.lastDrawn = flips_;
  c.frame = frame;
  c.x = x;
  c.y = y;
  Record(std::move(c));
}

void SdlSurface::DoDrawFrame(const Picture& picture, int frame, int x, int y) {
  if (clearPending_ && !smooth_ && Covers(picture, x, y)) {
    clearPending_ = false;  // every pixel of the surface is drawn anew
  } else {
    ClearIfPending();
  }
  SDL_Texture* tex = TextureOf(picture);
  if (tex == nullptr) return;
  const SDL_Rect src{picture.FrameLeft(frame), picture.FrameTop(frame), picture.frameWidth,
                     picture.frameHeight};
  const SDL_Rect dst{x, y, picture.frameWidth, picture.frameHeight};
  SDL_RenderCopy(renderer_, tex, &src, &dst);
}

TTF_Font* SdlSurface::FontOf(int pixelSize) {
  auto it = fonts_.find(pixelSize);
  if (it != fonts_.end()) return it->second;
  // The face is read once, from a regular file only (a pipe there would block every text).
  if (!fontRead_ && !fontPath_.empty()) {
    fontRead_ = true;
    std::string why;
    if (!ReadRegularFile(fontPath_, kFontFileLimit, fontBytes_, why)) {
      fontBytes_.clear();
      std::cerr << "frothwick: the font is not used (" << why << ")\n";
    }
  }
  SDL_RWops* rw = fontBytes_.empty()
                      ? nullptr
                      : SDL_RWFromConstMem(fontBytes_.data(), static_cast<int>(fontBytes_.size()));
  TTF_Font* font = rw == nullptr ? nullptr : TTF_OpenFontRW(rw, 1, pixelSize);
  if (font == nullptr && !fontWarned_) {
    fontWarned_ = true;
    std::cerr
        << "frothwick: no face \"Distress\" and no stand-in font found; texts are not drawn\n";
  }
  fonts_[pixelSize] = font;
  return font;
}

std::string SdlSurface::TextKey(std::string_view text, int pixelSize, uint32_t rgb) {
  std::string key = std::to_string(pixelSize) + ':' + std::to_string(rgb) + ':';
  key.append(text);
  return key;
}

bool SdlSurface::TouchText(const std::string& key) {
  auto it = texts_.find(key);
  if (it == texts_.end()) return false;
  recentTexts_.splice(recentTexts_.begin(), recentTexts_, it->second.recent);
  it->second.lastDrawn = flips_;
  return true;
}

SDL_Texture* SdlSurface::TextTexture(std::string_view text, int pixelSize, uint32_t rgb) {
  std::string key = TextKey(text, pixelSize, rgb);
  if (TouchText(key)) return texts_.find(key)->second.texture;
  TTF_Font* font = FontOf(pixelSize);
  if (font == nullptr) return nullptr;
  // Only the least recently drawn texts make room: those not drawn lately, and more while the
  // cache is full. The texts of this frame (each fetched at least when it was recorded) stay
  // valid until they are drawn.
  while (!recentTexts_.empty()) {
    auto oldest = texts_.find(recentTexts_.back());
    if (texts_.size() < kTextCacheLimit && flips_ - oldest->second.lastDrawn <= kKeptFrames) break;
    SDL_DestroyTexture(oldest->second.texture);
    texts_.erase(oldest);
    recentTexts_.pop_back();
  }
  const SDL_Color colour{static_cast<Uint8>(rgb >> 16u), static_cast<Uint8>(rgb >> 8u),
                         static_cast<Uint8>(rgb), 255};
  const std::string utf8 = Latin1ToUtf8(text);
  ++textRenders_;
  SDL_Surface* s = TTF_RenderUTF8_Blended(font, utf8.c_str(), colour);
  if (s == nullptr) return nullptr;
  SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, s);
  SDL_FreeSurface(s);
  if (tex == nullptr) return nullptr;
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(tex, smooth_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  recentTexts_.push_front(key);
  texts_.emplace(std::move(key), TextEntry{tex, recentTexts_.begin(), flips_});
  return tex;
}

void SdlSurface::TextOut(int x, int y, std::string_view text, int pointSize, uint32_t rgb) {
  if (renderer_ == nullptr || text.empty()) return;
  // A frame the window already shows is not drawn again, but its texts are in use.
  const int px = TextPixels(pointSize);
  TouchText(TextKey(text, px, kShadowRgb));
  TouchText(TextKey(text, px, rgb));
  Command c;
  c.kind = Command::Kind::Text;
  c.x = x;
  c.y = y;
  c.size = pointSize;
  c.rgb = rgb;
  c.text = text;
  Record(std::move(c));
}

void SdlSurface::DoTextOut(int x, int y, std::string_view text, int pointSize, uint32_t rgb) {
  ClearIfPending();
  const int px = TextPixels(pointSize);
  // A soft dark shadow one pixel down and right keeps the yellow readable over bright art.
  SDL_Texture* shadow = TextTexture(text, px, kShadowRgb);
  SDL_Texture* tex = TextTexture(text, px, rgb);
  if (tex == nullptr) return;
  int w = 0, h = 0;
  SDL_QueryTexture(tex, nullptr, nullptr, &w, &h);
  if (shadow != nullptr) {
    SDL_SetTextureAlphaMod(shadow, 170);
    const SDL_Rect sd{x + 1, y + 1, w, h};
    SDL_RenderCopy(renderer_, shadow, nullptr, &sd);
  }
  const SDL_Rect dst{x, y, w, h};
  SDL_RenderCopy(renderer_, tex, nullptr, &dst);
}

void SdlSurface::Flip() {
  if (renderer_ == nullptr) return;
  ++flips_;
  if (offscreen_ != nullptr) {
    ClearIfPending();
    return;
  }
  // The first frames of a new mode or size are always shown on a cleared window.
  if (UpdateScaling() || cleanFrames_ > 0) Invalidate();
  if (shownValid_ && frame_ == shown_) {
    // The window shows this very picture already.
    frame_.clear();
    ++skipped_;
    LogFrame(false);
    return;
  }
  for (const Command& c : frame_) Run(c);
  ClearIfPending();
  Present();
  shown_.swap(frame_);
  frame_.clear();
  shownValid_ = true;
}

void SdlSurface::Present() {
  SDL_RenderPresent(renderer_);
  ++presented_;
  LogFrame(true);
  // After a mode switch or a new window size the buffers and the bars around the picture hold
  // stale pixels: clear the whole window before each of the next few frames.
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  if (w != outputWidth_ || h != outputHeight_) {
    outputWidth_ = w;
    outputHeight_ = h;
    cleanFrames_ = kCleanFrames;
  }
  if (cleanFrames_ > 0) {
    --cleanFrames_;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
}

void SdlSurface::LogFrame(bool presented) {
  // A frame of a window not shown yet is seen by nobody.
  if (presentLog_ == nullptr || (SDL_GetWindowFlags(window_) & SDL_WINDOW_HIDDEN) != 0) return;
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::fprintf(presentLog_, presented ? "%lld\n" : "%lld skipped\n",
               static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
  std::fflush(presentLog_);
}

bool SdlSurface::SavePng(const std::string& path) {
  // Only the offscreen surface keeps a frame after it is shown; a window's back buffer does not.
  if (offscreen_ == nullptr) return false;
  ClearIfPending();
  return IMG_SavePNG(offscreen_, path.c_str()) == 0;
}

}  // namespace frothwick
