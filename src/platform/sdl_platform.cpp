/*
 * Adapts SDL2 to the game's platform interfaces, turning SDL keys, controller buttons and window
 * events into the game's codes and PlatformEvent values. SdlPlatform owns the SDL window together
 * with an SdlWindow, an SdlDirectionInput and an SdlSurface. OpenWindow must run before the other
 * methods, because they dereference the objects it creates. FinishOpening then adds joysticks and
 * the font. WaitEvent calls SdlWindow::Settle before each wait, then passes the SDL event to
 * Translate, which also invalidates the surface and rescans joysticks as a side effect.
 */
#include "platform/sdl_platform.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <vector>

#include "platform/error.h"
#include "platform/file_read.h"
#include "platform/image_list.h"

namespace frothwick {

// Letters are tried by keycode first, so the keyboard layout's letter wins, then by scancode for
// keys whose keycode is not a Latin letter. Example: SDLK_q gives 'A' + 16 = 'Q'. Digits keep
// their keycode because SDLK_0..SDLK_9 equal '0'..'9'.
uint16_t VirtualKeyOf(int sdlKeycode, int sdlScancode) {
  const auto key = static_cast<SDL_Keycode>(sdlKeycode);
  const auto sc = static_cast<SDL_Scancode>(sdlScancode);
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<uint16_t>('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<uint16_t>(key);
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
    return static_cast<uint16_t>('A' + (sc - SDL_SCANCODE_A));
  // Keypad 1..9 are consecutive scancodes, so KP_5 gives 97 + 4 = 101, and the keypad stays
  // distinct from the main digit row.
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9)
    return static_cast<uint16_t>(97 + (sc - SDL_SCANCODE_KP_1));
  // F1..F12 are consecutive scancodes too: F5 gives 112 + 4 = 116.
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
    return static_cast<uint16_t>(112 + (sc - SDL_SCANCODE_F1));
  // Keypad keys outside those runs are mapped one by one; keypad Enter reads the same as Return.
  switch (sc) {
    case SDL_SCANCODE_KP_0:
      return 96;
    case SDL_SCANCODE_KP_MULTIPLY:
      return 106;
    case SDL_SCANCODE_KP_PLUS:
      return 107;
    case SDL_SCANCODE_KP_MINUS:
      return 109;
    case SDL_SCANCODE_KP_PERIOD:
      return 110;
    case SDL_SCANCODE_KP_DIVIDE:
      return 111;
    case SDL_SCANCODE_KP_ENTER:
      return vk::Return;
    default:
      break;
  }
  // Left and right modifiers collapse into one code each. Any other key returns 0, which Translate
  // drops.
  switch (key) {
    case SDLK_RETURN:
      return vk::Return;
    case SDLK_ESCAPE:
      return vk::Escape;
    case SDLK_BACKSPACE:
      return vk::Back;
    case SDLK_TAB:
      return vk::Tab;
    case SDLK_SPACE:
      return vk::Space;
    case SDLK_LEFT:
      return vk::Left;
    case SDLK_UP:
      return vk::Up;
    case SDLK_RIGHT:
      return vk::Right;
    case SDLK_DOWN:
      return vk::Down;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return vk::Shift;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return vk::Control;
    case SDLK_LALT:
    case SDLK_RALT:
      return vk::Menu;
    default:
      return 0;
  }
}

// Only these eight buttons become events; d-pad buttons are not mapped here because
// SdlDirectionInput polls them as directions.
std::optional<PadButton> PadButtonOf(int sdlButton) {
  switch (sdlButton) {
    case SDL_CONTROLLER_BUTTON_A:
      return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B:
      return PadButton::B;
    case SDL_CONTROLLER_BUTTON_X:
      return PadButton::X;
    case SDL_CONTROLLER_BUTTON_Y:
      return PadButton::Y;
    case SDL_CONTROLLER_BUTTON_START:
      return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_BACK:
      return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return PadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return PadButton::RightShoulder;
    default:
      return std::nullopt;
  }
}

// ---- SdlWindow ----

SdlWindow::SdlWindow(SDL_Window* window) : window_(window) {
  // The cursors are created once and reused by SetCursor; one that fails to create stays null and
  // is skipped there.
  arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  hand_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
  ibeam_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_IBEAM);
}

// Frees only the cursors that were actually created.
SdlWindow::~SdlWindow() {
  for (SDL_Cursor* c : {arrow_, hand_, ibeam_})
    if (c != nullptr) SDL_FreeCursor(c);
}

