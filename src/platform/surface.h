// The drawing surface: an 800x600 back surface that the game fills, draws pictures and text on and
// flips to the screen. The real game renders through an SDL renderer into a window; the scripted
// driver and tests render offscreen with SDL's software renderer, or not at all.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/image_list.h"

namespace frothwick {

constexpr int kSurfaceWidth = 800;
constexpr int kSurfaceHeight = 600;

// Colours are 0xRRGGBB.
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kYellow = 0xFFFF00;

class SurfaceBackend {
 public:
  virtual ~SurfaceBackend() = default;
  // Creates the display device and the surfaces; false (with a reason) when the platform refuses.
  virtual bool Initialize(bool fullScreen, std::string& why) = 0;
  virtual void Finalize() = 0;
  // True while the surfaces exist and are not lost (lost surfaces are restored first).
  virtual bool Ready() = 0;
  virtual void Fill(uint32_t rgb) = 0;
  // Draws one frame of a picture with its top-left corner at (x, y); transparent pixels skipped.
  virtual void DrawFrame(const Picture& picture, int frame, int x, int y) = 0;
  // Draws text with a transparent background in face "Distress"; size in Windows points (96 DPI).
  virtual void TextOut(int x, int y, std::string_view text, int pointSize, uint32_t rgb) = 0;
  virtual void Flip() = 0;
  // Writes what the last frame drew as a PNG; false when nothing can be read back.
  virtual bool SavePng(const std::string& path) = 0;
};

// A backend that draws nothing: unit tests of the game logic.
class NullSurfaceBackend final : public SurfaceBackend {
 public:
  bool Initialize(bool, std::string&) override {
    ready_ = true;
    return true;
  }
  void Finalize() override { ready_ = false; }
  bool Ready() override { return ready_; }
  void Fill(uint32_t) override {}
  void DrawFrame(const Picture&, int, int, int) override {}
  void TextOut(int, int, std::string_view, int, uint32_t) override {}
  void Flip() override {}
  bool SavePng(const std::string&) override { return false; }

 private:
  bool ready_ = false;
};

}  // namespace frothwick
