// The menus' keyboard and mouse: every selecting rectangle with its highlight, the hover tick, the
// options screen's own hover, the clicks of each screen and the keys of each scene.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "menus/menu_items.h"
#include "screens/menu_screens.h"
#include "screens/quit_confirmation.h"
#include "test_form.h"

namespace frothwick {
namespace {

using frothwick::testing::TestForm;

constexpr ShiftState kAlt{true, false, false};

// A started game sitting on the main menu.
void ToMenu(TestForm& t) {
  t.Start();
  t.form->FormKeyDown(vk::Escape, {});
  ASSERT_EQ(t.form->Scene, 2);
}

// Puts the form on a screen, optionally with its confirmation open.
void Open(TestForm& t, int scene, bool confirmation) {
  ToMenu(t);
  if (scene != 2) t.form->SwitchScene(static_cast<uint8_t>(scene));
  if (!confirmation) return;
  if (scene == 2)
    GameMainExitClick(*t.form);
  else
    GameClearHighScoreClick(*t.form);
}

struct HoverCase {
  int scene;
  bool confirmation;
  int left, right, top, bottom;
  const char* highlight;
};

// Every rectangle that shows a highlight, with its inclusive bounds.
const HoverCase kHoverCases[] = {
    {2, false, 195, 560, 45, 87, "Start_Game"},
    {2, false, 304, 450, 132, 173, "Help"},
    {2, false, 260, 502, 220, 260, "Options"},
    {2, false, 220, 547, 306, 345, "High_Score"},
    {2, false, 172, 590, 395, 436, "Visit_Web_Site"},
    {2, false, 232, 540, 480, 523, "Exit_"},
    {2, true, 310, 385, 310, 350, "TMainExit_Yes"},
    {2, true, 430, 490, 310, 350, "TMainExit_No"},
    {4, false, 50, 110, 205, 275, "HelpGame_Up"},
    {4, false, 50, 110, 280, 350, "HelpGame_Down"},
    {4, false, 330, 465, 535, 585, "HelpGame_Back"},
    {5, false, 330, 465, 535, 585, "HelpGame_Back"},
    {6, false, 92, 294, 488, 570, "HighScore_Clear"},
    {6, false, 335, 465, 538, 580, "HighScore_Back"},
    {6, false, 475, 725, 490, 570, "HighScore_View"},
    {6, true, 310, 385, 310, 350, "TMainExit_Yes"},
    {6, true, 430, 490, 310, 350, "TMainExit_No"},
};

TEST(MenuHoverTest, EveryRectangleIsInclusiveAndShowsItsHighlight) {
  for (const HoverCase& c : kHoverCases) {
    TestForm t;
    Open(t, c.scene, c.confirmation);
    const std::string what = std::string(c.highlight) + " in scene " + std::to_string(c.scene);
    const int inside[][2] = {{c.left, c.top}, {c.right, c.bottom}};
    for (const auto& p : inside) {
      t.form->DXDrawMouseMove(p[0], p[1]);
      EXPECT_EQ(t.Count(c.highlight), 1) << what << " at " << p[0] << "," << p[1];
      EXPECT_EQ(t.form->SpriteEngine.CountOf<TMenuGame>(), 1) << what;
      EXPECT_EQ(t.window.CurrentCursor(), Cursor::Hand) << what;
    }
    const int outside[][2] = {
        {c.left - 1, c.top}, {c.right + 1, c.bottom}, {c.left, c.top - 1}, {c.right, c.bottom + 1}};
    for (const auto& p : outside) {
      t.form->DXDrawMouseMove(p[0], p[1]);
      EXPECT_EQ(t.Count(c.highlight), 0) << what << " at " << p[0] << "," << p[1];
      EXPECT_EQ(t.window.CurrentCursor(), Cursor::Arrow) << what;
    }
  }
}

TEST(MenuHoverTest, TheQuitQuestionHidesTheEntriesAndTheHoverTickNeedsAGap) {
  TestForm t;
  Open(t, 2, true);
  t.form->DXDrawMouseMove(300, 60);  // Start Game under the question
  EXPECT_EQ(t.form->SpriteEngine.CountOf<TMenuGame>(), 0);
  EXPECT_TRUE(t.form->HoverSoundArmed);
  t.waves.played.clear();
  t.waves.stopped.clear();
  t.form->DXDrawMouseMove(320, 320);  // Yes: the tick restarts from its beginning
  EXPECT_EQ(t.waves.stopped, (std::vector<std::string>{"button_up"}));
  EXPECT_EQ(t.waves.played, (std::vector<std::string>{"button_up"}));
  t.form->DXDrawMouseMove(440, 320);  // straight to No, no move seen in the gap: silent
  EXPECT_EQ(t.waves.played.size(), 1u);
  t.form->DXDrawMouseMove(400, 320);  // the gap
  t.form->DXDrawMouseMove(440, 320);
  EXPECT_EQ(t.waves.played.size(), 2u);
}

TEST(MenuHoverTest, OptionsSwitchesChangeOnlyThePointer) {
  struct Case {
    int x, y;
    Cursor cursor;
    bool armedAfter;  // starting from disarmed
  };
  const Case cases[] = {
      {277, 155, Cursor::Hand, false},   // window mode
      {728, 205, Cursor::Hand, false},   // full screen
      {391, 224, Cursor::Hand, false},   // music on
      {551, 274, Cursor::Hand, false},   // music off
      {377, 292, Cursor::Hand, false},   // sound on
      {537, 340, Cursor::Hand, false},   // sound off
      {380, 355, Cursor::IBeam, false},  // country box
      {765, 410, Cursor::IBeam, false},
      {100, 180, Cursor::Arrow, false},  // a switch row off its areas
      {470, 250, Cursor::Arrow, false},
      {790, 380, Cursor::Arrow, false},
      {100, 560, Cursor::Arrow, true},  // the Back row off Back
      {400, 100, Cursor::Arrow, true},
      {400, 215, Cursor::Arrow, true},  // between two rows
      // The rows' first and last pixel lines, off their areas, and the lines just outside.
      {100, 155, Cursor::Arrow, false},
      {100, 205, Cursor::Arrow, false},
      {100, 224, Cursor::Arrow, false},
      {100, 274, Cursor::Arrow, false},
      {100, 292, Cursor::Arrow, false},
      {100, 340, Cursor::Arrow, false},
      {100, 355, Cursor::Arrow, false},
      {100, 410, Cursor::Arrow, false},
      {100, 154, Cursor::Arrow, true},
      {100, 411, Cursor::Arrow, true},
  };
  for (const Case& c : cases) {
    TestForm t;
    Open(t, 5, false);
    t.form->DXDrawMouseMove(400, 560);  // Back disarms the tick
    ASSERT_FALSE(t.form->HoverSoundArmed);
    t.form->DXDrawMouseMove(c.x, c.y);
    EXPECT_EQ(t.window.CurrentCursor(), c.cursor) << c.x << "," << c.y;
    EXPECT_EQ(t.form->HoverSoundArmed, c.armedAfter) << c.x << "," << c.y;
    EXPECT_EQ(t.form->SpriteEngine.CountOf<TMenuGame>(), 0) << c.x << "," << c.y;
  }
  // Armed stays armed over a switch: entering Back from there still ticks.
  TestForm t;
  Open(t, 5, false);
  t.form->DXDrawMouseMove(400, 100);
  t.form->DXDrawMouseMove(400, 180);
  t.waves.played.clear();
  t.form->DXDrawMouseMove(400, 560);
  EXPECT_EQ(t.waves.played, (std::vector<std::string>{"button_up"}));
}

TEST(MenuHoverTest, GameOverShowsTheTextPointerOverTheNameBoxOnly) {
  TestForm t;
  Open(t, 8, false);
  t.form->HoverSoundArmed = false;
  t.form->DXDrawMouseMove(215, 350);
  EXPECT_EQ(t.window.CurrentCursor(), Cursor::IBeam);
  t.form->DXDrawMouseMove(580, 386);
  EXPECT_EQ(t.window.CurrentCursor(), Cursor::Arrow);
  EXPECT_FALSE(t.form->HoverSoundArmed);
}

struct ClickCase {
  const char* name;
  int scene;
  int x, y;
  uint8_t sceneAfter;
  bool clickSound;
};

TEST(MenuClickTest, EntriesAndButtonsLeadWhereTheySay) {
  const ClickCase cases[] = {
      {"start game", 2, 195, 45, 3, true},
      {"help", 2, 450, 173, 4, true},
      {"options", 2, 260, 220, 5, true},
      {"high score", 2, 547, 345, 6, true},
      {"between entries", 2, 400, 100, 2, false},
      {"help back", 4, 330, 585, 2, true},
      {"options back", 5, 465, 535, 2, true},
      {"high-score back", 6, 335, 580, 2, true},
      {"high-score beside back", 6, 334, 580, 6, false},
  };
  for (const ClickCase& c : cases) {
    TestForm t;
    Open(t, c.scene, false);
    t.form->DXDrawMouseMove(c.x, c.y);
    t.waves.played.clear();
    // The click's own position is ignored: the last move counts.
    t.form->DXDrawMouseDown(MouseButton::Left, 0, 0);
    EXPECT_EQ(t.form->Scene, c.sceneAfter) << c.name;
    EXPECT_EQ(!t.waves.played.empty() && t.waves.played.back() == "button_down", c.clickSound)
        << c.name;
  }
}

TEST(MenuClickTest, OnlyTheLeftButtonCountsOnMenuScreens) {
  // Start Game on the menu, Back on the help, options and high-score screens.
  const int cases[][3] = {{2, 300, 60}, {4, 400, 560}, {5, 400, 560}, {6, 400, 560}};
  for (const auto& c : cases) {
    for (MouseButton b : {MouseButton::Right, MouseButton::Middle}) {
      TestForm t;
      Open(t, c[0], false);
      t.form->DXDrawMouseMove(c[1], c[2]);
      t.waves.played.clear();
      t.form->DXDrawMouseDown(b, c[1], c[2]);
      EXPECT_EQ(t.form->Scene, c[0]);
      EXPECT_TRUE(t.waves.played.empty());
    }
  }
}

TEST(MenuClickTest, TheQuitQuestionOverTheMenu) {
  TestForm t;
  ToMenu(t);
  t.form->DXDrawMouseMove(300, 500);  // Exit
  t.waves.played.clear();
  t.form->DXDrawMouseDown(MouseButton::Left, 0, 0);
  EXPECT_TRUE(t.form->Flags.GameMainExit);
  EXPECT_EQ(t.waves.played, (std::vector<std::string>{"pause", "button_down"}));
  // The entries under it neither highlight nor react.
  t.form->DXDrawMouseMove(300, 60);
  t.form->DXDrawMouseDown(MouseButton::Left, 0, 0);
  EXPECT_EQ(t.form->Scene, 2);
  EXPECT_TRUE(t.form->Flags.GameMainExit);
  // Enter does nothing while it is open; No rebuilds the menu with the help back on page 1.
  t.form->FormKeyDown(vk::Return, {});
  EXPECT_EQ(t.form->Scene, 2);
  t.form->HelpPage = 3;
  t.form->DXDrawMouseMove(490, 350);
  t.waves.played.clear();
  t.form->DXDrawMouseDown(MouseButton::Left, 0, 0);
  EXPECT_FALSE(t.form->Flags.GameMainExit);
  EXPECT_EQ(t.waves.played, (std::vector<std::string>{"button_down", "after_pause"}));
  EXPECT_EQ(t.form->HelpPage, 1);
  EXPECT_EQ(t.form->SpriteEngine.Count(), 1);  // only the backdrop
  EXPECT_EQ(t.window.CurrentCursor(), Cursor::Arrow);
  EXPECT_FALSE(t.form->Terminated());
  // Escape answers No as well, and Enter then starts a game.
  t.form->FormKeyDown(vk::Escape, {});
  t.form->FormKeyDown(vk::Escape, {});
  EXPECT_FALSE(t.form->Flags.GameMainExit);
  t.form->FormKeyDown(vk::Return, {});
  EXPECT_EQ(t.form->Scene, 3);
}

TEST(MenuClickTest, HelpPagesTurnBetweenOneAndThree) {
  TestForm t;
  Open(t, 4, false);
  const auto click = [&](int x, int y) {
    t.form->DXDrawMouseMove(x, y);
    t.waves.played.clear();
    t.form->DXDrawMouseDown(MouseButton::Left, 0, 0);
    return !t.waves.played.empty();
  };
  EXPECT_FALSE(click(80, 240));  // up on page 1
  EXPECT_EQ(t.form->HelpPage, 1);
  EXPECT_EQ(t.Count("HelpGame_Up"), 1);  // the highlight stays: the page was not rebuilt
  EXPECT_TRUE(click(80, 300));
  EXPECT_EQ(t.form->HelpPage, 2);
  EXPECT_EQ(t.form->SpriteEngine.CountOf<TMenuGame>(), 0);  // rebuilt
  EXPECT_TRUE(click(80, 300));
  EXPECT_EQ(t.form->HelpPage, 3);
  EXPECT_EQ(t.Count("TScreenPicture"), 4);  // title, arrows, back and the logo
  EXPECT_FALSE(click(80, 300));             // down on page 3
  EXPECT_EQ(t.form->HelpPage, 3);
  EXPECT_TRUE(click(80, 205));
  EXPECT_EQ(t.form->HelpPage, 2);
  EXPECT_EQ(t.Count("TScreenPicture"), 3);
  t.form->HelpPage = 3;
  EXPECT_TRUE(click(400, 560));
  EXPECT_EQ(t.form->Scene, 2);
  t.form->SwitchScene(4);
  EXPECT_EQ(t.form->HelpPage, 1);
}

TEST(MenuClickTest, OptionsActOnlyOnTheStateThatIsNotCurrent) {
  struct Case {
    const char* name;
    int x, y;
    std::function<bool(const FlagSet&)> flag;
    bool before;
    bool heard;  // the click sound, after the change
  };
  const Case cases[] = {
      {"sound off", 500, 300, [](const FlagSet& f) { return f.GameSound; }, true, false},
      {"sound on over on", 400, 300, [](const FlagSet& f) { return f.GameSound; }, true, false},
      {"music off", 500, 250, [](const FlagSet& f) { return f.GameMusic; }, true, true},
      {"music on over on", 420, 250, [](const FlagSet& f) { return f.GameMusic; }, true, false},
      {"window over window", 300, 180, [](const FlagSet& f) { return f.GameFullScreen; }, false,
       false},
      {"full screen", 600, 180, [](const FlagSet& f) { return f.GameFullScreen; }, false, true},
  };
  for (const Case& c : cases) {
    TestForm t;
    Open(t, 5, false);
    ASSERT_EQ(c.flag(t.form->Flags), c.before) << c.name;
    t.form->DXDrawMouseMove(c.x, c.y);
    t.waves.played.clear();
    t.form->DXDrawMouseDown(MouseButton::Left, 0, 0);
    const bool acted = std::string(c.name).find(" over ") == std::string::npos;
    EXPECT_EQ(c.flag(t.form->Flags), acted ? !c.before : c.before) << c.name;
    EXPECT_EQ(!t.waves.played.empty(), c.heard) << c.name;
    EXPECT_EQ(t.form->Scene, 5) << c.name;
  }
  // The sound switched on again is heard at once.
  TestForm t;
  Open(t, 5, false);
  t.form->Flags.GameSound = false;
  t.form->DXDrawMouseMove(377, 340);
  t.form->DXDrawMouseDown(MouseButton::Left, 0, 0);
  EXPECT_TRUE(t.form->Flags.GameSound);
  EXPECT_EQ(t.waves.played.back(), "button_down");
}

TEST(MenuClickTest, AnyOptionsClickEndsTypingInAFilledCountryBox) {
  TestForm t;
  Open(t, 5, false);
  ASSERT_TRUE(t.form->Flags.GamegoEdit);  // empty country: typing on
  t.form->DXDrawMouseMove(100, 100);
  t.form->DXDrawMouseDown(MouseButton::Left, 0, 0);
  EXPECT_TRUE(t.form->Flags.GamegoEdit);  // still empty: it stays on
  t.form->Edit1.Text = "Peru";
  t.form->DXDrawMouseDown(MouseButton::Left, 0, 0);
  EXPECT_FALSE(t.form->Flags.GamegoEdit);
  t.form->DXDrawMouseMove(500, 380);
  t.waves.played.clear();
  t.form->DXDrawMouseDown(MouseButton::Left, 0, 0);
  EXPECT_TRUE(t.form->Flags.GamegoEdit);
  EXPECT_EQ(t.waves.played, (std::vector<std::string>{"button_down"}));
}

TEST(MenuClickTest, TheClearQuestionOnTheHighScores) {
  TestForm t;
  Open(t, 6, false);
  t.form->HighScores[0] = {"Zed", 9999};
  const auto click = [&](int x, int y) {
    t.form->DXDrawMouseMove(x, y);
    t.form->DXDrawMouseDown(MouseButton::Left, 0, 0);
  };
  click(200, 500);
  ASSERT_TRUE(t.form->Flags.GameClearHighScore);
  EXPECT_EQ(t.Count("TClearHighScore"), 1);
  EXPECT_EQ(t.Count("TClearHighScore_Word"), 1);
  click(400, 560);  // Back does not react under the question
  EXPECT_EQ(t.form->Scene, 6);
  click(440, 320);  // No
  EXPECT_FALSE(t.form->Flags.GameClearHighScore);
  EXPECT_EQ(t.form->SpriteEngine.CountOf<TMenu>(), 0);
  EXPECT_EQ(t.form->HighScores[0].Score, 9999);
  // Esc with the question open keeps the table and the screen.
  click(200, 500);
  t.form->FormKeyDown(vk::Escape, {});
  EXPECT_EQ(t.form->Scene, 6);
  EXPECT_FALSE(t.form->Flags.GameClearHighScore);
  EXPECT_EQ(t.form->SpriteEngine.CountOf<TMenu>(), 0);
  EXPECT_EQ(t.form->HighScores[0].Score, 9999);
  // Yes restores the defaults.
  click(200, 500);
  t.waves.played.clear();
  click(320, 320);
  EXPECT_FALSE(t.form->Flags.GameClearHighScore);
  EXPECT_EQ(t.form->HighScores[0].Score, DefaultHighScores()[0].Score);
  EXPECT_EQ(t.waves.played.back(), "button_down");
  t.form->FormKeyDown(vk::Escape, {});
  EXPECT_EQ(t.form->Scene, 2);
}

// Every key of every menu scene, with and without Alt.
TEST(MenuKeyTest, KeysOfEachScene) {
  struct Case {
    int scene;
    uint16_t key;
    bool alt;
    uint8_t sceneAfter;
    bool fullScreenAfter;
  };
  const Case cases[] = {
      {1, vk::Escape, false, 2, false}, {1, vk::Escape, true, 2, false},
      {1, vk::Return, false, 2, false}, {1, vk::Return, true, 1, true},
      {1, vk::Space, false, 1, false},  {1, vk::Left, false, 1, false},
      {2, vk::Return, false, 3, false}, {2, vk::Return, true, 2, true},
      {2, vk::Space, false, 2, false},  {2, vk::Up, false, 2, false},
      {4, vk::Escape, false, 2, false}, {4, vk::Return, false, 4, false},
      {4, vk::Return, true, 4, true},   {4, vk::Right, false, 4, false},
      {5, vk::Escape, false, 2, false}, {5, vk::Return, true, 5, true},
      {6, vk::Escape, false, 2, false}, {6, vk::Return, false, 6, false},
      {6, vk::Return, true, 6, true},
  };
  for (const Case& c : cases) {
    TestForm t;
    t.Start();
    if (c.scene != 1) {
      t.form->FormKeyDown(vk::Escape, {});
      if (c.scene != 2) t.form->SwitchScene(static_cast<uint8_t>(c.scene));
    }
    t.form->FormKeyDown(c.key, c.alt ? kAlt : ShiftState{});
    EXPECT_EQ(t.form->Scene, c.sceneAfter) << c.scene << " key " << c.key << " alt " << c.alt;
    EXPECT_EQ(t.form->Flags.GameFullScreen, c.fullScreenAfter)
        << c.scene << " key " << c.key << " alt " << c.alt;
  }
}

TEST(MenuKeyTest, EscapeOnTheOptionsKeepsTheTypedCountry) {
  TestForm t;
  Open(t, 5, false);
  // 101 is the keypad's 5.
  for (uint16_t key : {uint16_t{'P'}, uint16_t{101}, uint16_t{'R'}, uint16_t{'8'}})
    t.form->FormKeyDown(key, {});
  EXPECT_EQ(t.form->Edit1.Text, "P5R8");
  t.form->FormKeyDown(vk::Escape, {});
  EXPECT_EQ(t.form->Scene, 2);
  EXPECT_EQ(t.form->Edit1.Text, "P5R8");
  EXPECT_EQ(t.form->Country, "P5R8");  // saved on leaving
  EXPECT_FALSE(t.form->Flags.GamegoEdit);
}

}  // namespace
}  // namespace frothwick