void SdlWindow::SetCaption(const std::string& caption) {
  caption_ = caption;
  SDL_SetWindowTitle(window_, caption.c_str());
}

void SdlWindow::SetCursor(Cursor cursor) {
  cursor_ = cursor;
  // Hidden only hides the pointer and leaves the SDL cursor as it was; any other value picks a
  // cursor and shows the pointer again.
  if (cursor == Cursor::Hidden) {
    SDL_ShowCursor(SDL_DISABLE);
    return;
  }
  // Any cursor other than Hand or IBeam falls back to the arrow.
  SDL_Cursor* c = cursor == Cursor::Hand ? hand_ : cursor == Cursor::IBeam ? ibeam_ : arrow_;
  if (c != nullptr) SDL_SetCursor(c);
  SDL_ShowCursor(SDL_ENABLE);
}

bool SdlWindow::Maximised() const {
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0;
}

void SdlWindow::SetNormal() {
  const Uint32 flags = SDL_GetWindowFlags(window_);
  // Restores only a maximised or minimised window, so a window that is already normal is left
  // untouched.
  if ((flags & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) != 0) SDL_RestoreWindow(window_);
}

// Always marked valid: it records the current position and size, not the maximised state.
WindowPlacement SdlWindow::SavePlacement() const {
  WindowPlacement p;
  SDL_GetWindowPosition(window_, &p.x, &p.y);
  SDL_GetWindowSize(window_, &p.width, &p.height);
  p.valid = true;
  return p;
}

// An invalid placement is ignored. A valid one is kept for 600 ms, so Settle can put it back if
// the window manager moves the window meanwhile.
void SdlWindow::LoadPlacement(const WindowPlacement& p) {
  if (!p.valid) return;
  SDL_SetWindowSize(window_, p.width, p.height);
  SDL_SetWindowPosition(window_, p.x, p.y);
  pending_ = p;
  pendingUntil_ = SDL_GetTicks() + 600;
}

