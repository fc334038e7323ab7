/*
 * Scene changes and dispatch work like this: SwitchScene runs the current scene's leave step,
 * stores the new number and runs the new scene's enter step, while RunSceneFrame and RunSceneTimer
 * route each frame and each Timer1 tick to the current scene. Leaving any scene clears every
 * sprite, so each enter step builds its sprites from nothing. The splash scene uses Timer1 twice:
 * the first tick adds the title, and the second moves on to the main menu.
 */
#include "app/scenes.h"

#include "app/main_form.h"
#include "audio/sound.h"
#include "game/game_flow.h"
#include "persist/config_file.h"
#include "screens/game_over.h"
#include "screens/menu_screens.h"
#include "screens/text_entry.h"

namespace frothwick {

TGameName::TGameName(SpriteEngine& engine, TMainForm& form) : TImageSprite(engine) {
  SetImage(form.ImageList.Lookup("GameName"));
  X = 71;
  Y = 162;
  SetZ(800);
}

TBackgroundSprite* MakeBackdrop(TMainForm& form, const char* picture) {
  auto* bg = form.SpriteEngine.Add<TBackgroundSprite>();
  bg->SetCells(1, 1);
  bg->Image = &form.ImageList.Lookup(picture);
  bg->Tiled = true;
  return bg;
}

namespace {

// What leaving the game and the game-over screen both end: the game-over state, the name entry,
// typing and the send tick.
void EndPlayState(TMainForm& form) {
  form.Game.GameOver = 0;
  form.Flags.GameEnterName = false;
  form.Flags.GamegoEdit = false;
  form.Flags.GameSendResult = false;
}

void LeaveScene(TMainForm& form) {
  if (form.Scene == 0) return;  // the window is still being made: there is no scene to leave
  // Every scene frees all of its sprites at once.
  form.SpriteEngine.Clear();
  switch (form.Scene) {
    case 3:
      // Set so that the next main menu restarts song 1 after the game's song. The splash scene
      // clears it again.
      form.BackFromGame = true;
      EndPlayState(form);
      StopEffect(form, "all");
      break;
    case 5:
      form.Flags.GamegoEdit = false;
      // Options, high scores and game over each write the config file when they are left.
      SaveConfig(form);
      break;
    case 6:
      SaveConfig(form);
      break;
    case 8:
      EndPlayState(form);
      SaveConfig(form);
      break;
    default:
      break;
  }
}

void EnterSplash(TMainForm& form) {
  form.BackFromGame = false;
  PlayMusic(form, "1");
  MakeBackdrop(form, kSplashPicture);
  form.Timer1.SetEnabled(true);
}

void EnterMainMenu(TMainForm& form) {
  form.SetCursor(Cursor::Arrow);
  // Only a return flagged by leaving the game restarts song 1. Otherwise the song already playing
  // continues.
  if (form.BackFromGame) PlayMusic(form, "1");
  form.BackFromGame = false;
  form.HelpPage = 1;
  MakeBackdrop(form, "menu");
}

void EnterScene(TMainForm& form) {
  switch (form.Scene) {
    case 1:
      EnterSplash(form);
      break;
    case 2:
      EnterMainMenu(form);
      break;
    case 3:
      GameEnter(form);
      break;
    case 4:
      HelpEnter(form);
      break;
    case 5:
      OptionsEnter(form);
      break;
    case 6:
      HighScoresEnter(form);
      break;
    case 8:
      GameOverEnter(form);
      break;
    default:
      break;
  }
}

void SplashTimer(TMainForm& form) {
  // On the first tick the title joins the splash and Timer1 is re-armed for eight seconds. On the
  // second tick the game goes to the main menu.
  if (form.SplashTitleShown) {
    form.SwitchScene(2);
    return;
  }
  form.SplashTitleShown = true;
  form.SpriteEngine.Add<TGameName>(form);
  form.Timer1.SetInterval(8000);
  form.Timer1.SetEnabled(true);
}

}  // namespace

void TMainForm::SwitchScene(uint8_t scene) {
  // The leave step runs while Scene still holds the old number, because LeaveScene dispatches on
  // it.
  LeaveScene(*this);
  Scene = scene;
  EnterScene(*this);
}

void RunSceneFrame(TMainForm& form) {
  switch (form.Scene) {
    case 1:
    case 2:
      form.StandardSceneFrame();
      break;
    case 3:
      GameFrame(form, {MeasureEntryText, DrawNameEntry});
      break;
    case 4:
      HelpFrame(form);
      break;
    case 5:
      OptionsFrame(form);
      break;
    case 6:
      HighScoresFrame(form);
      break;
    case 8:
      GameOverFrame(form);
      break;
    default:
      break;
  }
}

void RunSceneTimer(TMainForm& form) {
  switch (form.Scene) {
    case 1:
      SplashTimer(form);
      break;
    case 3:
      GameTimerTick(form);
      break;
    case 8:
      GameOverTimer(form);
      break;
    default:
      break;
  }
}

}  // namespace frothwick
