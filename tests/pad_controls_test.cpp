// A game controller: its buttons arrive as SDL events through the platform layer and act like the
// keys and clicks they stand for; the right stick and the shoulders move the menu pointer.
#include <SDL.h>
#include <gtest/gtest.h>

#include "app/events.h"
#include "menus/pad_controls.h"
#include "platform/sdl_platform.h"
#include "test_form.h"

namespace frothwick {
namespace {

using testing::TestForm;

// Feeds SDL events through the real platform's event translation into the window's handlers.
class PadThroughPlatform : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(sdl.Open(FROTHWICK_DATA_DIR, why)) << why;
  }
  void Press(SDL_GameControllerButton button) {
    for (Uint32 type : {SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP}) {
      SDL_Event e{};
      e.type = type;
      e.cbutton.button = static_cast<Uint8>(button);
      e.cbutton.state = type == SDL_CONTROLLERBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    PlatformEvent pe;
    while (sdl.WaitEvent(0, pe)) DispatchEvent(*t.form, pe);
  }
  SdlPlatform sdl;
  TestForm t;
};

TEST_F(PadThroughPlatform, ButtonsThrowPauseAndLeaveLikeTheirKeys) {
  t.Start();
  Press(SDL_CONTROLLER_BUTTON_B);  // Esc: the splash gives way to the menu
  ASSERT_EQ(t.form->Scene, 2);
  t.form->FormKeyDown(vk::Return, {});
  ASSERT_EQ(t.form->Scene, 3);

  Press(SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(t.form->Game.ThrowRequest, 1) << "A throws like Space";
  Press(SDL_CONTROLLER_BUTTON_START);
  EXPECT_EQ(t.form->Game.Paused, 1) << "Start pauses like P";
  Press(SDL_CONTROLLER_BUTTON_BACK);
  EXPECT_FALSE(t.form->Flags.GameMainExit) << "Esc is refused while paused";
  Press(SDL_CONTROLLER_BUTTON_START);
  EXPECT_EQ(t.form->Game.Paused, 0);
  Press(SDL_CONTROLLER_BUTTON_BACK);
  EXPECT_TRUE(t.form->Flags.GameMainExit) << "Back asks to quit like Esc";
  Press(SDL_CONTROLLER_BUTTON_B);
  EXPECT_FALSE(t.form->Flags.GameMainExit) << "B closes the question again";
  Press(SDL_CONTROLLER_BUTTON_Y);  // not used: nothing happens
  Press(SDL_CONTROLLER_BUTTON_DPAD_UP);
  EXPECT_EQ(t.form->Scene, 3);
  EXPECT_FALSE(t.form->Flags.GameMainExit);
}

TEST(PadPointer, RightStickMovesThePointerAndTheWindowsPointerWithIt) {
  TestForm t;
  t.Start();
  t.form->FormKeyDown(vk::Escape, {});
  t.form->DXDrawMouseMove(400, 300);
  t.input.SetAxis(PadAxis::RightX, 32767);
  t.input.SetAxis(PadAxis::RightY, -20000);
  t.Frames(1);
  EXPECT_EQ(t.form->MouseX, 400 + kPointerSpeed);
  EXPECT_LT(t.form->MouseY, 300);
  EXPECT_EQ(t.window.pointerX, t.form->MouseX);
  EXPECT_EQ(t.window.pointerY, t.form->MouseY);
  t.Frames(100);
  EXPECT_EQ(t.form->MouseX, 799) << "the pointer stops at the surface's edge";
  EXPECT_EQ(t.form->MouseY, 0);
  // Inside the dead zone the pointer rests, and the mouse keeps it where it puts it.
  t.input.SetAxis(PadAxis::RightX, kPointerDeadZone);
  t.input.SetAxis(PadAxis::RightY, -kPointerDeadZone);
  t.form->DXDrawMouseMove(10, 20);
  t.Frames(3);
  EXPECT_EQ(t.form->MouseX, 10);
  EXPECT_EQ(t.form->MouseY, 20);
}

TEST(PadPointer, ShouldersStepThroughTheEntriesAndAClicksThere) {
  TestForm t;
  t.Start();
  t.form->FormKeyDown(vk::Escape, {});
  ASSERT_EQ(t.form->Scene, 2);
  PadButtonDown(*t.form, PadButton::LeftShoulder);   // from nowhere: the last entry, Exit
  PadButtonDown(*t.form, PadButton::RightShoulder);  // wraps round to the first, Start Game
  EXPECT_EQ(t.window.pointerY, (45 + 87) / 2);
  EXPECT_EQ(t.Count("Start_Game"), 1) << "the entry under the pointer lights up";
  PadButtonDown(*t.form, PadButton::RightShoulder);
  PadButtonDown(*t.form, PadButton::RightShoulder);  // Options
  PadButtonDown(*t.form, PadButton::A);
  EXPECT_EQ(t.form->Scene, 5) << "A clicks on the menus";
  // During play the shoulders leave the pointer (and so the barman) alone.
  t.form->SwitchScene(3);
  const int x = t.form->MouseX, y = t.form->MouseY;
  PadButtonDown(*t.form, PadButton::RightShoulder);
  EXPECT_EQ(t.form->MouseX, x);
  EXPECT_EQ(t.form->MouseY, y);
}

}  // namespace
}  // namespace frothwick