void SdlWindow::Settle() {
  const Uint32 flags = SDL_GetWindowFlags(window_);
  // Reapplies the wanted border whenever the window is not full screen and its border differs,
  // since a change made during full screen does not take effect.
  if ((flags & SDL_WINDOW_FULLSCREEN) == 0 && ((flags & SDL_WINDOW_BORDERLESS) == 0) != bordered_)
    SDL_SetWindowBordered(window_, bordered_ ? SDL_TRUE : SDL_FALSE);
  // A pendingUntil_ of 0 means no placement is being enforced.
  if (pendingUntil_ == 0) return;
  // SDL_TICKS_PASSED handles wraparound of the 32-bit tick count. Going full screen also ends the
  // enforcement, so the full-screen size is not overwritten.
  if (SDL_TICKS_PASSED(SDL_GetTicks(), pendingUntil_) ||
      (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0) {
    pendingUntil_ = 0;
    return;
  }
  const WindowPlacement now = SavePlacement();
  // Size and position are forced back only when one of them has drifted, so a window that stays
  // put is not touched on every call.
  if (now.x != pending_.x || now.y != pending_.y || now.width != pending_.width ||
      now.height != pending_.height) {
    SDL_SetWindowSize(window_, pending_.width, pending_.height);
    SDL_SetWindowPosition(window_, pending_.x, pending_.y);
  }
}

void SdlWindow::WarpPointer(int x, int y) {
  // Surface to window coordinates: the surface is scaled to fit the window and centred.
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  // A window with no area gives no scale to map through.
  if (w <= 0 || h <= 0) return;
  // Example: a 1600x900 window gives scale min(2, 1.5) = 1.5, left 200 and top 0. Surface point
  // (10, 20) then warps to (200 + 10.5 * 1.5, 20.5 * 1.5), which truncates to (215, 30). The added
  // 0.5 aims at the middle of the surface pixel.
  const double scale =
      std::min(static_cast<double>(w) / kSurfaceWidth, static_cast<double>(h) / kSurfaceHeight);
  const double left = (w - kSurfaceWidth * scale) / 2, top = (h - kSurfaceHeight * scale) / 2;
  SDL_WarpMouseInWindow(window_, static_cast<int>(left + (x + 0.5) * scale),
                        static_cast<int>(top + (y + 0.5) * scale));
}

void SdlWindow::SetBordered(bool bordered) {
  // SDL ignores border changes while the window is full screen; Settle applies it afterwards.
  bordered_ = bordered;
  SDL_SetWindowBordered(window_, bordered ? SDL_TRUE : SDL_FALSE);
}

// ---- SdlDirectionInput ----

SdlDirectionInput::SdlDirectionInput(SDL_Window* window) : window_(window) {
  // FinishOpening calls this again once the joystick subsystem is initialised.
  DevicesChanged();
}

SdlDirectionInput::~SdlDirectionInput() {
  if (controller_ != nullptr) SDL_GameControllerClose(controller_);
  if (joystick_ != nullptr) SDL_JoystickClose(joystick_);
}

// Closes unplugged devices first. If neither is still open, it opens device index 0: as a game
// controller when SDL has a mapping for it, otherwise as a raw joystick. At most one of
// controller_ and joystick_ is open, and a second device plugged in while one is open is ignored.
void SdlDirectionInput::DevicesChanged() {
  if (controller_ != nullptr && SDL_GameControllerGetAttached(controller_) == SDL_FALSE) {
    SDL_GameControllerClose(controller_);
    controller_ = nullptr;
  }
  if (joystick_ != nullptr && SDL_JoystickGetAttached(joystick_) == SDL_FALSE) {
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
  }
  if (controller_ != nullptr || joystick_ != nullptr || SDL_NumJoysticks() < 1) return;
  if (SDL_IsGameController(0) == SDL_TRUE) {
    controller_ = SDL_GameControllerOpen(0);
  } else {
    joystick_ = SDL_JoystickOpen(0);
  }
}

void SdlDirectionInput::Update() {
  // Pumps events so the keyboard snapshot is current. All four flags are cleared, so without focus
  // they all read false.
  SDL_PumpEvents();
  for (bool& s : state_) s = false;
  if (SDL_GetKeyboardFocus() != window_) return;  // the game reads no input while inactive
  const Uint8* k = SDL_GetKeyboardState(nullptr);
  // Indices 0..3 hold up, down, left and right in that order.
  state_[0] = k[SDL_SCANCODE_W] || k[SDL_SCANCODE_UP] || k[SDL_SCANCODE_KP_8];
  state_[1] = k[SDL_SCANCODE_S] || k[SDL_SCANCODE_DOWN] || k[SDL_SCANCODE_KP_2];
  state_[2] = k[SDL_SCANCODE_A] || k[SDL_SCANCODE_LEFT] || k[SDL_SCANCODE_KP_4];
  state_[3] = k[SDL_SCANCODE_D] || k[SDL_SCANCODE_RIGHT] || k[SDL_SCANCODE_KP_6];
  constexpr int kDeadZone = kStickDeadZone;
  // The stick axes are reset, so no stale values remain when no controller is open.
  sticks_ = PadSticks{};
  int ax = 0, ay = 0;
  bool up = false, down = false, left = false, right = false;
  if (controller_ != nullptr) {
    ax = SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTX);
    ay = SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTY);
    up = SDL_GameControllerGetButton(controller_, SDL_CONTROLLER_BUTTON_DPAD_UP) != 0;
    down = SDL_GameControllerGetButton(controller_, SDL_CONTROLLER_BUTTON_DPAD_DOWN) != 0;
    left = SDL_GameControllerGetButton(controller_, SDL_CONTROLLER_BUTTON_DPAD_LEFT) != 0;
    right = SDL_GameControllerGetButton(controller_, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) != 0;
    sticks_.axis[0] = ax;
    sticks_.axis[1] = ay;
    sticks_.axis[2] = SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_RIGHTX);
    sticks_.axis[3] = SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_RIGHTY);
  } else if (joystick_ != nullptr) {
    if (SDL_JoystickNumAxes(joystick_) >= 2) {
      ax = SDL_JoystickGetAxis(joystick_, 0);
      ay = SDL_JoystickGetAxis(joystick_, 1);
    }
    if (SDL_JoystickNumHats(joystick_) >= 1) {
      const Uint8 hat = SDL_JoystickGetHat(joystick_, 0);
      up = (hat & SDL_HAT_UP) != 0;
      down = (hat & SDL_HAT_DOWN) != 0;
      left = (hat & SDL_HAT_LEFT) != 0;
      right = (hat & SDL_HAT_RIGHT) != 0;
    }
  }
  // Keyboard, d-pad and stick are ORed together. A stick must pass the dead zone strictly, and
  // negative Y means up.
  state_[0] = state_[0] || up || ay < -kDeadZone;
  state_[1] = state_[1] || down || ay > kDeadZone;
  state_[2] = state_[2] || left || ax < -kDeadZone;
  state_[3] = state_[3] || right || ax > kDeadZone;
}

