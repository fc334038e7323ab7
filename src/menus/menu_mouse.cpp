/*
 * Turns mouse moves and presses outside play into screen actions by scene number, and hands scene
 * 3 to the game controls. A move stores the pointer and clears every hover highlight, then lets
 * the scene add back the one under the pointer. A press acts on that stored position through one
 * handler per scene, and an open confirmation panel takes every click for its two answers.
 */
#include "menus/menu_mouse.h"

#include <functional>

#include "app/main_form.h"
#include "audio/sound.h"
#include "menus/game_controls.h"
#include "menus/menu_items.h"
#include "online/score_submission.h"
#include "persist/config_file.h"
#include "screens/game_over.h"
#include "screens/menu_screens.h"
#include "screens/quit_confirmation.h"
#include "screens/text_entry.h"

namespace frothwick {

namespace {

using MakeHighlight = void (*)(TMainForm&);

// Wraps a sprite type as a plain function pointer, so each hover entry can name the highlight it
// creates.
template <class T>
void Make(TMainForm& form) {
  form.SpriteEngine.Add<T>(form);
}

struct HoverEntry {
  Rect rect;
  MakeHighlight highlight;
};

// In each area the first pair bounds x and the second bounds y; the help page buttons, for
// example, share x 50..110 and stand one above the other.
constexpr Rect kStartGame{195, 560, 45, 87};
constexpr Rect kHelpEntry{304, 450, 132, 173};
constexpr Rect kOptionsEntry{260, 502, 220, 260};
constexpr Rect kHighScoreEntry{220, 547, 306, 345};
constexpr Rect kWebEntry{172, 590, 395, 436};
constexpr Rect kExitEntry{232, 540, 480, 523};

constexpr Rect kPageUp{50, 110, 205, 275};
constexpr Rect kPageDown{50, 110, 280, 350};
constexpr Rect kBack{330, 465, 535, 585};

constexpr Rect kWindowMode{277, 465, 155, 205};
constexpr Rect kFullScreen{476, 728, 155, 205};
constexpr Rect kMusicOn{391, 457, 224, 274};
constexpr Rect kMusicOff{472, 551, 224, 274};
constexpr Rect kSoundOn{377, 444, 292, 340};
constexpr Rect kSoundOff{455, 537, 292, 340};
constexpr Rect kCountryBox{380, 765, 355, 410};

constexpr Rect kClearTable{92, 294, 488, 570};
constexpr Rect kHighScoreBack{335, 465, 538, 580};
constexpr Rect kOnlineTable{475, 725, 490, 570};

// The hover rule: the hand, the highlight and (when armed) the hover tick inside an entry; armed
// again outside every entry.
void Hover(TMainForm& form, std::initializer_list<HoverEntry> entries) {
  // Only the first entry holding the pointer counts. The tick plays on entry from outside every
  // entry and is then disarmed, so moves within an entry stay quiet; only a move outside all
  // entries arms it again.
  const int x = form.MouseX, y = form.MouseY;
  for (const HoverEntry& e : entries) {
    if (!e.rect.Contains(x, y)) continue;
    form.SetCursor(Cursor::Hand);
    e.highlight(form);
    if (form.HoverSoundArmed) {
      StopEffect(form, "button_up");
      PlayEffect(form, "button_up");
    }
    form.HoverSoundArmed = false;
    return;
  }
  form.HoverSoundArmed = true;
}

// The quit panel on the main menu and the clear panel on the high-score screen answer through the
// same two areas.
void HoverAnswers(TMainForm& form) {
  Hover(form, {{kAnswerYes, Make<TMainExit_Yes>}, {kAnswerNo, Make<TMainExit_No>}});
}

void OptionsMove(TMainForm& form) {
  const int x = form.MouseX, y = form.MouseY;
  // The switches and the country box only change the cursor; they get no highlight and leave the
  // hover tick as it was.
  for (const Rect& r : {kWindowMode, kFullScreen, kMusicOn, kMusicOff, kSoundOn, kSoundOff}) {
    if (r.Contains(x, y)) {
      form.SetCursor(Cursor::Hand);
      return;
    }
  }
  if (kCountryBox.Contains(x, y)) {
    form.SetCursor(Cursor::IBeam);
    return;
  }
  if (kBack.Contains(x, y)) {
    Hover(form, {{kBack, Make<HelpGame_Back>}});
    return;
  }
  // Inside one of the switch rows but off its areas: the hover tick stays as it was.
  for (const auto& [top, bottom] : {std::pair{155, 205}, {224, 274}, {292, 340}, {355, 410}})
    if (y >= top && y <= bottom) return;
  form.HoverSoundArmed = true;
}

bool Hit(const TMainForm& form, const Rect& r) {
  return r.Contains(form.MouseX, form.MouseY);
}

void Click(TMainForm& form) {
  PlayEffect(form, "button_down");
}

void MainMenuDown(TMainForm& form) {
  // While the quit confirmation is open, only its answers react. Both close it first; then Yes
  // ends the program and No enters the main menu again.
  if (form.Flags.GameMainExit) {
    if (Hit(form, kAnswerYes)) {
      Click(form);
      GameMainExitClick(form);
      form.Terminate();
    } else if (Hit(form, kAnswerNo)) {
      Click(form);
      GameMainExitClick(form);
      form.SwitchScene(2);
    }
    return;
  }
  if (Hit(form, kStartGame)) {
    form.SwitchScene(3);
    Click(form);
  } else if (Hit(form, kHelpEntry)) {
    form.SwitchScene(4);
    Click(form);
  } else if (Hit(form, kOptionsEntry)) {
    form.SwitchScene(5);
    Click(form);
  } else if (Hit(form, kHighScoreEntry)) {
    form.SwitchScene(6);
    Click(form);
  } else if (Hit(form, kWebEntry)) {
    GoWeb(form, WebPage::Home);
    Click(form);
  } else if (Hit(form, kExitEntry)) {
    GameMainExitClick(form);
    Click(form);
  }
}

// Help has pages 1 to 3. A press at either end does nothing, not even the sound; otherwise the
// page moves and scene 4 is entered again.
void HelpDown(TMainForm& form) {
  if (Hit(form, kPageUp)) {
    if (form.HelpPage > 1) {
      --form.HelpPage;
      form.SwitchScene(4);
      Click(form);
    }
  } else if (Hit(form, kPageDown)) {
    if (form.HelpPage < 3) {
      ++form.HelpPage;
      form.SwitchScene(4);
      Click(form);
    }
  } else if (Hit(form, kBack)) {
    form.SwitchScene(2);
    Click(form);
  }
}

void OptionsDown(TMainForm& form) {
  // Any press ends typing in the country box once it holds text; a press on the box starts it
  // again.
  if (!form.Edit1.Text.empty()) form.Flags.GamegoEdit = false;
  // Each option pair acts only when the press changes the state, so pressing the option already
  // chosen plays no sound. Music on also starts the music named "1".
  if (Hit(form, kWindowMode)) {
    if (form.Flags.GameFullScreen) {
      form.GameFullScreenClick();
      Click(form);
    }
  } else if (Hit(form, kFullScreen)) {
    if (!form.Flags.GameFullScreen) {
      form.GameFullScreenClick();
      Click(form);
    }
  } else if (Hit(form, kMusicOn)) {
    if (!form.Flags.GameMusic) {
      form.GameMusicClick();
      Click(form);
      PlayMusic(form, "1");
    }
  } else if (Hit(form, kMusicOff)) {
    if (form.Flags.GameMusic) {
      form.GameMusicClick();
      Click(form);
      StopMusic(form);
    }
  } else if (Hit(form, kSoundOn)) {
    if (!form.Flags.GameSound) {
      form.GameSoundClick();
      Click(form);
    }
  } else if (Hit(form, kSoundOff)) {
    if (form.Flags.GameSound) {
      form.GameSoundClick();
      Click(form);
    }
  } else if (Hit(form, kCountryBox)) {
    form.Flags.GamegoEdit = true;
    Click(form);
  } else if (Hit(form, kBack)) {
    form.SwitchScene(2);
    Click(form);
  }
}

void HighScoresDown(TMainForm& form) {
  // The clear confirmation works like the quit one: Yes resets the table and closes the panel, and
  // No only closes it.
  if (form.Flags.GameClearHighScore) {
    if (Hit(form, kAnswerYes)) {
      ResetHighScores(form);
      GameClearHighScoreClick(form);
      Click(form);
    } else if (Hit(form, kAnswerNo)) {
      GameClearHighScoreClick(form);
      Click(form);
    }
    return;
  }
  if (Hit(form, kClearTable)) {
    GameClearHighScoreClick(form);
    Click(form);
  } else if (Hit(form, kHighScoreBack)) {
    form.SwitchScene(2);
    Click(form);
  } else if (Hit(form, kOnlineTable)) {
    GoWeb(form, WebPage::OnlineScores);
    Click(form);
  }
}

void GameOverDown(TMainForm& form) {
  // Presses are ignored while Timer1 still runs. After that, a score below the tenth place leaves
  // on any left press, while a score that reaches it keeps the screen for the name box and the
  // send box.
  if (form.Timer1.Enabled()) return;
  if (form.Score < TenthScore(form)) {
    LeaveGameOver(form);
    return;
  }
  if (!form.Edit2.Text.empty()) form.Flags.GamegoEdit = false;
  if (Hit(form, kNameBox)) {
    form.Flags.GamegoEdit = true;
    Click(form);
  } else if (Hit(form, kSendBox)) {
    GameSendResultClick(form);
    Click(form);
  }
}

}  // namespace

// Lists the areas that react to a press in the current scene and panel state. Scene 3 has areas
// only while a panel is open, and scene 8 has only the name entry, and only when the score reaches
// the tenth place.
std::vector<Rect> PointerTargets(const TMainForm& form) {
  const FlagSet& f = form.Flags;
  const std::vector<Rect> answers{kAnswerYes, kAnswerNo};
  const std::vector<Rect> nameEntry{kNameBox, kSendBox};
  switch (form.Scene) {
    case 2:
      if (f.GameMainExit) return answers;
      return {kStartGame, kHelpEntry, kOptionsEntry, kHighScoreEntry, kWebEntry, kExitEntry};
    case 3:
      if (f.GameMainExit) return answers;
      if (f.GameEnterName) return nameEntry;
      return {};
    case 4:
      return {kPageUp, kPageDown, kBack};
    case 5:
      return {kWindowMode, kFullScreen, kMusicOn,    kMusicOff,
              kSoundOn,    kSoundOff,   kCountryBox, kBack};
    case 6:
      if (f.GameClearHighScore) return answers;
      return {kClearTable, kHighScoreBack, kOnlineTable};
    case 8:
      if (form.Score >= TenthScore(form)) return nameEntry;
      return {};
    default:
      return {};
  }
}

void MenuMouseMove(TMainForm& form, int x, int y) {
  // Each move first removes every highlight, and the scene code adds back the one under the
  // pointer, so highlights never pile up.
  form.SpriteEngine.KillAll<TMenuGame>();
  // The press handlers read this stored position, not the press's own, so a press acts where the
  // last move left the pointer.
  form.MouseX = x;
  form.MouseY = y;
  switch (form.Scene) {
    case 1:
      break;
    case 2:
      form.SetCursor(Cursor::Arrow);
      if (form.Flags.GameMainExit) {
        HoverAnswers(form);
      } else {
        Hover(form, {{kStartGame, Make<Start_Game>},
                     {kHelpEntry, Make<Help>},
                     {kOptionsEntry, Make<Options>},
                     {kHighScoreEntry, Make<High_Score>},
                     {kWebEntry, Make<Visit_Web_Site>},
                     {kExitEntry, Make<Exit_>}});
      }
      break;
    case 3:
      GameMouseMove(form, x, y);
      break;
    case 4:
      form.SetCursor(Cursor::Arrow);
      Hover(form, {{kPageUp, Make<HelpGame_Up>},
                   {kPageDown, Make<HelpGame_Down>},
                   {kBack, Make<HelpGame_Back>}});
      break;
    case 5:
      form.SetCursor(Cursor::Arrow);
      OptionsMove(form);
      break;
    case 6:
      form.SetCursor(Cursor::Arrow);
      if (form.Flags.GameClearHighScore) {
        HoverAnswers(form);
      } else {
        Hover(form, {{kClearTable, Make<HighScore_Clear>},
                     {kHighScoreBack, Make<HighScore_Back>},
                     {kOnlineTable, Make<HighScore_View>}});
      }
      break;
    case 8:
      // The game-over screen shows no highlights; the text cursor marks the name box whatever the
      // score.
      form.SetCursor(kNameBox.Contains(x, y) ? Cursor::IBeam : Cursor::Arrow);
      break;
    default:
      break;
  }
}

void MenuMouseDown(TMainForm& form, MouseButton button, int x, int y) {
  // In play every button throws, so the game gets the press before the left-button filter.
  if (form.Scene == 3) {
    GameMouseDown(form, button, x, y);
    return;
  }
  if (button != MouseButton::Left) return;
  switch (form.Scene) {
    case 1:
      form.SwitchScene(2);
      form.Timer1.SetEnabled(false);
      break;
    case 2:
      MainMenuDown(form);
      break;
    case 4:
      HelpDown(form);
      break;
    case 5:
      OptionsDown(form);
      break;
    case 6:
      HighScoresDown(form);
      break;
    case 8:
      GameOverDown(form);
      break;
    default:
      break;
  }
}

}  // namespace frothwick
