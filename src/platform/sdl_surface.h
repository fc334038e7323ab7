// The drawing surface on SDL2: the 800x600 surface drawn straight into the window's renderer,
// scaled and letterboxed (real game), or an offscreen software surface (scripted driver,
// screenshots, benchmarks).
//
// Drawing costs what the window needs and no more:
//  - pictures are sampled pixel for pixel while the window shows the surface at its own size, and
//    smoothly (linear filtering) only while it is scaled;
//  - a fill that the next picture covers completely with opaque pixels is never done;
//  - in a window, a frame is kept as a list of what it draws and drawn at Flip; a frame that
//    draws exactly what the window already shows is neither drawn nor presented, unless the
//    window's content was lost or changed meanwhile (Invalidate).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/surface.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace frothwick {

// Finds the file of the face "Distress" through fontconfig, or the stand-in shipped in the data
// folder when no such face is installed. Empty when neither exists.
std::string FindDistressFont(const std::string& dataDir, bool* exactFace = nullptr);

class SdlSurface final : public SurfaceBackend {
 public:
  // Window mode: draws into the given window. Offscreen mode (window == nullptr): draws into an
  // 800x600 software surface.
  SdlSurface(SDL_Window* window, std::string fontPath, bool preferSoftware = false);
  ~SdlSurface() override;
  SdlSurface(const SdlSurface&) = delete;
  SdlSurface& operator=(const SdlSurface&) = delete;

  bool Initialize(bool fullScreen, std::string& why) override;
  void Finalize() override;
  bool Ready() override;
  void Fill(uint32_t rgb) override;
  void DrawFrame(const Picture& picture, int frame, int x, int y) override;
  void TextOut(int x, int y, std::string_view text, int pointSize, uint32_t rgb) override;
  void Flip() override;
  bool SavePng(const std::string& path) override;

  bool FullScreen() const { return fullScreen_; }
  const char* RendererName() const;

  // The text cache holds at most this many rendered texts; the least recently drawn goes first.
  // Texts not drawn in the last kKeptFrames frames go as soon as a new one is rendered.
  static constexpr size_t kTextCacheLimit = 400;
  size_t CachedTexts() const { return texts_.size(); }
  // How many texts were rendered with the font (cache misses) since the surface was made.
  uint64_t TextRenders() const { return textRenders_; }
  // The font file texts are drawn with, when it is found after the surface was made.
  void SetFontPath(std::string fontPath);
  // Window mode: makes the renderer if there is none, for ShowPicture. False when none can be made.
  bool PrepareRenderer();
  // Window mode: makes the renderer if there is none and shows a picture over the whole surface
  // (tiled from the top-left corner) at once, before the game has started. The next Initialize
  // in a window keeps that renderer. False when no renderer can be made.
  bool ShowPicture(const Picture& picture);
  // The window's content was exposed, resized, refocused or otherwise changed outside the game:
  // the next frame is drawn and shown even if it equals the last.
  void Invalidate() { shownValid_ = false; }
  // Pictures' textures are dropped only while they hold more than this, and only those not drawn
  // in the last kKeptFrames frames (3 s): what a scene draws stays.
  static constexpr size_t kPictureTextureBudget = 4u << 20;
  static constexpr uint64_t kKeptFrames = 100;
  size_t PictureTextureBytes() const { return pictureBytes_; }
  size_t PictureTextures() const { return pictures_.size(); }
  // How many frames were presented, and how many were skipped as identical (window mode).
  uint64_t FramesPresented() const { return presented_; }
  uint64_t FramesSkipped() const { return skipped_; }
  // Pictures are sampled smoothly: the surface is scaled to the window.
  bool Smooth() const { return smooth_; }

