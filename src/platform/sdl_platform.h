// The real desktop platform on SDL2: the main window, its events turned into the game's terms
// (Windows virtual-key codes, surface coordinates), the direction states from keyboard and
// joystick 0, and the error message box.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/input.h"
#include "platform/sdl_surface.h"
#include "platform/window.h"

struct SDL_Window;
struct SDL_Cursor;
struct _SDL_Joystick;
struct _SDL_GameController;

namespace frothwick {

struct PlatformEvent {
  enum class Kind {
    None,
    Close,
    KeyDown,
    MouseMove,
    MouseDown,
    FocusGained,
    FocusLost,
    Resized,
    PadButtonDown,
    PadButtonUp,
  };
  Kind kind = Kind::None;
  uint16_t key = 0;
  ShiftState shift;
  bool repeat = false;
  int x = 0;
  int y = 0;
  MouseButton button = MouseButton::Left;
  PadButton pad = PadButton::A;
};

// Windows virtual-key code of an SDL key (0 when the key has none the game knows).
uint16_t VirtualKeyOf(int sdlKeycode, int sdlScancode);
// The game's name of an SDL game-controller button (none for the buttons it does not use).
std::optional<PadButton> PadButtonOf(int sdlButton);

class SdlWindow final : public Window {
 public:
  explicit SdlWindow(SDL_Window* window);
  ~SdlWindow() override;
  void SetCaption(const std::string& caption) override;
  std::string Caption() const override { return caption_; }
  void SetCursor(Cursor cursor) override;
  Cursor CurrentCursor() const override { return cursor_; }
  bool Maximised() const override;
  void SetNormal() override;
  WindowPlacement SavePlacement() const override;
  void LoadPlacement(const WindowPlacement& placement) override;
  void SetBordered(bool bordered) override;
  void WarpPointer(int x, int y) override;
  // Window managers apply the end of full screen a little later and may put back a place of their
  // own: for a short while after a placement is restored, it is applied again until it holds.
  void Settle();

 private:
  SDL_Window* window_;
  bool bordered_ = true;
  WindowPlacement pending_;
  uint32_t pendingUntil_ = 0;
  std::string caption_;
  Cursor cursor_ = Cursor::Arrow;
  SDL_Cursor* arrow_ = nullptr;
  SDL_Cursor* hand_ = nullptr;
  SDL_Cursor* ibeam_ = nullptr;
};

// The four direction states: W/Up/keypad 8, S/Down/keypad 2, A/Left/keypad 4, D/Right/keypad 6,
// and joystick 0 (stick with a dead zone of 5 %, d-pad or hat). Read only while the game window has
// the keyboard focus.
class SdlDirectionInput final : public DirectionInput {
 public:
  SdlDirectionInput(SDL_Window* window);
  ~SdlDirectionInput() override;
  void Update() override;
  bool State(Direction d) const override { return state_[static_cast<int>(d)]; }
  PadSticks Sticks() const override { return sticks_; }
  // Opens or closes joystick 0 when devices come and go.
  void DevicesChanged();

 private:
  SDL_Window* window_;
  _SDL_GameController* controller_ = nullptr;
  _SDL_Joystick* joystick_ = nullptr;
  bool state_[4] = {false, false, false, false};
  PadSticks sticks_;
};

class SdlPlatform {
 public:
  SdlPlatform() = default;
  ~SdlPlatform();
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  // Starts SDL and creates the (hidden) 800x600 window and its surface: OpenWindow and then
  // FinishOpening.
  bool Open(const std::string& dataDir, std::string& why);
  // What the first frame needs: SDL's video, the hidden window and its surface (which has no
  // font yet).
  bool OpenWindow(const std::string& dataDir, std::string& why);
  // What can wait until the first frame is shown: game pads and the font.
  void FinishOpening();
  void ShowWindow();
  // Makes the renderer the first picture will be shown with (it takes a while: meanwhile the
  // picture can be made ready). False when none can be made.
  bool PrepareFirstPicture();
  // Shows the window at once with a picture over the whole surface, before the game is ready to
  // draw its first frame. False when that is not possible (the game then starts as usual).
  bool ShowFirstPicture(const Picture& picture);
  Window& MainWindow() { return *window_; }
  DirectionInput& Input() { return *input_; }
  SurfaceBackend& Surface() { return *surface_; }
  // The window that owns the game's message boxes (null before Open).
  SDL_Window* NativeWindow() const { return sdlWindow_; }

  // Waits up to timeoutMs for the next event (0: only looks). False when none came.
  bool WaitEvent(int timeoutMs, PlatformEvent& out);

  // Shows an error to the player (and on standard error).
  static void ShowError(const std::string& message);
  // The folder of the executable, with a trailing separator; empty when unknown.
  static std::string ExecutableDir();

 private:
  bool Translate(const void* sdlEvent, PlatformEvent& out);

  std::string dataDir_;
  SDL_Window* sdlWindow_ = nullptr;
  std::unique_ptr<SdlWindow> window_;
  std::unique_ptr<SdlDirectionInput> input_;
  std::unique_ptr<SdlSurface> surface_;
};

}  // namespace frothwick
