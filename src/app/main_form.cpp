/*
 * Implements the main window's handlers. Start-up sets the default flags and game values, then
 * loads the saved settings. The frame tick counts down the delays, runs the current scene's frame
 * and flips. Input goes to the game or to the menus depending on Scene. InitializeSurface and
 * FinalizeSurface keep surfaceInitialized_ in step and switch the frame timer on or off. Switching
 * full screen rebuilds the surface in the other mode and falls back to a window if full screen is
 * refused.
 */
#include "app/main_form.h"

#include <filesystem>
#include <iostream>

#include "app/scenes.h"
#include "audio/sound.h"
#include "game/game_flow.h"
#include "menus/game_controls.h"
#include "menus/menu_keyboard.h"
#include "menus/menu_mouse.h"
#include "menus/pad_controls.h"
#include "persist/config_file.h"
#include "platform/error.h"
#include "screens/quit_confirmation.h"
#include "screens/text_entry.h"

namespace frothwick {

TMainForm::TMainForm(Services& services)
    : platform(services), DXTimer(services.clock), Timer1(services.clock, 2000, false) {
  platform.window.SetCaption("FROTHWICK ");
}

TMainForm::~TMainForm() {
  SpriteEngine.Clear();
}

std::string TMainForm::DataPath(std::string_view file) const {
  return (std::filesystem::path(platform.dataDir) / file).string();
}

std::string TMainForm::MusicPath(std::string_view file) const {
  return (std::filesystem::path(platform.musicDir) / file).string();
}

void TMainForm::Guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const PlatformError& e) {
    platform.errors.Report(e.what());
  }
}

// ---- start-up ----

void TMainForm::FormCreate() {
  ResizeSeen = false;
  // Seeding from Services.seed means a test that passes a fixed seed gets the same sequence on
  // every run.
  platform.random.Seed(platform.seed);
  SetCursor(Cursor::Hidden);
  ImageList.LoadFromFile(DataPath("Graphic.dxg"));

  Game.GameOver = 0;
  Game.ArrivalRate = 1.0;
  Game.BonusChance = 0.5;
  Game.BonusRequest = 0;
  Game.Paused = 0;
  SplashTitleShown = false;
  AppInactive = false;

  Flags.GamegoEdit = false;
  Flags.GameMainExit = false;
  Flags.GameEnterName = false;
  Flags.GameSendResult = false;
  Flags.GameClearHighScore = false;
  Flags.GameFullScreen = false;
  Flags.GameSound = true;
  Flags.GameMusic = true;

  ResetHighScores(*this);
  std::error_code ec;
  // The defaults above stay in place unless the config file exists. An error from exists (ec set)
  // counts as no file.
  if (std::filesystem::exists(platform.configPath, ec)) LoadConfig(*this);
  Online = LoadOnlineSettings(platform.onlineConfigPath, ProcessEnvironment, std::cerr);
  SwitchScene(1);
}

void TMainForm::Show() {
  if (windowShown_) return;
  windowShown_ = true;
  if (!surfaceInitialized_) {
    std::string why;
    if (!InitializeSurface(why)) throw PlatformError("The display cannot be opened: " + why);
  }
}

// ---- drawing surface ----

bool TMainForm::InitializeSurface(std::string& why) {
  DXDrawInitializing();
  // On refusal nothing is marked initialised and DXDrawInitialize does not run, so the frame timer
  // stays off.
  if (!platform.surface.Initialize(surfaceFullScreen_, why)) return false;
  surfaceInitialized_ = true;
  DXDrawInitialize();
  return true;
}

void TMainForm::FinalizeSurface() {
  if (!surfaceInitialized_) return;
  platform.surface.Finalize();
  surfaceInitialized_ = false;
  DXDrawFinalize();
}

void TMainForm::DXDrawInitializing() {
  if (surfaceFullScreen_) {
    platform.window.SetBordered(false);
  } else {
    platform.window.SetNormal();
    platform.window.SetBordered(true);
  }
}

void TMainForm::DXDrawInitialize() {
  platform.window.SetNormal();
  DXTimer.SetEnabled(true);
  platform.waves.LoadFromFile(DataPath("Music.dxw"));
}

void TMainForm::DXDrawFinalize() {
  DXTimer.SetEnabled(false);
}

bool TMainForm::Drawable() {
  return surfaceInitialized_ && platform.surface.Ready();
}

void TMainForm::TextOut(int x, int y, std::string_view text, int pointSize, uint32_t color) {
  frameTexts_.push_back(DrawnText{std::string(text), x, y, pointSize, color});
  platform.surface.TextOut(x, y, text, pointSize, color);
}

void TMainForm::Flip() {
  platform.surface.Flip();
  // The frame's texts become the last frame's only at the flip. The clear leaves frameTexts_ empty
  // for the next frame after the move.
  lastTexts_ = std::move(frameTexts_);
  frameTexts_.clear();
}

