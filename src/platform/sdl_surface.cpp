#include "platform/sdl_surface.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>

#include "platform/file_read.h"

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
  // Smooth scaling when the window or the screen is larger than 800x600.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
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
  // (both buffers), and keep the whole window clean for the first frames of the new mode.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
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
  for (auto& [id, tex] : pictures_) SDL_DestroyTexture(tex);
  pictures_.clear();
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
}

bool SdlSurface::Ready() {
  return renderer_ != nullptr;
}

void SdlSurface::Fill(uint32_t rgb) {
  if (renderer_ == nullptr) return;
  SDL_SetRenderDrawColor(renderer_, static_cast<Uint8>(rgb >> 16u), static_cast<Uint8>(rgb >> 8u),
                         static_cast<Uint8>(rgb), 255);
  SDL_RenderClear(renderer_);
}

SDL_Texture* SdlSurface::TextureOf(const Picture& picture) {
  auto it = pictures_.find(picture.id);
  if (it != pictures_.end()) return it->second;
  SDL_Texture* tex =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                        picture.sheetWidth, picture.sheetHeight);
  if (tex == nullptr) return nullptr;
  SDL_UpdateTexture(tex, nullptr, picture.pixels.data(), picture.sheetWidth * 4);
  SDL_SetTextureBlendMode(tex, picture.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  pictures_[picture.id] = tex;
  return tex;
}

void SdlSurface::DrawFrame(const Picture& picture, int frame, int x, int y) {
  if (renderer_ == nullptr || frame < 0 || frame >= picture.frameCount) return;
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

SDL_Texture* SdlSurface::TextTexture(std::string_view text, int pixelSize, uint32_t rgb) {
  std::string key = std::to_string(pixelSize) + ':' + std::to_string(rgb) + ':';
  key.append(text);
  auto it = texts_.find(key);
  if (it != texts_.end()) {
    recentTexts_.splice(recentTexts_.begin(), recentTexts_, it->second.recent);
    return it->second.texture;
  }
  TTF_Font* font = FontOf(pixelSize);
  if (font == nullptr) return nullptr;
  // Only the least recently drawn texts make room, so the ones this frame has just fetched (a
  // text and its shadow) stay valid until they are drawn.
  while (texts_.size() >= kTextCacheLimit) {
    auto oldest = texts_.find(recentTexts_.back());
    SDL_DestroyTexture(oldest->second.texture);
    texts_.erase(oldest);
    recentTexts_.pop_back();
  }
  const SDL_Color colour{static_cast<Uint8>(rgb >> 16u), static_cast<Uint8>(rgb >> 8u),
                         static_cast<Uint8>(rgb), 255};
  // Texts are single-byte Latin-1 strings; the font takes UTF-8.
  std::string utf8;
  for (unsigned char c : text) {
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else {
      utf8 += static_cast<char>(0xC0 | (c >> 6u));
      utf8 += static_cast<char>(0x80 | (c & 0x3Fu));
    }
  }
  ++textRenders_;
  SDL_Surface* s = TTF_RenderUTF8_Blended(font, utf8.c_str(), colour);
  if (s == nullptr) return nullptr;
  SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, s);
  SDL_FreeSurface(s);
  if (tex == nullptr) return nullptr;
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  recentTexts_.push_front(key);
  texts_.emplace(std::move(key), TextEntry{tex, recentTexts_.begin()});
  return tex;
}

void SdlSurface::TextOut(int x, int y, std::string_view text, int pointSize, uint32_t rgb) {
  if (renderer_ == nullptr || text.empty()) return;
  // Windows point sizes at 96 DPI.
  const int px = std::max(1, static_cast<int>(std::lround(pointSize * 96.0 / 72.0)));
  // A soft dark shadow one pixel down and right keeps the yellow readable over bright art.
  SDL_Texture* shadow = TextTexture(text, px, 0x1A0C00);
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
  if (renderer_ == nullptr || offscreen_ != nullptr) return;
  SDL_RenderPresent(renderer_);
  if (presentLog_ != nullptr) {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::fprintf(presentLog_, "%lld\n",
                 static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
    std::fflush(presentLog_);
  }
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

bool SdlSurface::SavePng(const std::string& path) {
  // Only the offscreen surface keeps a frame after it is shown; a window's back buffer does not.
  if (offscreen_ == nullptr) return false;
  return IMG_SavePNG(offscreen_, path.c_str()) == 0;
}

}  // namespace frothwick