 private:
  struct Command {
    enum class Kind : uint8_t { Fill, Picture, Text };
    Kind kind = Kind::Fill;
    const Picture* picture = nullptr;
    uint64_t id = 0;  // the picture's
    int frame = 0;
    int x = 0;
    int y = 0;
    int size = 0;
    uint32_t rgb = 0;
    std::string text;
    bool operator==(const Command&) const = default;
  };
  void Record(Command command);
  void Run(const Command& command);
  void DoFill(uint32_t rgb);
  void DoDrawFrame(const Picture& picture, int frame, int x, int y);
  void DoTextOut(int x, int y, std::string_view text, int pointSize, uint32_t rgb);
  void ClearIfPending();
  // True when an opaque frame drawn there covers the whole surface.
  static bool Covers(const Picture& picture, int x, int y);
  // Chooses pixel-exact or smooth sampling from the window's size; true when it changed.
  bool UpdateScaling();
  void Present();
  // One line in the frame log: the time, and whether the frame was presented or skipped.
  void LogFrame(bool presented);
  SDL_Texture* TextureOf(const Picture& picture);
  // Drops the pictures' textures least recently drawn, none drawn lately, while they hold more
  // than the budget.
  void TrimPictureTextures();
  TTF_Font* FontOf(int pixelSize);
  SDL_Texture* TextTexture(std::string_view text, int pixelSize, uint32_t rgb);
  void DropTextures();

  SDL_Window* window_;
  std::string fontPath_;
  // The face's file, read once; the fonts read their glyphs from it while they live.
  static constexpr size_t kFontFileLimit = 64u << 20;
  std::string fontBytes_;
  bool fontRead_ = false;
  bool preferSoftware_;
  bool fullScreen_ = false;
  SDL_Surface* offscreen_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  // The pictures' textures by picture id. They stay while they are in use; beyond the budget,
  // those not drawn for a while go (a later drawing decodes the picture again), so that the
  // pictures of scenes left behind do not hold memory for good.
  struct PictureTexture {
    SDL_Texture* texture = nullptr;
    size_t bytes = 0;
    uint64_t lastDrawn = 0;  // flips_ when last drawn
  };
  std::unordered_map<uint64_t, PictureTexture> pictures_;
  size_t pictureBytes_ = 0;
  uint64_t flips_ = 0;  // frames flipped, shown or not
  std::map<int, TTF_Font*> fonts_;
  struct TextEntry {
    SDL_Texture* texture;
    std::list<std::string>::iterator recent;  // its place in recentTexts_
    uint64_t lastDrawn;                       // flips_ when last drawn
  };
  static std::string TextKey(std::string_view text, int pixelSize, uint32_t rgb);
  // Windows point sizes at 96 DPI.
  static int TextPixels(int pointSize) {
    return std::max(1, static_cast<int>(std::lround(pointSize * 96.0 / 72.0)));
  }
  static constexpr uint32_t kShadowRgb = 0x1A0C00;
  // Marks a cached text as drawn in this frame (the most recent); false when it is not cached.
  bool TouchText(const std::string& key);
  std::unordered_map<std::string, TextEntry> texts_;
  std::list<std::string> recentTexts_;  // keys of texts_, most recently drawn first
  uint64_t textRenders_ = 0;
  bool fontWarned_ = false;
  // Frames still to start on a cleared window (after a mode switch or a resize).
  static constexpr int kCleanFrames = 3;
  int cleanFrames_ = 0;
  int outputWidth_ = 0, outputHeight_ = 0;
  bool smooth_ = false;        // textures are sampled with linear filtering
  bool scalingKnown_ = false;  // smooth_ was chosen for this renderer
  bool clearPending_ = false;  // a fill waits for the first drawing that does not cover it
  uint32_t clearRgb_ = 0;
  bool keepRenderer_ = false;   // made by ShowPicture: the next windowed Initialize keeps it
  std::vector<Command> frame_;  // what the frame being built draws (window mode)
  std::vector<Command> shown_;  // what the window shows
  bool shownValid_ = false;
  uint64_t presented_ = 0;
  uint64_t skipped_ = 0;
  // FROTHWICK_PRESENT_LOG names a file that gets one line per frame of the shown window:
  // wall-clock nanoseconds, followed by " skipped" when the frame was identical and not presented.
  // bench/window-compare times start-up (the first line) and frame pacing by it.
  std::FILE* presentLog_ = nullptr;
};

}  // namespace frothwick