// ---- the frame handler ----

void TMainForm::DXTimerTimer() {
  if (!Drawable()) return;
  platform.input.Update();
  PadPointerFrame(*this);
  for (uint8_t* countdown :
       {&LeftKeyDelay, &RightKeyDelay, &UpKeyDelay, &DownKeyDelay, &CaretBlink})
    if (*countdown != 0) --*countdown;

  // CaretBlink counts down from 30. From 30 to 16 CreateCaret runs while editing. From 15 to 0 the
  // Palka sprites are killed each frame, and reaching 0 sets the count back to 30.
  if (Flags.GamegoEdit && CaretBlink > 15) CreateCaret(*this);
  if (CaretBlink <= 15) {
    if (CaretBlink == 0) CaretBlink = 30;
    SpriteEngine.KillAll<Palka>();
  }

  // A resize only sets ResizeSeen. The next frame deals with it and treats a maximised window as a
  // switch to full screen.
  if (ResizeSeen) {
    ResizeSeen = false;
    if (platform.window.Maximised()) GameFullScreenClick();
  }

  RunSceneFrame(*this);
  Flip();
  MusicKeepAlive(*this);
}

void TMainForm::StandardSceneFrame() {
  SpriteEngine.Move(16);
  SpriteEngine.Sweep();
  SpriteEngine.Draw(platform.surface);
}

void TMainForm::Timer1Timer() {
  // Timer1 is switched off before the scene's handler runs, so it fires once unless that handler
  // enables it again.
  Timer1.SetEnabled(false);
  RunSceneTimer(*this);
}

// ---- input and window events ----

void TMainForm::FormKeyDown(uint16_t key, ShiftState shift) {
  if (Scene == 3) {
    GameKeyDown(*this, key, shift);
    MenuKeyClosingStep(*this, key, shift);
  } else {
    MenuKeyDown(*this, key, shift);
  }
}

void TMainForm::DXDrawMouseMove(int x, int y) {
  MenuMouseMove(*this, x, y);
}

void TMainForm::DXDrawMouseDown(MouseButton button, int x, int y) {
  MenuMouseDown(*this, button, x, y);
}

void TMainForm::FormClose() {
  if (Flags.GameMainExit) return;
  if (Scene == 3) {
    // Over the name entry the game is already over: nothing to ask (as Esc).
    if (Flags.GameEnterName) return;
    // A pause ends as P ends it, so the timed phase it held back runs again after "No".
    if (Game.Paused != 0) TogglePause(*this);
  }
  Game.Paused = 0;
  GameMainExitClick(*this);
}

void TMainForm::FormResize() {
  ResizeSeen = true;
}

void TMainForm::DXTimerActivate() {
  AppInactive = false;
  platform.window.SetCaption("FROTHWICK");
}

void TMainForm::DXTimerDeactivate() {
  // AppInactive and the [Pause] caption mark a window that has lost focus, until focus returns.
  AppInactive = true;
  platform.window.SetCaption("FROTHWICK [Pause]");
}

// ---- flags ----

void TMainForm::GameSoundClick() {
  Flags.GameSound = !Flags.GameSound;
}

void TMainForm::GameMusicClick() {
  Flags.GameMusic = !Flags.GameMusic;
}

void TMainForm::GameFullScreenClick() {
  Flags.GameFullScreen = !Flags.GameFullScreen;
  Flags.GamegoEdit = false;
  // The requested mode is kept here because the fallback below may clear Flags.GameFullScreen.
  const bool toFullScreen = Flags.GameFullScreen;
  FinalizeSurface();
  if (toFullScreen) {
    // The placement is saved only when leaving the window, so a repeated full-screen request does
    // not overwrite it with the full-screen placement.
    if (!surfaceFullScreen_) savedPlacement_ = platform.window.SavePlacement();
    surfaceFullScreen_ = true;
  } else {
    if (surfaceFullScreen_) platform.window.LoadPlacement(savedPlacement_);
    surfaceFullScreen_ = false;
  }
  std::string why;
  if (!InitializeSurface(why)) {
    if (toFullScreen) {
      // The platform refused full screen: go back to the window instead of leaving the game
      // without a surface, and say why.
      std::cerr << "Full screen is not available (" << why << "); staying in a window.\n";
      // The flag and the mode return to the window together so that they agree. If even the window
      // fails, the error goes to Guarded.
      Flags.GameFullScreen = false;
      surfaceFullScreen_ = false;
      platform.window.LoadPlacement(savedPlacement_);
      std::string again;
      if (!InitializeSurface(again)) throw PlatformError("The display cannot be opened: " + again);
    } else {
      throw PlatformError("The display cannot be opened: " + why);
    }
  }
  if (!toFullScreen) {
    platform.window.SetNormal();
    // Some window managers ignore a new size and place while the window is still full screen.
    platform.window.LoadPlacement(savedPlacement_);
  }
}

}  // namespace frothwick
