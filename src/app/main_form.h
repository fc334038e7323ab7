// The main window: it owns every component (image list, sprite engine, timers, drawing surface,
// sound), every piece of game state, and the handlers that the platform calls: start-up, the frame
// tick, Timer1, keys, the mouse, activation, resize and close.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/audio_state.h"
#include "game/game_state.h"
#include "online/online_settings.h"
#include "persist/high_scores.h"
#include "platform/audio_device.h"
#include "platform/clock.h"
#include "platform/http_client.h"
#include "platform/image_list.h"
#include "platform/input.h"
#include "platform/random.h"
#include "platform/shell.h"
#include "platform/sprite_engine.h"
#include "platform/surface.h"
#include "platform/timers.h"
#include "platform/window.h"

namespace frothwick {

// Reports a platform error to the player (a message box in the real game).
class ErrorReporter {
 public:
  virtual ~ErrorReporter() = default;
  virtual void Report(const std::string& message) = 0;
};

// Everything the game needs from outside, passed in by the real program or the scripted driver.
struct Services {
  Clock& clock;
  RandomSource& random;
  SurfaceBackend& surface;
  Window& window;
  DirectionInput& input;
  WaveList& waves;
  MusicLibrary& music;
  ErrorReporter& errors;
  std::string dataDir = "Data";    // holds Graphic.dxg and Music.dxw
  std::string musicDir = "Music";  // holds 1.xm, 2.xm, 3.xm
  std::string configPath = "Config.cfg";
  std::string onlineConfigPath = "Online.cfg";  // the score server and home page (optional)
  // The score server's HTTP client and the desktop's browser and message boxes; without them the
  // server counts as unreachable and no page opens.
  HttpClient* http = nullptr;
  Shell* shell = nullptr;
  // Seeds the generator at start-up; the real program passes the clock, tests a fixed value.
  uint64_t seed = 0;
};

// The window's named on/off flags.
struct FlagSet {
  bool GameFullScreen = false;
  bool GameSound = true;
  bool GameMusic = true;
  bool GameMainExit = false;
  bool GameEnterName = false;
  bool GameSendResult = false;
  bool GamegoEdit = false;
  bool GameClearHighScore = false;
};

// A hidden single-line edit field used as a text holder.
struct TEdit {
  std::string Text;
};

// One text drawn on the surface during a frame.
struct DrawnText {
  std::string text;
  int x = 0;
  int y = 0;
  int size = 0;
  uint32_t color = 0;
};

class TMainForm {
 public:
  explicit TMainForm(Services& services);
  ~TMainForm();
  TMainForm(const TMainForm&) = delete;
  TMainForm& operator=(const TMainForm&) = delete;

  Services& platform;

  // ---- components ----
  frothwick::ImageList ImageList;
  frothwick::SpriteEngine SpriteEngine;
  FrameTimer DXTimer;
  WindowTimer Timer1;
  FlagSet Flags;
  TEdit Edit1;  // country
  TEdit Edit2;  // player name

  // ---- fields ----
  uint8_t Scene = 0;
  int32_t Level = 0;
  int32_t Score = 0;
  int32_t Lives = 0;
  int32_t Served = 0;
  std::string Country;
  std::string PlayerName;

  // ---- frame-loop state ----
  uint8_t LeftKeyDelay = 0;
  uint8_t RightKeyDelay = 0;
  uint8_t UpKeyDelay = 0;
  uint8_t DownKeyDelay = 0;
  uint8_t CaretBlink = 0;
  bool AppInactive = false;
  bool ResizeSeen = false;

  // ---- pointer and text entry ----
  int32_t MouseX = 0;  // the pointer position of the last mouse move
  int32_t MouseY = 0;
  bool HoverSoundArmed = false;  // the pointer was last outside every entry of its screen
  double EditTextWidth = 0;      // pixel width of the text being typed

  // ---- scene manager ----
  bool BackFromGame = false;
  bool SplashTitleShown = false;
  int32_t HelpPage = 1;  // the page the help screen shows

  // ---- persistence ----
  HighScoreTable HighScores = DefaultHighScores();
  OnlineSettings Online;  // read at start from Online.cfg and the environment

  // ---- sound and music ----
  AudioState Audio;

  // ---- game ----
  GameState Game;

  // ---- program entry and start-up ----
  // FormCreate, then the first showing of the window (the drawing surface initialises itself).
  void FormCreate();
  void Show();
  // True once the player confirmed quitting: the message loop ends.
  bool Terminated() const { return terminated_; }
  void Terminate() { terminated_ = true; }

  // ---- handlers the platform calls ----
  void DXTimerTimer();
  void Timer1Timer();
  void FormKeyDown(uint16_t key, ShiftState shift);
  void DXDrawMouseMove(int x, int y);
  void DXDrawMouseDown(MouseButton button, int x, int y);
  void FormClose();
  void FormResize();
  void DXTimerActivate();
  void DXTimerDeactivate();

  // ---- drawing surface ----
  void DXDrawInitializing();
  void DXDrawInitialize();
  void DXDrawFinalize();
  bool SurfaceInitialized() const { return surfaceInitialized_; }
  bool Drawable();
  // Creates or releases the display device, raising the three events above. Initialize reports
  // false when the platform refuses the mode.
  bool InitializeSurface(std::string& why);
  void FinalizeSurface();
  bool SurfaceFullScreen() const { return surfaceFullScreen_; }
  void SetSurfaceFullScreen(bool on) { surfaceFullScreen_ = on; }

  // The canvas of the back surface: text with a transparent brush in face "Distress".
  void TextOut(int x, int y, std::string_view text, int pointSize, uint32_t color = kYellow);
  // What the last flipped frame drew.
  const std::vector<DrawnText>& LastFrameTexts() const { return lastTexts_; }
  void Flip();
  void SetCursor(Cursor cursor) { platform.window.SetCursor(cursor); }

  // ---- operations offered to the other subsystems ----
  void SwitchScene(uint8_t scene);
  int32_t Random(int32_t n) { return platform.random.Random(n); }
  // The standard frame of a scene: move, sweep, draw (no fill; a tiled backdrop covers it).
  void StandardSceneFrame();
  // Runs a handler, reporting a platform error to the player instead of letting it escape; the
  // handler stops where it failed, keeps what it had done, and the game goes on with the next
  // event.
  void Guarded(const std::function<void()>& handler);
  // A path under the data folder or the music folder.
  std::string DataPath(std::string_view file) const;
  std::string MusicPath(std::string_view file) const;

  // Flag click handlers.
  void GameFullScreenClick();
  void GameSoundClick();
  void GameMusicClick();

 private:
  bool terminated_ = false;
  bool surfaceInitialized_ = false;
  bool surfaceFullScreen_ = false;
  bool windowShown_ = false;
  WindowPlacement savedPlacement_;
  std::vector<DrawnText> frameTexts_;
  std::vector<DrawnText> lastTexts_;
};

}  // namespace frothwick