// ---- SdlPlatform ----

SdlPlatform::~SdlPlatform() {
  // The members release their SDL renderer, devices and cursors while SDL is still running; the
  // window itself is destroyed next, and SDL_Quit comes last.
  surface_.reset();
  input_.reset();
  window_.reset();
  if (sdlWindow_ != nullptr) SDL_DestroyWindow(sdlWindow_);
  SDL_Quit();
}

namespace {

// The window's icon, when the data folder holds a readable one; none is no harm.
void SetWindowIconFrom(SDL_Window* window, const std::string& path) {
  std::string bytes;
  std::string why;
  // Reads at most 4 MiB, from a regular file only; any failure leaves the default icon.
  if (!ReadRegularFile(path, 4u << 20, bytes, why)) return;
  int w = 0;
  int h = 0;
  std::vector<uint32_t> pixels;
  try {
    // A decoding failure reported as PlatformError is swallowed as well.
    DecodePng(std::vector<uint8_t>(bytes.begin(), bytes.end()), w, h, pixels);
  } catch (const PlatformError&) {
    return;
  }
  // The surface borrows pixels rather than copying them and is freed before pixels goes out of
  // scope. The pitch is w * 4 because each pixel is one uint32_t.
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
  if (s == nullptr) return;
  SDL_SetWindowIcon(window, s);
  SDL_FreeSurface(s);
}

}  // namespace

bool SdlPlatform::Open(const std::string& dataDir, std::string& why) {
  if (!OpenWindow(dataDir, why)) return false;
  FinishOpening();
  return true;
}

bool SdlPlatform::OpenWindow(const std::string& dataDir, std::string& why) {
  dataDir_ = dataDir;
  // Keeps a full-screen window from minimising when it loses focus.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // The game handles SIGINT and SIGTERM itself (quit_signals.h); SDL must not turn them into the
  // window's close request, which only asks.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Joystick hotplug events still arrive while another window has focus; Update itself ignores
  // input without focus.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // Joysticks and game controllers are left out here and initialised later by FinishOpening.
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    why = SDL_GetError();
    return false;
  }
  IMG_Init(IMG_INIT_PNG);
  // Created hidden so nothing appears before a first frame, at the surface's own size.
  sdlWindow_ = SDL_CreateWindow(
      "FROTHWICK ", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kSurfaceWidth, kSurfaceHeight,
      SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (sdlWindow_ == nullptr) {
    why = SDL_GetError();
    return false;
  }
  // The minimum size is half the surface each way.
  SDL_SetWindowMinimumSize(sdlWindow_, kSurfaceWidth / 2, kSurfaceHeight / 2);
  SetWindowIconFrom(sdlWindow_, (std::filesystem::path(dataDir) / "icon.png").string());
  window_ = std::make_unique<SdlWindow>(sdlWindow_);
  input_ = std::make_unique<SdlDirectionInput>(sdlWindow_);
  // The software renderer is forced only when the variable's value starts with '1'. The font path
  // given here is empty, and FinishOpening supplies the real one.
  const char* software = std::getenv("FROTHWICK_SOFTWARE_RENDERER");
  surface_ = std::make_unique<SdlSurface>(sdlWindow_, std::string(),
                                          software != nullptr && software[0] == '1');
  return true;
}

void SdlPlatform::FinishOpening() {
  // A joystick is welcome but never required; one already plugged in is taken at once.
  SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
  // Rescans now that joysticks are visible, so a pad already plugged in is opened.
  if (input_ != nullptr) input_->DevicesChanged();
  // FindDistressFont may return an empty path, in which case FontOf finds no font and texts are
  // not drawn.
  if (surface_ != nullptr) surface_->SetFontPath(FindDistressFont(dataDir_));
}

bool SdlPlatform::PrepareFirstPicture() {
  // False as well when called before OpenWindow.
  return surface_ != nullptr && surface_->PrepareRenderer();
}

void SdlPlatform::ShowWindow() {
  SDL_ShowWindow(sdlWindow_);
  // Raising asks for the keyboard focus that SdlDirectionInput::Update needs.
  SDL_RaiseWindow(sdlWindow_);
}

