// The application frame: start-up, the splash and the main menu, the frame handler's countdowns,
// the caret cycle, the maximise rule, the close button, activation and the display-mode switch.
#include <gtest/gtest.h>

#include "menus/menu_items.h"
#include "screens/text_entry.h"
#include "test_form.h"

namespace frothwick {
namespace {

using frothwick::testing::TestForm;

// The clock is advanced in steps so each check lands just before or just after a deadline: no
// title at 1990 ms, the title at 2010 ms, still the splash at 9990 ms, and the menu by 10050 ms.
TEST(SplashTest, TitleJoinsAfterTwoSecondsAndTheMenuOpensAfterTenMore) {
  TestForm t;
  t.Start();
  // Start leaves the splash as scene 1, with a caption that ends in a space.
  EXPECT_EQ(t.form->Scene, 1);
  EXPECT_EQ(t.window.Caption(), "FROTHWICK ");
  t.Advance(1990);
  EXPECT_EQ(t.form->Scene, 1);
  EXPECT_EQ(t.Count("TGameName"), 0);
  t.Advance(20);
  ASSERT_EQ(t.Count("TGameName"), 1);
  const TSprite* title = t.form->SpriteEngine.Items(1);
  EXPECT_EQ(title->ClassName(), "TGameName");
  EXPECT_EQ(title->X, 71);
  EXPECT_EQ(title->Y, 162);
  EXPECT_EQ(title->Z(), 800);
  t.Advance(7980);  // 9990 ms
  EXPECT_EQ(t.form->Scene, 1);
  t.Advance(60);  // 10050 ms
  EXPECT_EQ(t.form->Scene, 2);
  EXPECT_EQ(t.Count("TGameName"), 0);
  EXPECT_EQ(t.window.CurrentCursor(), Cursor::Arrow);
}

TEST(SplashTest, SkippingTheSplashMeansNoTitleEver) {
  TestForm t;
  t.Start();
  t.Advance(500);
  t.form->FormKeyDown(vk::Escape, {});
  EXPECT_EQ(t.form->Scene, 2);
  t.Advance(20000);  // the pending splash tick arrives in the menu and only stops the timer
  EXPECT_EQ(t.form->Scene, 2);
  EXPECT_FALSE(t.form->SplashTitleShown);
  EXPECT_EQ(t.Count("TGameName"), 0);
  EXPECT_FALSE(t.form->Timer1.Enabled());
}

TEST(SplashTest, KeysAndClicksThatLeaveTheSplash) {
  struct Case {
    const char* name;
    std::function<void(TMainForm&)> act;
    uint8_t scene;
    bool fullScreen;
  };
  const Case cases[] = {
      {"enter", [](TMainForm& f) { f.FormKeyDown(vk::Return, {}); }, 2, false},
      {"alt+enter only switches the display",
       [](TMainForm& f) {
         // This ShiftState is the Alt+Enter of the case name, so Enter switches the display
         // instead of leaving the splash.
         f.FormKeyDown(vk::Return, ShiftState{true, false, false});
       },
       1, true},
      {"space does nothing", [](TMainForm& f) { f.FormKeyDown(vk::Space, {}); }, 1, false},
      {"left click", [](TMainForm& f) { f.DXDrawMouseDown(MouseButton::Left, 5, 5); }, 2, false},
      {"right click does nothing",
       [](TMainForm& f) { f.DXDrawMouseDown(MouseButton::Right, 5, 5); }, 1, false},
  };
  // Each case uses a fresh form 300 ms into the splash, acts once, and checks the scene and the
  // display mode left behind.
  for (const Case& c : cases) {
    TestForm t;
    t.Start();
    t.Advance(300);
    c.act(*t.form);
    EXPECT_EQ(t.form->Scene, c.scene) << c.name;
    EXPECT_EQ(t.form->Flags.GameFullScreen, c.fullScreen) << c.name;
  }
}

// The frame is due at 30 ms and the clock is set to 40, so both are due; RunOneDueTick runs only
// the earlier one, and Timer1 wins a tie at 30.
TEST(FrameLoopTest, DueTicksRunInTimeOrderAndTimer1FirstAtTheSameInstant) {
  struct Case {
    int32_t timer1Ms;  // the frame is due at 30 ms
    bool timer1First;
  };
  for (const Case c : {Case{20, true}, Case{30, true}, Case{40, false}}) {
    SCOPED_TRACE(c.timer1Ms);
    TestForm t;
    t.form->Timer1.SetInterval(c.timer1Ms);
    t.form->Timer1.SetEnabled(true);
    t.clock.Set(40);  // both are due now
    ASSERT_TRUE(RunOneDueTick(*t.form));
    EXPECT_EQ(t.form->Timer1.Enabled(), !c.timer1First) << "Timer1's tick stops it";
    // When the frame ran, its next due time is 30 ms later, at 60; otherwise it is still due at
    // 30.
    EXPECT_EQ(*t.form->DXTimer.DueAt(), c.timer1First ? 30 : 60) << "the frame ran";
  }
}

// Before Show, ticks leave the countdowns alone however long the clock runs: LeftKeyDelay stays 3
// and CaretBlink stays 0.
TEST(FrameHandlerTest, TicksDoNothingBeforeTheSurfaceIsInitialised) {
  TestForm t;
  t.form->FormCreate();
  t.form->LeftKeyDelay = 3;
  t.Advance(300);
  EXPECT_EQ(t.form->LeftKeyDelay, 3);
  EXPECT_EQ(t.form->CaretBlink, 0);
  t.form->Show();
  t.Frames(1);
  EXPECT_EQ(t.form->LeftKeyDelay, 2);
  EXPECT_EQ(t.form->CaretBlink, 30);  // 0 restarts the caret cycle
  t.Frames(2);
  EXPECT_EQ(t.form->LeftKeyDelay, 0);
  // Over the three frames after Show, LeftKeyDelay goes from 3 to 0, one per frame, while
  // CaretBlink restarts at 30 and then falls to 28.
  EXPECT_EQ(t.form->CaretBlink, 28);
}

TEST(FrameHandlerTest, CaretShowsFourteenFramesAndHidesSixteen) {
  TestForm t;
  t.Start();
  t.form->FormKeyDown(vk::Escape, {});
  t.form->SwitchScene(5);  // the options screen: an empty country starts typing
  ASSERT_TRUE(t.form->Flags.GamegoEdit);
  ASSERT_EQ(t.form->CaretBlink, 30);
  std::vector<int> carets;
  // One sample per frame for 60 frames, which is two caret cycles of 30.
  for (int i = 0; i < 60; ++i) {
    t.Frames(1);
    carets.push_back(t.Count("Palka"));
  }
  // Values 29..16 create one caret each; 15..0 remove them all.
  for (int i = 0; i < 14; ++i) EXPECT_EQ(carets[static_cast<size_t>(i)], i + 1) << i;
  for (int i = 14; i < 30; ++i) EXPECT_EQ(carets[static_cast<size_t>(i)], 0) << i;
  // The 31st frame starts the next cycle with one new caret.
  EXPECT_EQ(carets[30], 1);
  // Typing ends: the carets of this half cycle still go in the other half.
  t.Frames(3);
  t.form->Flags.GamegoEdit = false;
  t.Frames(14);
  // The cycle reaches its removing half within these frames, and it clears the carets even though
  // typing has already stopped.
  EXPECT_EQ(t.Count("Palka"), 0);
}

TEST(FrameHandlerTest, MaximisingSwitchesToFullScreenOnceAndPlainResizesDoNothing) {
  TestForm t;
  t.Start();
  t.form->FormResize();
  t.Frames(1);
  EXPECT_FALSE(t.form->Flags.GameFullScreen);
  t.window.SetMaximised(true);
  t.form->FormResize();
  EXPECT_FALSE(t.form->Flags.GameFullScreen);  // at the next frame
  t.Frames(1);
  EXPECT_TRUE(t.form->Flags.GameFullScreen);
  // The switch also un-maximises the window and drops its border, and the five further frames show
  // it does not switch again.
  EXPECT_FALSE(t.window.Maximised());
  EXPECT_FALSE(t.window.Bordered());
  t.Frames(5);
  EXPECT_TRUE(t.form->Flags.GameFullScreen);
}

TEST(DisplayModeTest, SwitchReloadsSoundsEndsTypingAndRestoresThePlacement) {
  TestForm t;
  t.Start();
  // Loads are counted from here, so only the reloads caused by the switches are measured: one for
  // each switch.
  const size_t loads = t.waves.loads.size();
  const WindowPlacement before = t.window.SavePlacement();
  t.form->Flags.GamegoEdit = true;
  t.form->GameFullScreenClick();
  EXPECT_TRUE(t.form->Flags.GameFullScreen);
  EXPECT_TRUE(t.form->SurfaceFullScreen());
  EXPECT_FALSE(t.form->Flags.GamegoEdit);
  // Entering full screen reloads the sounds once and leaves the frame timer running.
  EXPECT_EQ(t.waves.loads.size(), loads + 1);
  EXPECT_TRUE(t.form->DXTimer.Enabled());
  t.window.LoadPlacement({5, 5, 1920, 1080, true});  // the full-screen window covers the desktop
  t.form->FormKeyDown(vk::Return, ShiftState{true, false, false});
  EXPECT_FALSE(t.form->Flags.GameFullScreen);
  EXPECT_TRUE(t.window.Bordered());
  const WindowPlacement after = t.window.SavePlacement();
  // Leaving full screen restores the placement saved before entering, not the desktop-sized one
  // set in between.
  EXPECT_EQ(after.x, before.x);
  EXPECT_EQ(after.y, before.y);
  EXPECT_EQ(after.width, before.width);
  EXPECT_EQ(after.height, before.height);
  EXPECT_EQ(t.waves.loads.size(), loads + 2);
}

TEST(CloseTest, TheCloseButtonOpensTheQuitQuestionOnlyInTheMenuAndTheGame) {
  TestForm t;
  t.Start();
  t.form->FormClose();  // splash
  EXPECT_FALSE(t.form->Flags.GameMainExit);
  t.form->FormKeyDown(vk::Escape, {});
  ASSERT_EQ(t.form->Scene, 2);
  t.form->FormClose();
  EXPECT_TRUE(t.form->Flags.GameMainExit);
  EXPECT_EQ(t.window.Caption(), "FROTHWICK [Pause]");
  EXPECT_EQ(t.Count("TMainExit"), 1);
  EXPECT_EQ(t.Count("TMainExit_Word"), 1);
  t.form->FormClose();  // open already: nothing more
  EXPECT_TRUE(t.form->Flags.GameMainExit);
  EXPECT_EQ(t.Count("TMainExit"), 1);
  EXPECT_FALSE(t.form->Terminated());
  // Esc answers No: the panel, its question and any highlight go together.
  t.form->DXDrawMouseMove(440, 320);
  EXPECT_EQ(t.Count("TMainExit_No"), 1);
  t.form->FormKeyDown(vk::Escape, {});
  EXPECT_FALSE(t.form->Flags.GameMainExit);
  EXPECT_EQ(t.window.Caption(), "FROTHWICK");
  EXPECT_EQ(t.form->SpriteEngine.CountOf<TMenu>() + t.form->SpriteEngine.CountOf<TMenuGame>(), 0);
  // Yes ends the program.
  t.form->FormClose();
  // The click at 0, 0 acts on whatever the preceding pointer move highlighted, as it does in the
  // menu test.
  t.form->DXDrawMouseMove(320, 320);
  t.form->DXDrawMouseDown(MouseButton::Left, 0, 0);
  EXPECT_TRUE(t.form->Terminated());
  // The help, options and high-score scenes ignore the close button.
  for (int scene : {4, 5, 6}) {
    TestForm u;
    u.Start();
    u.form->SwitchScene(static_cast<uint8_t>(scene));
    u.form->FormClose();
    EXPECT_FALSE(u.form->Flags.GameMainExit) << scene;
  }
}

TEST(ActivationTest, CaptionFollowsTheApplicationsActivation) {
  TestForm t;
  t.Start();
  t.form->DXTimerDeactivate();
  EXPECT_TRUE(t.form->AppInactive);
  EXPECT_EQ(t.window.Caption(), "FROTHWICK [Pause]");
  t.Advance(3000);  // menus keep animating: the splash still moves on
  EXPECT_EQ(t.form->Scene, 1);
  EXPECT_EQ(t.Count("TGameName"), 1);
  t.form->DXTimerActivate();
  EXPECT_FALSE(t.form->AppInactive);
  EXPECT_EQ(t.window.Caption(), "FROTHWICK");
}

TEST(MenuMouseTest, HighlightsFollowThePointerAndTheHoverTickNeedsAGap) {
  TestForm t;
  t.Start();
  t.form->FormKeyDown(vk::Escape, {});
  t.waves.played.clear();
  t.form->DXDrawMouseMove(300, 60);  // never outside since start: no tick
  EXPECT_EQ(t.Count("Start_Game"), 1);
  EXPECT_EQ(t.window.CurrentCursor(), Cursor::Hand);
  EXPECT_TRUE(t.waves.played.empty());
  t.form->DXDrawMouseMove(301, 61);
  t.form->DXDrawMouseMove(302, 62);
  EXPECT_EQ(t.Count("Start_Game"), 1);  // several moves leave one highlight
  // A move off every item removes the highlight, and because the pointer was outside in between,
  // the next move onto Help plays one button_up.
  t.form->DXDrawMouseMove(10, 10);
  EXPECT_EQ(t.form->SpriteEngine.CountOf<TMenuGame>(), 0);
  t.form->DXDrawMouseMove(400, 150);
  EXPECT_EQ(t.Count("Help"), 1);
  EXPECT_EQ(t.waves.played, (std::vector<std::string>{"button_up"}));
  // The click position is not used: the highlighted Help item opens scene 4.
  t.form->DXDrawMouseDown(MouseButton::Left, 0, 0);
  EXPECT_EQ(t.form->Scene, 4);
  EXPECT_EQ(t.waves.played.back(), "button_down");
}

}  // namespace
}  // namespace frothwick
