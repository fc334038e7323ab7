// The screens: the menu item sprites, the help pages, the options screen, the high-score table and
// its placing rule, typing a text, the game-over wait and the name entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_form.h"
#include "menus/menu_items.h"
#include "screens/text_entry.h"
#include "test_form.h"

namespace frothwick {
namespace {

using frothwick::testing::TestForm;

// Every test starts from the menu, scene 2, reached by starting the form and pressing Escape once;
// the assertion stops the helper there if Escape leads anywhere else.
void ToMenu(TestForm& t) {
  t.Start();
  t.form->FormKeyDown(vk::Escape, {});
  ASSERT_EQ(t.form->Scene, 2);
}

// Returns the first sprite of the named class that is not dead, or nullptr. A sprite already
// marked dead but still in the engine is passed over.
const TSprite* Find(const TestForm& t, std::string_view cls) {
  for (int i = 0; i < t.form->SpriteEngine.Count(); ++i)
    if (t.form->SpriteEngine.Items(i)->ClassName() == cls && !t.form->SpriteEngine.Items(i)->Dead())
      return t.form->SpriteEngine.Items(i);
  return nullptr;
}

// Matches text, position and size all exactly, so a text drawn one pixel off or at another size
// counts as not drawn. Only the texts of the most recent frame are searched.
bool Drew(const TestForm& t, const std::string& text, int x, int y, int size) {
  for (const DrawnText& d : t.form->LastFrameTexts())
    if (d.text == text && d.x == x && d.y == y && d.size == size) return true;
  return false;
}

// The lowest score of the default table. The tests use it as the smallest score that still earns a
// place, because a score equal to the tenth is stored.
int32_t Tenth() {
  return DefaultHighScores()[9].Score;
}

// ---- menu item sprites ----

TEST(MenuItemsTest, EveryItemTakesItsPicturePlaceAndDepth) {
  TestForm t;
  ToMenu(t);
  TMainForm& f = *t.form;
  SpriteEngine& e = f.SpriteEngine;
  // Each row names an item class, the picture it must show, where it must stand and at what depth.
  struct Case {
    TImageSprite* item;
    const char* picture;
    double x, y;  // -1: centred
    int z;
    // How far a centred item is raised above the vertical middle of the 800x600 screen; only the
    // two full-screen question frames use it.
    double lift;
  };
  const Case cases[] = {
      {e.Add<Start_Game>(f), "Start Game", 173, 23, 1, 0},
      {e.Add<Help>(f), "Help", 267, 101, 1, 0},
      {e.Add<Options>(f), "Options", 230, 188, 1, 0},
      {e.Add<High_Score>(f), "High Score", 197, 278, 1, 0},
      {e.Add<Visit_Web_Site>(f), "Visit Web Site", 148, 367, 1, 0},
      {e.Add<Exit_>(f), "Exit", 204, 457, 1, 0},
      {e.Add<HelpGame_Up>(f), "Help_Up", 36, 193, 1, 0},
      {e.Add<HelpGame_Down>(f), "Help_Down", 37, 276, 1, 0},
      {e.Add<HelpGame_Back>(f), "Help_Back_p", 319, 517, 1, 0},
      {e.Add<HighScore_Clear>(f), "HighScore_Clear", 47, 474, 1, 0},
      {e.Add<HighScore_Back>(f), "High Score_Back", 301, 504, 1, 0},
      {e.Add<HighScore_View>(f), "HighScore_View", 441, 476, 1, 0},
      {e.Add<TMainExit_Yes>(f), "Exit_Main_Yes", 295, 298, 802, 0},
      {e.Add<TMainExit_No>(f), "Exit_Main_No", 405, 299, 802, 0},
      {e.Add<Options_window_mode>(f), "Options_window_mode", 279, 153, 1, 0},
      {e.Add<Options_full_screen>(f), "Options_full_screen", 480, 153, 1, 0},
      {e.Add<Options_music_on>(f), "Options_music_on", 393, 228, 1, 0},
      {e.Add<Options_music_off>(f), "Options_music_off", 471, 227, 1, 0},
      {e.Add<Options_sound_on>(f), "Options_sound_on", 379, 293, 1, 0},
      {e.Add<Options_sound_off>(f), "Options_sound_off", 459, 291, 1, 0},
      {e.Add<TMainExit>(f), "Exit_Main", -1, -1, 801, 5},
      {e.Add<TMainExit_Word>(f), "Exit_Main_Word", 277, 230, 802, 0},
      {e.Add<TClearHighScore>(f), "Exit_Main", -1, -1, 801, 5},
      {e.Add<TClearHighScore_Word>(f), "HighScore_Clear_Word", 263, 229, 802, 0},
      {e.Add<TEnter_Name>(f), "Enter_Name", -1, -1, 805, 0},
      {e.Add<TEnter_Name_Send>(f), "Enter_Name_Send", 248, 391, 806, 0},
  };
  for (const Case& c : cases) {
    const Picture& p = f.ImageList.Lookup(c.picture);
    ASSERT_NE(c.item->Image, nullptr) << c.picture;
    EXPECT_EQ(c.item->Image->name, c.picture);
    // A centred item stands half the free width in from the left. For example, a 300 px wide frame
    // gives (800 - 300) / 2 = 250.
    const double x = c.x >= 0 ? c.x : (800 - p.frameWidth) / 2.0;
    // The lift is subtracted, so the question frames stand 5 px above the true middle. For a 200
    // px tall frame: (600 - 200) / 2 - 5 = 195.
    const double y = c.y >= 0 ? c.y : (600 - p.frameHeight) / 2.0 - c.lift;
    EXPECT_DOUBLE_EQ(c.item->X, x) << c.picture;
    EXPECT_DOUBLE_EQ(c.item->Y, y) << c.picture;
    EXPECT_EQ(c.item->Z(), c.z) << c.picture;
    EXPECT_EQ(c.item->Width, p.frameWidth) << c.picture;
    EXPECT_EQ(c.item->Height, p.frameHeight) << c.picture;
    // Every item shows a single still picture, so none of them has any animation frames.
    EXPECT_EQ(c.item->FrameCount, 0) << c.picture;
  }
  // The class tests take every item of a family.
  EXPECT_EQ(e.CountOf<TMenuGame>(), 14);
  // 14 and 12 add up to the 26 items in the table above.
  EXPECT_EQ(e.CountOf<TMenu>(), 12);
}

// ---- help ----

TEST(HelpScreenTest, PagesDrawTheirTextsAfterTheSprites) {
  TestForm t;
  ToMenu(t);
  // Switching scene 4 with the default page builds page 1, which draws 12 texts.
  t.form->SwitchScene(4);
  // Texts exist only once a frame has been drawn, so each switch is followed by a frame before the
  // texts are checked.
  t.Frames(1);
  EXPECT_EQ(t.form->LastFrameTexts().size(), 12u);
  EXPECT_TRUE(Drew(t, "GAME OVERVIEW AND OBJECTIVES", 130, 110, 18));
  EXPECT_TRUE(Drew(t, "abilities in the game Frothwick.", 130, 190, 12));
  EXPECT_TRUE(Drew(t, "clients who are constantly arriving. ", 130, 240, 12));
  EXPECT_TRUE(Drew(t, "that will help you to perform this challenging task.", 130, 410, 12));
  // The page is changed first and the scene is then switched again, so the help screen is rebuilt
  // for page 2.
  t.form->HelpPage = 2;
  t.form->SwitchScene(4);
  t.Frames(1);
  EXPECT_EQ(t.form->LastFrameTexts().size(), 16u);
  EXPECT_TRUE(Drew(t, "GAME NAVIGATIONS", 130, 310, 16));
  EXPECT_TRUE(
      Drew(t, "Use \"Alt\"+\"Enter\" keys to change window/full screen modes.", 130, 480, 12));
  t.form->HelpPage = 3;
  t.form->SwitchScene(4);
  t.Frames(1);
  EXPECT_EQ(t.form->LastFrameTexts().size(), 4u);
  EXPECT_TRUE(Drew(t, "ABOUT", 130, 110, 18));
  EXPECT_TRUE(Drew(t, "FROTHWICK, v.2.0", 300, 200, 16));
  // The about page's logo is expected at the fifth place in the engine, with a negative depth.
  const TSprite* logo = t.form->SpriteEngine.Items(4);
  EXPECT_EQ(dynamic_cast<const TImageSprite*>(logo)->Image->name, "logo");
  EXPECT_EQ(logo->X, 150);
  EXPECT_EQ(logo->Y, 200);
  EXPECT_EQ(logo->Z(), -1);
}

// ---- options ----

TEST(OptionsScreenTest, MarkersFollowTheSwitchesOneFrameLate) {
  TestForm t;
  ToMenu(t);
  t.form->SwitchScene(5);
  // Right after the switch there is no marker sprite yet; the markers are added during the first
  // frame.
  EXPECT_EQ(t.form->SpriteEngine.Count(), 7);  // backdrop and six pictures, no marker yet
  t.Frames(1);
  // One marker per switch, display first, then sound, then music.
  std::vector<std::string> markers;
  for (int i = 0; i < t.form->SpriteEngine.Count(); ++i)
    if (dynamic_cast<const TMenu*>(t.form->SpriteEngine.Items(i)) != nullptr)
      markers.emplace_back(t.form->SpriteEngine.Items(i)->ClassName());
  EXPECT_EQ(markers, (std::vector<std::string>{"Options_window_mode", "Options_sound_on",
                                               "Options_music_on"}));
  // (500, 300) lies within the sound-off picture, which is placed at (459, 291).
  t.form->DXDrawMouseMove(500, 300);
  t.form->DXDrawMouseDown(MouseButton::Left, 0, 0);  // sound off
  // The click changes the switch, but the marker sprite is only replaced when the next frame runs.
  EXPECT_EQ(t.Count("Options_sound_on"), 1);         // still the old marker
  t.Frames(1);
  EXPECT_EQ(t.Count("Options_sound_on"), 0);
  EXPECT_EQ(t.Count("Options_sound_off"), 1);
}

TEST(OptionsScreenTest, TypingStartsOnlyWithAnEmptyCountryAndTheCaretFollowsTheText) {
  TestForm t;
  ToMenu(t);
  // A country that is already filled in means the options screen opens with typing off.
  t.form->Edit1.Text = "Peru";
  t.form->SwitchScene(5);
  EXPECT_FALSE(t.form->Flags.GamegoEdit);
  // Switching to the options screen resets the caret blink counter to 30 and the measured width to
  // 0.
  EXPECT_EQ(t.form->CaretBlink, 30);
  EXPECT_EQ(t.form->EditTextWidth, 0);
  t.Frames(2);
  EXPECT_EQ(t.Count("Palka"), 0);
  EXPECT_TRUE(Drew(t, "Peru", 400, 340, 30));
  EXPECT_EQ(t.form->Country, "Peru");
  // The frame stores the width of the drawn country, and the caret is later placed from that
  // stored width.
  const double width = MeasureEntryText("Peru");
  EXPECT_DOUBLE_EQ(t.form->EditTextWidth, width);
  // A click at (500, 380) on the country box turns typing on.
  t.form->DXDrawMouseMove(500, 380);
  t.form->DXDrawMouseDown(MouseButton::Left, 0, 0);
  ASSERT_TRUE(t.form->Flags.GamegoEdit);
  t.Frames(1);
  const TSprite* caret = Find(t, "Palka");
  ASSERT_NE(caret, nullptr);
  // The caret follows the text: for a text W px wide, it stands at 400 + W and y 400, above the
  // other items at depth 806.
  EXPECT_DOUBLE_EQ(caret->X, 400 + width);
  EXPECT_EQ(caret->Y, 400);
  EXPECT_EQ(caret->Z(), 806);
}

// ---- high scores ----

TEST(HighScoreScreenTest, TheTableIsDrawnAtItsRowsUnlessTheQuestionIsOpen) {
  TestForm t;
  ToMenu(t);
  // Place 4 gets an empty name, to check that its score is still drawn even though no name is
  // drawn.
  t.form->HighScores[3] = {"", 777};
  t.form->SwitchScene(6);
  t.Frames(1);
  // The row heights are not evenly spaced, so each row's y is listed separately.
  const int rows[10] = {140, 175, 210, 245, 277, 310, 341, 372, 402, 431};
  for (size_t k = 0; k < 10; ++k) {
    if (!t.form->HighScores[k].Name.empty()) {
      EXPECT_TRUE(Drew(t, t.form->HighScores[k].Name, 220, rows[k], 20)) << k;
    }
    EXPECT_TRUE(Drew(t, std::to_string(t.form->HighScores[k].Score), 580, rows[k], 20)) << k;
  }
  // This click opens the clear question; while the question is open, no text of the table is
  // drawn.
  t.form->DXDrawMouseMove(200, 500);
  t.form->DXDrawMouseDown(MouseButton::Left, 0, 0);
  t.Frames(1);
  EXPECT_TRUE(t.form->LastFrameTexts().empty());
}

TEST(StoreHighScoreTest, ANewScoreIsInsertedAtItsPlaceAndOnlyTheOldTenthDrops) {
  struct Case {
    const char* name;
    std::vector<int32_t> table;
    int32_t score;
    // Each place is named by a letter: A to J for the old places 1 to 10, and n for the new entry.
    std::string after;  // the names of places 1..10 afterwards; empty: not stored
  };
  const std::vector<int32_t> defaults = {3000, 2500, 2000, 1500, 1000, 800, 600, 400, 200, 100};
  // A new score goes in before the first entry whose score is not higher. For example, 500 against
  // {900, 500, 500, ...} lands at place 2, before all the equal scores, and 100 against a tenth of
  // 100 takes place 10. J always drops.
  const Case cases[] = {
      {"between the first two", defaults, 2600, "AnBCDEFGHI"},
      {"above the first", defaults, 5000, "nABCDEFGHI"},
      {"equal to the tenth", defaults, 100, "ABCDEFGHIn"},
      {"equal to some above",
       {900, 500, 500, 500, 400, 300, 200, 100, 100, 100},
       500,
       "AnBCDEFGHI"},
      {"nine greater, equal tenth", {9, 9, 9, 9, 9, 9, 9, 9, 9, 5}, 5, "ABCDEFGHIn"},
      {"below the tenth", defaults, 99, ""},
  };
  for (const Case& c : cases) {
    TestForm t;
    ToMenu(t);
    t.form->SwitchScene(8);
    for (size_t k = 0; k < 10; ++k)
      t.form->HighScores[k] = {std::string(1, static_cast<char>('A' + k)), c.table[k]};
    t.form->Score = c.score;
    t.form->Edit2.Text = "n";
    t.form->PlayerName = "n";
    StoreHighScore(*t.form);
    std::string names;
    for (const auto& entry : t.form->HighScores) names += entry.Name;
    // When a score is not stored, the table must stay A to J unchanged.
    EXPECT_EQ(names, c.after.empty() ? "ABCDEFGHIJ" : c.after) << c.name;
    for (size_t k = 0; k < 10; ++k) {
      const auto& entry = t.form->HighScores[k];
      // The letter of each name gives back its old place, so each moved entry can be checked for
      // its original score.
      const size_t from = static_cast<size_t>(entry.Name[0] - 'A');
      EXPECT_EQ(entry.Score, entry.Name == "n" ? c.score : c.table[from]) << c.name << " " << k;
    }
    // Storing a score leads to the high-score screen, scene 6; a score that is not stored leaves
    // the game-over scene, 8, as it is.
    EXPECT_EQ(t.form->Scene, c.after.empty() ? 8 : 6) << c.name;
  }
}

// The name stored is the one in the box at the moment of Enter, even when letters came in the same
// frame as Enter; an empty box stores nothing.
TEST(StoreHighScoreTest, TheNameIsTakenFromTheBoxAtEnter) {
  TestForm t;
  ToMenu(t);
  t.form->SwitchScene(8);
  t.form->Score = 99999;
  // The player name alone does not count: with an empty box, even a score of 99999 is not stored.
  t.form->PlayerName = "Old";
  t.form->Edit2.Text.clear();
  StoreHighScore(*t.form);
  EXPECT_EQ(t.form->Scene, 8);
  EXPECT_EQ(t.form->HighScores[0].Score, DefaultHighScores()[0].Score);

  TestForm u;
  ToMenu(u);
  u.form->Score = Tenth();
  u.form->Edit2.Text.clear();
  u.form->SwitchScene(8);
  // 5010 ms is just past the 5000 ms game-over wait, after which the name entry opens.
  u.Advance(5010);
  ASSERT_TRUE(u.form->Flags.GameEnterName);
  // B is measured by the following frame, while O, B and Enter then arrive together in one frame.
  // All three letters are still stored.
  u.form->FormKeyDown('B', {});
  u.Frames(1);
  for (uint16_t key : {uint16_t{'O'}, uint16_t{'B'}, uint16_t{vk::Return}})
    u.form->FormKeyDown(key, {});
  EXPECT_EQ(u.form->Scene, 6);
  EXPECT_EQ(u.form->HighScores[9].Name, "BOB");
}

// ---- typing ----

TEST(TypeEntryKeyTest, LimitsOfWidthAndLength) {
  TestForm t;
  ToMenu(t);
  TMainForm& f = *t.form;
  f.Flags.GamegoEdit = true;
  // The name: seven W, since the eighth is checked against 332 + 45 > 360.
  for (int i = 0; i < 10; ++i) {
    TypeEntryKey(f, f.Edit2, 'W', {});
    // The width is measured again after each key, as a drawn frame would do, so the pixel limit is
    // checked against the real text.
    f.EditTextWidth = MeasureEntryText(f.Edit2.Text);  // as the frame measures it
  }
  // The eighth W is refused because it would end past 360 px.
  EXPECT_EQ(f.Edit2.Text, "WWWWWWW");
  // The country: twelve narrow characters at most.
  f.Edit1.Text.clear();
  // The country's 375 px limit is not reached by narrow 1s, so the 12-character limit is the one
  // that stops the fifteen presses.
  for (int i = 0; i < 15; ++i) {
    f.EditTextWidth = MeasureEntryText(f.Edit1.Text);
    TypeEntryKey(f, f.Edit1, '1', {});
  }
  EXPECT_EQ(f.Edit1.Text, std::string(12, '1'));
  // Backspace takes one character and adds none; keys outside the alphabet add nothing.
  f.EditTextWidth = 0;
  // Of these four keys, only Back changes the text: it removes one of the twelve 1s.
  for (uint16_t key : {vk::Back, vk::Space, vk::Return, uint16_t{0xBD}})
    TypeEntryKey(f, f.Edit1, key, {});
  EXPECT_EQ(f.Edit1.Text, std::string(11, '1'));
  // Nothing is typed while typing is off.
  f.Edit2.Text = "az";
  f.Flags.GamegoEdit = false;
  // While the flag is off, neither letters nor Back change the field.
  TypeEntryKey(f, f.Edit2, 'Q', {});
  TypeEntryKey(f, f.Edit2, vk::Back, {});
  EXPECT_EQ(f.Edit2.Text, "az");
}

// Letter keys give capitals and both rows of digit keys give digits; the keypad's operators and
// the function keys, whose codes lie among the lower-case letters, give nothing.
TEST(TypeEntryKeyTest, WhatEachKeyTypes) {
  struct Case {
    uint16_t key;
    const char* typed;
  };
  // The keypad codes 96 to 105 type the digits 0 to 9; for example, 97 types "1" and 101 types
  // "5". The codes 106 to 123 type nothing.
  const Case cases[] = {
      {'A', "A"}, {'Z', "Z"}, {'0', "0"}, {'9', "9"}, {96, "0"}, {97, "1"},
      {101, "5"}, {105, "9"}, {106, ""},  {107, ""},  {109, ""}, {110, ""},
      {111, ""},  {112, ""},  {117, ""},  {122, ""},  {123, ""}, {vk::Space, ""},
  };
  TestForm t;
  ToMenu(t);
  TMainForm& f = *t.form;
  f.Flags.GamegoEdit = true;
  for (const Case& c : cases) {
    // Each key is tried in both fields, each starting empty and at zero width, so the result does
    // not depend on which field gets the key.
    for (TEdit* field : {&f.Edit1, &f.Edit2}) {
      field->Text.clear();
      f.EditTextWidth = 0;
      TypeEntryKey(f, *field, c.key, {});
      EXPECT_EQ(field->Text, c.typed) << "key " << c.key;
    }
  }
  // A keypad digit keeps the width limit of the digit it types: "4" is 40 pixels, "1" only 18.
  f.Edit2.Text.clear();
  f.EditTextWidth = 330;
  // 330 + 40 = 370 is past 360, so the keypad 4 is refused.
  TypeEntryKey(f, f.Edit2, 100, {});
  // 330 + 18 = 348 fits, so the keypad 1 is typed.
  TypeEntryKey(f, f.Edit2, 97, {});
  EXPECT_EQ(f.Edit2.Text, "1");
}

TEST(TypeEntryKeyTest, EdgesOfTheLimits) {
  struct Case {
    const char* what;
    bool country;  // else the name
    std::string before;
    double width;  // what the last frame measured
    char key;
    bool typed;
  };
  // Both limits are inclusive: a character may end exactly on the pixel limit, and a field may
  // hold exactly its number of characters.
  const int w = GlyphWidth('W');
  const Case cases[] = {
      {"the name's tenth character", false, "111111111", 0, '1', true},
      {"no eleventh in the name", false, "1111111111", 0, '1', false},
      {"the country's twelfth character", true, "11111111111", 0, '1', true},
      {"no thirteenth in the country", true, "111111111111", 0, '1', false},
      {"the name ends exactly on 360 px", false, "", 360.0 - w, 'W', true},
      {"the name one pixel over", false, "", 361.0 - w, 'W', false},
      {"the country ends exactly on 375 px", true, "", 375.0 - w, 'W', true},
      {"the country one pixel over", true, "", 376.0 - w, 'W', false},
  };
  TestForm t;
  ToMenu(t);
  TMainForm& f = *t.form;
  f.Flags.GamegoEdit = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TEdit& field = c.country ? f.Edit1 : f.Edit2;
    field.Text = c.before;
    // The check uses this stored width, not the field's current text, so the cases with an empty
    // field test the pixel limit alone.
    f.EditTextWidth = c.width;
    TypeEntryKey(f, field, static_cast<uint16_t>(c.key), {});
    EXPECT_EQ(field.Text, c.typed ? c.before + c.key : c.before);
  }
}

TEST(TypeEntryKeyTest, KeysWithinOneFrameAreCheckedAgainstTheSameWidth) {
  TestForm t;
  ToMenu(t);
  TMainForm& f = *t.form;
  f.Flags.GamegoEdit = true;
  f.Edit2.Text = "WWWWWW";
  f.EditTextWidth = MeasureEntryText("WWWWW");  // the last frame saw one W fewer: 237.5
  // 237 + 45 = 282 is well under 360.
  TypeEntryKey(f, f.Edit2, 'W', {});            // 237 + 45 fits
  TypeEntryKey(f, f.Edit2, 'W', {});            // and again: the width is not updated
  // Eight W get in here, one more than when the width is measured after every key.
  EXPECT_EQ(f.Edit2.Text, "WWWWWWWW");
}

// ---- game over and name entry ----

TEST(GameOverTest, KeysAndClicksWaitFiveSecondsThenLeaveAfterAPause) {
  struct Case {
    const char* name;
    // A key code of 0 means the action is a left click rather than a key press.
    uint16_t key;  // 0: a left click
    bool alt;
  };
  const Case cases[] = {
      {"escape", vk::Escape, false},
      {"enter", vk::Return, false},
      {"alt+enter also switches the display", vk::Return, true},
      {"escape with alt", vk::Escape, true},
      {"click", 0, false},
  };
  for (const Case& c : cases) {
    TestForm t;
    ToMenu(t);
    t.form->Score = Tenth() - 1;
    t.form->SwitchScene(8);
    EXPECT_TRUE(t.form->Timer1.Enabled());
    EXPECT_EQ(t.form->Timer1.Interval(), 5000);
    const auto act = [&] {
      if (c.key == 0)
        t.form->DXDrawMouseDown(MouseButton::Left, 0, 0);
      else
        t.form->FormKeyDown(c.key, c.alt ? ShiftState{true, false, false} : ShiftState{});
    };
    // At 4900 ms the wait has not ended, so the action is ignored and the scene stays 8.
    t.Advance(4900);
    act();
    EXPECT_EQ(t.form->Scene, 8) << c.name;
    // The display mode is read before the wait ends, so the later check can see whether the action
    // toggled it.
    const bool fullScreen = t.form->Flags.GameFullScreen;
    // At 5100 ms the wait is over and the timer stops. The score is one below the tenth, so no
    // name entry opens.
    t.Advance(200);
    EXPECT_FALSE(t.form->Timer1.Enabled()) << c.name;
    EXPECT_EQ(t.Count("TEnter_Name"), 0) << c.name;
    const int64_t before = t.clock.NowMs();
    act();
    EXPECT_EQ(t.form->Scene, 2) << c.name;
    // Leaving the game-over scene takes a 200 ms pause on the test clock before the menu appears.
    EXPECT_EQ(t.clock.NowMs() - before, 200) << c.name;
    // Only Alt+Enter switches the display mode; Escape with Alt does not.
    EXPECT_EQ(t.form->Flags.GameFullScreen, c.alt && c.key == vk::Return ? !fullScreen : fullScreen)
        << c.name;
  }
}

TEST(GameOverTest, AQualifyingScoreOpensTheNameEntryAndEnterStoresIt) {
  TestForm t;
  ToMenu(t);
  t.form->Score = Tenth();  // equal to the tenth counts
  t.form->Edit2.Text.clear();
  t.form->PlayerName.clear();
  t.form->SwitchScene(8);
  t.Advance(5010);
  ASSERT_TRUE(t.form->Flags.GameEnterName);
  EXPECT_EQ(t.Count("TEnter_Name"), 1);
  EXPECT_TRUE(t.form->Flags.GamegoEdit);
  EXPECT_EQ(t.window.CurrentCursor(), Cursor::Arrow);
  // Esc does nothing here; Enter with no name does nothing.
  t.form->FormKeyDown(vk::Escape, {});
  t.form->FormKeyDown(vk::Return, {});
  EXPECT_EQ(t.form->Scene, 8);
  for (uint16_t key : {uint16_t{'B'}, uint16_t{'O'}, uint16_t{'B'}}) t.form->FormKeyDown(key, {});
  t.Frames(2);
  const std::string score = std::to_string(Tenth());
  // The score is centred by 12 px per digit; for example, a three-digit score is drawn at x 364.
  EXPECT_TRUE(Drew(t, score, 400 - 12 * static_cast<int>(score.size()), 195, 30));
  EXPECT_TRUE(Drew(t, "BOB", 400 - 45, 327, 30));
  EXPECT_DOUBLE_EQ(t.form->EditTextWidth, MeasureEntryText("BOB"));
  // The send box toggles the tick; a click elsewhere ends typing in a filled name.
  t.form->DXDrawMouseMove(250, 410);
  t.form->DXDrawMouseDown(MouseButton::Left, 0, 0);
  // Because the name is filled, the same click also ends typing.
  EXPECT_TRUE(t.form->Flags.GameSendResult);
  EXPECT_FALSE(t.form->Flags.GamegoEdit);
  EXPECT_EQ(t.Count("TEnter_Name_Send"), 1);
  // A second click on the send box turns the tick off again and removes its sprite.
  t.form->DXDrawMouseDown(MouseButton::Left, 0, 0);
  EXPECT_FALSE(t.form->Flags.GameSendResult);
  EXPECT_EQ(t.Count("TEnter_Name_Send"), 0);
  t.form->DXDrawMouseMove(400, 360);
  t.waves.played.clear();
  // A click at (400, 360) in the name box turns typing back on and plays the button sound once.
  t.form->DXDrawMouseDown(MouseButton::Left, 0, 0);
  EXPECT_TRUE(t.form->Flags.GamegoEdit);
  EXPECT_EQ(t.waves.played, (std::vector<std::string>{"button_down"}));
  t.form->FormKeyDown(vk::Return, {});
  // Enter stores BOB at place 10, the place for a score equal to the tenth, and leaves with both
  // flags cleared.
  EXPECT_EQ(t.form->Scene, 6);
  EXPECT_EQ(t.form->HighScores[9].Name, "BOB");
  EXPECT_FALSE(t.form->Flags.GameEnterName);
  EXPECT_FALSE(t.form->Flags.GamegoEdit);
}

TEST(GameOverTest, AKnownNameIsStoredByEnterEvenDuringTheWait) {
  TestForm t;
  ToMenu(t);
  t.form->Edit2.Text = "Kim";
  t.form->PlayerName = "Kim";
  t.form->Score = DefaultHighScores()[0].Score + 1;
  t.form->SwitchScene(8);
  t.Advance(1000);
  // With a known name, Enter stores the score at 1000 ms, before the wait is over. The score is
  // one above the first, so it takes place 1.
  t.form->FormKeyDown(vk::Return, {});
  EXPECT_EQ(t.form->Scene, 6);
  EXPECT_EQ(t.form->HighScores[0].Name, "Kim");
  // With a known name the entry opens with typing off.
  TestForm u;
  ToMenu(u);
  u.form->Edit2.Text = "Kim";
  u.form->Score = Tenth();
  u.form->SwitchScene(8);
  u.Advance(5010);
  EXPECT_TRUE(u.form->Flags.GameEnterName);
  // When the box already holds a name, the entry opens with typing off.
  EXPECT_FALSE(u.form->Flags.GamegoEdit);
}

TEST(GameOverTest, TheCaretStandsHalfTheNameWidthRightOfTheMiddle) {
  TestForm t;
  ToMenu(t);
  t.form->Score = Tenth();
  t.form->Edit2.Text.clear();
  t.form->SwitchScene(8);
  t.Advance(5010);
  t.form->FormKeyDown('A', {});
  t.form->FormKeyDown('B', {});
  t.form->CaretBlink = 0;  // a fresh cycle
  t.Frames(2);
  const TSprite* caret = Find(t, "Palka");
  ASSERT_NE(caret, nullptr);
  // The caret stands half the name's width right of the middle: for "AB" W px wide, it is at x 400
  // + W / 2 and y 380.
  EXPECT_DOUBLE_EQ(caret->X, 400 + MeasureEntryText("AB") / 2);
  EXPECT_EQ(caret->Y, 380);
}

}  // namespace
}  // namespace frothwick