bool SdlPlatform::ShowFirstPicture(const Picture& picture) {
  // Drawn before the window appears, so that it never shows an empty frame, and once more when it
  // is mapped, as a window's first content may be lost while it is hidden.
  if (!surface_->ShowPicture(picture)) return false;
  ShowWindow();
  return surface_->ShowPicture(picture);
}

bool SdlPlatform::Translate(const void* ev, PlatformEvent& out) {
  const auto& e = *static_cast<const SDL_Event*>(ev);
  // out is reset first, so fields from an earlier event never carry over.
  out = PlatformEvent{};
  switch (e.type) {
    case SDL_WINDOWEVENT:
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      // Whatever happened to the window, its next frame is drawn and shown in full.
      surface_->Invalidate();
      break;
    default:
      break;
  }
  // Returns true only for events the game acts on.
  switch (e.type) {
    case SDL_QUIT:
      out.kind = PlatformEvent::Kind::Close;
      return true;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          out.kind = PlatformEvent::Kind::Close;
          return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          out.kind = PlatformEvent::Kind::FocusGained;
          return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          out.kind = PlatformEvent::Kind::FocusLost;
          return true;
        // Both a size change and maximising are reported as Resized.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          out.kind = PlatformEvent::Kind::Resized;
          return true;
        default:
          return false;
      }
    case SDL_KEYDOWN: {
      out.key = VirtualKeyOf(e.key.keysym.sym, e.key.keysym.scancode);
      // Keys without a code are dropped.
      if (out.key == 0) return false;
      out.kind = PlatformEvent::Kind::KeyDown;
      out.shift.alt = (e.key.keysym.mod & KMOD_ALT) != 0;
      out.shift.ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
      out.shift.shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
      out.repeat = e.key.repeat != 0;
      return true;
    }
    case SDL_MOUSEMOTION:
      out.kind = PlatformEvent::Kind::MouseMove;
      // With a logical size set on the renderer, SDL reports mouse positions in surface units.
      // Positions over the black bars clamp to the edge: x = -5 becomes 0.
      out.x = std::clamp(e.motion.x, 0, kSurfaceWidth - 1);
      out.y = std::clamp(e.motion.y, 0, kSurfaceHeight - 1);
      return true;
    case SDL_MOUSEBUTTONDOWN:
      out.kind = PlatformEvent::Kind::MouseDown;
      out.x = std::clamp(e.button.x, 0, kSurfaceWidth - 1);
      out.y = std::clamp(e.button.y, 0, kSurfaceHeight - 1);
      // Any button other than right or middle counts as left.
      out.button = e.button.button == SDL_BUTTON_RIGHT    ? MouseButton::Right
                   : e.button.button == SDL_BUTTON_MIDDLE ? MouseButton::Middle
                                                          : MouseButton::Left;
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const std::optional<PadButton> b = PadButtonOf(e.cbutton.button);
      // Controller buttons the game does not map are dropped.
      if (!b) return false;
      out.kind = e.type == SDL_CONTROLLERBUTTONDOWN ? PlatformEvent::Kind::PadButtonDown
                                                    : PlatformEvent::Kind::PadButtonUp;
      out.pad = *b;
      return true;
    }
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
      // Hotplug is handled here and never reaches the game.
      input_->DevicesChanged();
      return false;
    default:
      return false;
  }
}

bool SdlPlatform::WaitEvent(int timeoutMs, PlatformEvent& out) {
  // Settle runs before each wait, so a pending placement is rechecked on every call.
  window_->Settle();
  SDL_Event e;
  // A timeout of 0 or less only polls.
  const int got = timeoutMs > 0 ? SDL_WaitEventTimeout(&e, timeoutMs) : SDL_PollEvent(&e);
  if (got == 0) return false;
  if (Translate(&e, out)) return true;
  out = PlatformEvent{};
  return true;  // an event the game does not use: the caller simply looks again
}

void SdlPlatform::ShowError(const std::string& message) {
  std::cerr << "frothwick: " << message << "\n";
  // The box has no parent window, so it works before any window exists.
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Frothwick", message.c_str(), nullptr);
}

std::string SdlPlatform::ExecutableDir() {
  // SDL allocates the path, so it is copied and then released with SDL_free.
  char* base = SDL_GetBasePath();
  if (base == nullptr) return {};
  std::string dir = base;
  SDL_free(base);
  return dir;
}

}  // namespace frothwick
