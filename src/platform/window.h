// The main window as the game needs it: caption, mouse pointer shape, window state and placement,
// and the switch between a bordered window and a borderless full-screen window.
#pragma once

#include <string>

namespace frothwick {

enum class Cursor { Arrow, Hand, IBeam, Hidden };

struct WindowPlacement {
  int x = 0;
  int y = 0;
  int width = 800;
  int height = 600;
  bool valid = false;
};

class Window {
 public:
  virtual ~Window() = default;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual std::string Caption() const = 0;
  virtual void SetCursor(Cursor cursor) = 0;
  virtual Cursor CurrentCursor() const = 0;
  virtual bool Maximised() const = 0;
  // Window state normal: leaves a maximised or minimised state.
  virtual void SetNormal() = 0;
  virtual WindowPlacement SavePlacement() const = 0;
  virtual void LoadPlacement(const WindowPlacement& placement) = 0;
  // Border style single (true) or none (false).
  virtual void SetBordered(bool bordered) = 0;
  // Moves the visible mouse pointer to a place of the surface (the controller's menu pointer).
  virtual void WarpPointer(int x, int y) = 0;
};

// A window that exists only in memory: the scripted driver and tests.
class HeadlessWindow final : public Window {
 public:
  void SetCaption(const std::string& caption) override { caption_ = caption; }
  std::string Caption() const override { return caption_; }
  void SetCursor(Cursor cursor) override { cursor_ = cursor; }
  Cursor CurrentCursor() const override { return cursor_; }
  bool Maximised() const override { return maximised_; }
  void SetNormal() override { maximised_ = false; }
  WindowPlacement SavePlacement() const override { return placement_; }
  void LoadPlacement(const WindowPlacement& placement) override {
    if (placement.valid) placement_ = placement;
  }
  void SetBordered(bool bordered) override { bordered_ = bordered; }
  void WarpPointer(int x, int y) override {
    pointerX = x;
    pointerY = y;
  }
  int pointerX = -1, pointerY = -1;  // where the pointer was last moved to
  bool Bordered() const { return bordered_; }
  void SetMaximised(bool m) { maximised_ = m; }

 private:
  std::string caption_;
  Cursor cursor_ = Cursor::Arrow;
  bool maximised_ = false;
  bool bordered_ = true;
  WindowPlacement placement_{100, 100, 800, 600, true};
};

}  // namespace frothwick
