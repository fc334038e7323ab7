/*
 * Draws the help pages, the options screen and the high-score table. Each Enter hook adds the
 * screen's fixed pictures once. Each Frame hook first clears and redraws the sprites through
 * ClearAndDraw and only then prints its text, so the text stays on top.
 */
#include "screens/menu_screens.h"

#include <iterator>

#include "app/main_form.h"
#include "app/scenes.h"
#include "app/version.h"
#include "audio/sound.h"
#include "menus/menu_items.h"
#include "screens/text_entry.h"

namespace frothwick {

namespace {

// A plain picture of a screen at a fixed place.
class TScreenPicture : public TImageSprite {
 public:
  // Looks the picture up by name in the form's image list and fixes its place and z; it adds no
  // movement of its own.
  TScreenPicture(SpriteEngine& engine, TMainForm& form, const char* picture, double x, double y,
                 int z)
      : TImageSprite(engine) {
    SetImage(form.ImageList.Lookup(picture));
    X = x;
    Y = y;
    SetZ(z);
  }
  FROTHWICK_SPRITE_CLASS(TScreenPicture)
};

struct PageLine {
  int x;
  int y;
  int size;
  const char* text;
};

// Lines within a paragraph are 20 pixels apart and paragraphs 30.
constexpr PageLine kPage1[] = {
    {130, 110, 18, "GAME OVERVIEW AND OBJECTIVES"},
    {130, 170, 12, "Is it difficult to work as a barman? Would you like to try? Test your"},
    {130, 190, 12, "abilities in the game Frothwick."},
    {130, 220, 12, "A famous bar takes on a new barman. Face a challenge of serving the"},
    {130, 240, 12, "clients who are constantly arriving. "},
    {130, 270, 12, "Serve with beer the clients of the bar as fast as possible to avoid a"},
    {130, 290, 12, "queue. Each client has a drink of his or her own color. It will turn"},
    {130, 310, 12, "out badly if you serve a wrong drink."},
    {130, 340, 12, "As the queue gets longer, the clients become angry so that they can"},
    {130, 360, 12, "even punish you."},
    {130, 390, 12, "Get scores for serving the clients. You can also get different bonuses"},
    {130, 410, 12, "that will help you to perform this challenging task."},
};

constexpr PageLine kPage2[] = {
    {130, 110, 18, "CONTROLS"},
    {130, 170, 16, "MENU NAVIGATIONS"},
    {130, 200, 12, "Use the cursor keys or mouse to move the menu cursor up and down"},
    {130, 220, 12, "Press the \"Enter\" key or any mouse button to enter menu options."},
    {130, 240, 12, "Press the \"Left Arrow\", \"Right Arrow\" keys or any mouse button"},
    {130, 260, 12, "to change a menu option."},
    {130, 280, 12, "Press \"Esc\" to back from the submenu to Main Menu."},
    {130, 310, 16, "GAME NAVIGATIONS"},
    {130, 340, 12, "Use the keys \"Up Arrow\" and \"Down Arrow\" or a mouse to move a barman."},
    {130, 360, 12, "Use the keys \"Left Arrow\" and \"Right Arrow\" or a mouse to increase or"},
    {130, 380, 12, "decrease of the range of throw."},
    {130, 400, 12, "Press the keys \"Space\", \"Enter\", \"Ctrl\" or a right button of a mouse"},
    {130, 420, 12, "to drop a beer portion."},
    {130, 440, 12, "Use the keys \"P\" to pause or resume the game."},
    {130, 460, 12, "Use \"Escape\" key to quit the game to Main Menu."},
    {130, 480, 12, "Use \"Alt\"+\"Enter\" keys to change window/full screen modes."},
};

constexpr PageLine kPage3[] = {
    {130, 110, 18, "ABOUT"},
    {300, 200, 16, "FROTHWICK, v." FROTHWICK_VERSION_SHORT},
    {300, 260, 12, "(c) 2026 Frothwick developers"},
};

// The y of each table row, place 1 first; the gaps narrow from 35 near the top to about 30 lower
// down.
constexpr int kTableRows[10] = {140, 175, 210, 245, 277, 310, 341, 372, 402, 431};

// N is taken from the array reference, so each page draws all of its lines with no separate count
// to keep in step.
template <size_t N>
void DrawPage(TMainForm& form, const PageLine (&lines)[N]) {
  for (const PageLine& line : lines) form.TextOut(line.x, line.y, line.text, line.size);
}

// The order matters: sprites move and dead ones are swept before the black fill, and the sprites
// are drawn over the fill.
void ClearAndDraw(TMainForm& form) {
  form.SpriteEngine.Move(16);
  form.SpriteEngine.Sweep();
  form.platform.surface.Fill(kBlack);
  form.SpriteEngine.Draw(form.platform.surface);
}

}  // namespace

// ---- help ----

void HelpEnter(TMainForm& form) {
  // The backdrop at z -2 lies under the pictures at -1, and the logo is added only here, when the
  // scene is entered on page 3.
  MakeBackdrop(form, "fon_all")->SetZ(-2);
  form.SpriteEngine.Add<TScreenPicture>(form, "Help_word", 300, 0, -1);
  form.SpriteEngine.Add<TScreenPicture>(form, "Help_arrows", 48, 205, -1);
  form.SpriteEngine.Add<TScreenPicture>(form, "Help_back_n", 328, 529, -1);
  if (form.HelpPage == 3) form.SpriteEngine.Add<TScreenPicture>(form, "logo", 150, 200, -1);
}

void HelpFrame(TMainForm& form) {
  ClearAndDraw(form);
  switch (form.HelpPage) {
    case 1:
      DrawPage(form, kPage1);
      break;
    case 2:
      DrawPage(form, kPage2);
      break;
    case 3:
      DrawPage(form, kPage3);
      // The web address is the home page the game opens, so it is always a real one.
      form.TextOut(300, 290, form.Online.HomePage(), 12);
      break;
    default:
      break;
  }
}

// ---- options ----

void OptionsEnter(TMainForm& form) {
  form.EditTextWidth = 0;
  MakeBackdrop(form, "fon_all")->SetZ(-1);
  form.SpriteEngine.Add<TScreenPicture>(form, "Options_word", 202, 29, 0);
  form.SpriteEngine.Add<TScreenPicture>(form, "Options_display", 95, 155, 0);
  form.SpriteEngine.Add<TScreenPicture>(form, "Options_music", 211, 224, 0);
  form.SpriteEngine.Add<TScreenPicture>(form, "Options_sound", 212, 292, 0);
  form.SpriteEngine.Add<TScreenPicture>(form, "Options_country", 14, 338, 0);
  form.SpriteEngine.Add<TScreenPicture>(form, "Options_back_n", 328, 529, 0);
  // 30 starts a full caret cycle, and typing starts only when no country is stored yet.
  form.CaretBlink = 30;
  form.Flags.GamegoEdit = form.Edit1.Text.empty();
}

void OptionsFrame(TMainForm& form) {
  ClearAndDraw(form);
  // The country is copied from the edit box every frame, so typed letters show at once and
  // EditTextWidth, which the caret and TypeEntryKey read, follows them.
  form.Country = form.Edit1.Text;
  form.TextOut(400, 340, form.Country, 30);
  // Every TMenu sprite is removed before the markers below are added again from the current flags.
  form.SpriteEngine.KillAll<TMenu>();
  form.EditTextWidth = MeasureEntryText(form.Country);
  // One marker per switch, display first, then sound, then music.
  if (form.Flags.GameFullScreen)
    form.SpriteEngine.Add<Options_full_screen>(form);
  else
    form.SpriteEngine.Add<Options_window_mode>(form);
  if (form.Flags.GameSound)
    form.SpriteEngine.Add<Options_sound_on>(form);
  else
    form.SpriteEngine.Add<Options_sound_off>(form);
  if (form.Flags.GameMusic)
    form.SpriteEngine.Add<Options_music_on>(form);
  else
    form.SpriteEngine.Add<Options_music_off>(form);
}

// ---- high scores ----

void HighScoresEnter(TMainForm& form) {
  // Song 1 starts only on arrival from a game; the flag is cleared at once, so a later visit
  // leaves the music as it is.
  if (form.BackFromGame) PlayMusic(form, "1");
  form.BackFromGame = false;
  MakeBackdrop(form, "fon_high_scores")->SetZ(-1);
}

void HighScoresFrame(TMainForm& form) {
  ClearAndDraw(form);
  // While the reset question is open, the table text is left out and only the sprites show.
  if (form.Flags.GameClearHighScore) return;
  // Place k is drawn on row kTableRows[k], so HighScores must hold at least ten entries.
  for (size_t k = 0; k < std::size(kTableRows); ++k) {
    form.TextOut(220, kTableRows[k], form.HighScores[k].Name, 20);
    form.TextOut(580, kTableRows[k], std::to_string(form.HighScores[k].Score), 20);
  }
}

void GameClearHighScoreClick(TMainForm& form) {
  // The same click opens and closes the question: opening adds its panel and word, and closing
  // removes every TMenu and TMenuGame sprite.
  form.Flags.GameClearHighScore = !form.Flags.GameClearHighScore;
  if (form.Flags.GameClearHighScore) {
    form.SpriteEngine.Add<TClearHighScore>(form);
    form.SpriteEngine.Add<TClearHighScore_Word>(form);
  } else {
    form.SpriteEngine.KillAll<TMenu>();
    form.SpriteEngine.KillAll<TMenuGame>();
  }
}

}  // namespace frothwick
