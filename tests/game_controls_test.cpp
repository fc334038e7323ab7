// Playing with keys, mouse and held directions: throwing, pausing, choosing counter and range.
#include <gtest/gtest.h>

#include <algorithm>

#include "game_fixture.h"
#include "menus/menu_items.h"

namespace frothwick::gametest {
namespace {

// Each test starts play with the barman at counter 4 and runs one frame, so the marker sprite
// exists before the test acts.
class Controls : public GameFixture {
 protected:
  Controls() {
    StartPlaying({0, 0, 3});  // the barman at counter 4
    Frames(1);                // the marker chooses slot 8
  }
};

TEST_F(Controls, MouseBandsAreInclusive) {
  // The counter bands by y are 0–175, 176–305, 306–435 and 436–600. A y of -1 or 601 falls outside
  // every band.
  const std::pair<int, int> counters[] = {{0, 1},   {175, 1}, {176, 2}, {305, 2}, {306, 3},
                                          {435, 3}, {436, 4}, {600, 4}, {-1, 0},  {601, 0}};
  for (auto [y, counter] : counters) {
    // The value 9 is a sentinel: it stays 9 only when the move leaves the counter untouched.
    form.Game.BarmanCounter = 9;  // 0 below: the move leaves it alone
    form.DXDrawMouseMove(400, y);
    EXPECT_EQ(form.Game.BarmanCounter, counter == 0 ? 9 : counter) << "y " << y;
  }
  // Range 1 covers x 0–309. Each later range is 68 pixels wide, such as 310–377 for range 2, and
  // 718–800 is range 8.
  const std::pair<int, int> ranges[] = {{0, 1},   {309, 1}, {310, 2}, {377, 2}, {378, 3}, {445, 3},
                                        {446, 4}, {513, 4}, {514, 5}, {581, 5}, {582, 6}, {649, 6},
                                        {650, 7}, {717, 7}, {718, 8}, {800, 8}, {-5, 0},  {801, 0}};
  for (auto [x, range] : ranges) {
    form.Game.Range = 9;
    form.DXDrawMouseMove(x, 300);
    EXPECT_EQ(form.Game.Range, range == 0 ? 9 : range) << "x " << x;
  }
  // After mouse moves during play, the pointer is hidden.
  EXPECT_EQ(window.CurrentCursor(), Cursor::Hidden);
}

TEST_F(Controls, MouseRespectsTheThrowAndACaughtPortion) {
  form.Game.Throwing = 1;
  // During a throw the y is ignored, but x = 700 still sets range 7, since it lies in 650–717.
  form.DXDrawMouseMove(700, 20);
  EXPECT_EQ(form.Game.BarmanCounter, 4) << "he stays at his counter during a throw";
  EXPECT_EQ(form.Game.Range, 7) << "the range still follows";
  form.Game.Throwing = 0;
  // While a caught portion is pending, both the counter and the range stay where they are.
  form.Game.CatchPending = 1;
  form.DXDrawMouseMove(300, 20);
  EXPECT_EQ(form.Game.BarmanCounter, 4);
  EXPECT_EQ(form.Game.Range, 7);
  form.Game.CatchPending = 0;
  // Paused, both values follow the mouse: y = 20 gives counter 1 and x = 300 gives range 1.
  form.FormKeyDown('P', {});
  form.DXDrawMouseMove(300, 20);
  EXPECT_EQ(form.Game.BarmanCounter, 1) << "also while paused";
  EXPECT_EQ(form.Game.Range, 1);
}

TEST_F(Controls, KeysThatThrow) {
  struct Case {
    const char* what;
    uint16_t key;
    ShiftState shift;
    bool throws;
  };
  // Enter throws except with Alt. Ctrl throws by itself or with any key. A plain letter or Shift
  // does not throw.
  const Case cases[] = {
      {"Space", vk::Space, {}, true},
      {"Enter", vk::Return, {}, true},
      {"Alt+Enter", vk::Return, {true, false, false}, false},
      {"Ctrl's own press", vk::Control, {false, true, false}, true},
      {"Ctrl+A", 'A', {false, true, false}, true},
      {"A", 'A', {}, false},
      {"Shift", vk::Shift, {false, false, true}, false},
  };
  for (const Case& c : cases) {
    form.Game.ThrowRequest = 0;
    form.Game.Range = 5;
    form.Game.BarmanCounter = 2;
    form.FormKeyDown(c.key, c.shift);
    EXPECT_EQ(form.Game.ThrowRequest, c.throws ? 1 : 0) << c.what;
    // A throw takes the range and counter that hold at the moment the key is pressed.
    if (c.throws) {
      EXPECT_EQ(form.Game.ThrowRange, 5) << c.what;
      EXPECT_EQ(form.Game.ThrowCounter, 2) << c.what;
    }
  }
}

TEST_F(Controls, PauseTakesThrowsByKeyOnly) {
  // Ctrl+P both pauses the game and throws, since Ctrl alone is a throw key.
  form.FormKeyDown('P', {false, true, false});  // Ctrl+P: both
  EXPECT_EQ(form.Game.Paused, 1);
  EXPECT_EQ(form.Game.ThrowRequest, 1);
  form.Game.ThrowRequest = 0;
  for (MouseButton b : {MouseButton::Left, MouseButton::Right, MouseButton::Middle}) {
    form.DXDrawMouseDown(b, 100, 100);
    EXPECT_EQ(form.Game.ThrowRequest, 0) << "a click while paused throws nothing";
  }
  // While paused, a key throw is still queued and waits through the frozen frames. The first frame
  // after unpausing carries it out.
  form.FormKeyDown(vk::Space, {});
  EXPECT_EQ(form.Game.ThrowRequest, 1);
  Frames(3);
  EXPECT_EQ(form.Game.ThrowRequest, 1) << "carried out when play goes on";
  form.FormKeyDown('P', {});
  Frames(1);
  EXPECT_EQ(form.Game.ThrowRequest, 0);

  // In play, any mouse button throws, whatever the click's coordinates.
  form.DXDrawMouseDown(MouseButton::Middle, 0, 0);
  EXPECT_EQ(form.Game.ThrowRequest, 1) << "any button throws in play";
}

TEST_F(Controls, EscapeAsksToQuitUnlessPaused) {
  form.FormKeyDown('P', {});
  // Escape is ignored while paused; after unpausing, Escape opens the quit question.
  form.FormKeyDown(vk::Escape, {});
  EXPECT_FALSE(form.Flags.GameMainExit);
  form.FormKeyDown('P', {});
  form.FormKeyDown(vk::Escape, {});
  EXPECT_TRUE(form.Flags.GameMainExit);
  // While the question is open, P is refused and a click away from the answers throws nothing. A
  // second Escape closes the question.
  form.FormKeyDown('P', {});
  EXPECT_EQ(form.Game.Paused, 0) << "P is refused while the question is open";
  form.Game.ThrowRequest = 0;
  form.DXDrawMouseDown(MouseButton::Left, 0, 0);
  EXPECT_EQ(form.Game.ThrowRequest, 0);
  form.FormKeyDown(vk::Escape, {});
  EXPECT_FALSE(form.Flags.GameMainExit);
}

// A held direction acts on the first frame and then every third frame, within the bounds.
TEST_F(Controls, HeldDirections) {
  input.Set(Direction::Up, true);
  input.Set(Direction::Left, true);
  std::vector<int> counters, ranges;
  // Trace from counter 4, range 8: the direction acts on frames 0, 3, 6 and 9. The counter stops
  // at its bound of 1 on frame 6, while the range goes on down to 4.
  for (int k = 0; k < 10; ++k) {
    Frames(1);
    counters.push_back(form.Game.BarmanCounter);
    ranges.push_back(form.Game.Range);
  }
  EXPECT_EQ(counters, (std::vector<int>{3, 3, 3, 2, 2, 2, 1, 1, 1, 1}));
  EXPECT_EQ(ranges, (std::vector<int>{7, 7, 7, 6, 6, 6, 5, 5, 5, 4}));
  input.Set(Direction::Up, false);
  input.Set(Direction::Left, false);

  // While paused, holding Down for five frames leaves the counter at 1.
  form.FormKeyDown('P', {});
  input.Set(Direction::Down, true);
  Frames(5);
  EXPECT_EQ(form.Game.BarmanCounter, 1) << "nothing moves while play is frozen";
  form.FormKeyDown('P', {});
  input.Set(Direction::Right, true);
  // Thirty frames with Down and Right held reach the upper bounds, counter 4 and range 8, and stay
  // there.
  Frames(30);
  EXPECT_EQ(form.Game.BarmanCounter, 4);
  EXPECT_EQ(form.Game.Range, 8);
}

TEST_F(Controls, MarkerStandsUnderTheChosenSlot) {
  // x = 500 lies in 446–513, which gives range 4. y = 300 gives counter 2.
  form.DXDrawMouseMove(500, 300);  // counter 2, range 4
  Frames(1);
  const auto* marker = Find<Pricel_prosto>();
  ASSERT_NE(marker, nullptr);
  // Y is the counter 2 line at 140 plus 100.
  EXPECT_EQ(marker->X, 479 - 20 - 4);
  EXPECT_EQ(marker->Y, 140 + 100);
}

// Quitting a running game: the question over the frozen game answers to the pointer with the
// hand, a highlight and one hover tick per entry; No plays on, Yes ends the game or, with a score
// for the table, opens the name entry over the game.
TEST_F(Controls, QuitQuestionOverTheGame) {
  form.FormKeyDown(vk::Escape, {});
  ASSERT_TRUE(form.Flags.GameMainExit);
  const auto ticks = [&] {
    return std::count(waves.played.begin(), waves.played.end(), "button_up");
  };
  // The pointer starts between the answers, so entering Yes counts as a fresh hover and plays
  // exactly one tick.
  form.DXDrawMouseMove(400, 330);  // between the answers
  waves.played.clear();
  form.DXDrawMouseMove(310, 310);  // the corner of Yes
  EXPECT_EQ(window.CurrentCursor(), Cursor::Hand);
  EXPECT_EQ(Live<TMainExit_Yes>(), 1);
  form.DXDrawMouseMove(385, 350);  // still on Yes: no second tick
  EXPECT_EQ(ticks(), 1);
  // Leaving both answers restores the arrow and removes both highlight sprites.
  form.DXDrawMouseMove(400, 330);
  EXPECT_EQ(window.CurrentCursor(), Cursor::Arrow);
  EXPECT_EQ(Live<TMainExit_Yes>() + Live<TMainExit_No>(), 0);
  form.DXDrawMouseMove(490, 310);  // the corner of No
  EXPECT_EQ(Live<TMainExit_No>(), 1);
  EXPECT_EQ(ticks(), 2);

  waves.played.clear();
  form.Game.ThrowRequest = 0;
  // The click is at 0, 0, but the answer is No, the entry last hovered at 490, 310. So the answer
  // comes from the hover, not from where the click lands.
  form.DXDrawMouseDown(MouseButton::Right, 0, 0);
  EXPECT_FALSE(form.Flags.GameMainExit) << "No goes back to play";
  EXPECT_EQ(form.Game.ThrowRequest, 0) << "the answering click throws nothing";
  EXPECT_NE(std::find(waves.played.begin(), waves.played.end(), "button_down"), waves.played.end());
  // Back in play, the pointer is hidden again.
  form.DXDrawMouseMove(400, 300);
  EXPECT_EQ(window.CurrentCursor(), Cursor::Hidden);

  // The lowest table score is 100. A score of 99 does not enter, so Yes ends the game in scene 2.
  // A score of 100 enters, so the game stays in scene 3 with the name entry open.
  for (const int32_t score : {99, 100}) {
    SCOPED_TRACE(score);
    // A pass that left the game restarts play before the next one asks to quit.
    if (form.Scene != 3) StartPlaying();
    form.HighScores[9].Score = 100;
    form.Score = score;
    form.FormKeyDown(vk::Escape, {});
    // The point 350, 330 lies on Yes.
    form.DXDrawMouseMove(350, 330);
    form.DXDrawMouseDown(MouseButton::Left, 0, 0);
    EXPECT_FALSE(form.Flags.GameMainExit);
    EXPECT_EQ(form.Scene, score < 100 ? 2 : 3);
    EXPECT_EQ(form.Flags.GameEnterName, score >= 100);
  }
}

// The name entry over the frozen game: P is a letter there, Escape does nothing, Enter stores the
// name and shows the table.
TEST_F(Controls, NameEntryOverTheGame) {
  // Every table entry holds 100, so a score of 500 enters the table.
  for (TLocal_HighScores& entry : form.HighScores) entry.Score = 100;
  form.Score = 500;
  form.Edit2.Text.clear();
  form.FormKeyDown(vk::Escape, {});
  form.DXDrawMouseMove(350, 330);
  form.DXDrawMouseDown(MouseButton::Left, 0, 0);
  ASSERT_TRUE(form.Flags.GameEnterName);
  // Because the name is empty, the entry begins with typing already active.
  EXPECT_TRUE(form.Flags.GamegoEdit) << "an empty name is typed at once";
  Frames(1);
  EXPECT_EQ(window.CurrentCursor(), Cursor::Arrow);
  EXPECT_TRUE(Drew("500"));

  // Escape comes last, among the letters, and is ignored while typing.
  for (uint16_t key : {uint16_t{'P'}, uint16_t{'E'}, uint16_t{'G'}, uint16_t{vk::Escape}})
    form.FormKeyDown(key, {});
  EXPECT_EQ(form.Edit2.Text, "PEG");
  EXPECT_EQ(form.Game.Paused, 0) << "P is a letter of the name";
  EXPECT_FALSE(form.Flags.GameMainExit) << "Escape does not ask again";
  // The next frame copies the typed text into PlayerName and draws it.
  Frames(1);
  EXPECT_EQ(form.PlayerName, "PEG");
  EXPECT_TRUE(Drew("PEG"));

  // A click at 100, 100, beside the box, stops typing, and a click at 215, 350 starts it again.
  // Each click at 305, 420 flips GameSendResult.
  form.DXDrawMouseMove(100, 100);
  form.DXDrawMouseDown(MouseButton::Left, 0, 0);
  EXPECT_FALSE(form.Flags.GamegoEdit) << "a click beside the box stops typing";
  form.DXDrawMouseMove(215, 350);
  form.DXDrawMouseDown(MouseButton::Left, 0, 0);
  EXPECT_TRUE(form.Flags.GamegoEdit);
  form.DXDrawMouseMove(305, 420);
  form.DXDrawMouseDown(MouseButton::Left, 0, 0);
  EXPECT_TRUE(form.Flags.GameSendResult);
  form.DXDrawMouseDown(MouseButton::Left, 0, 0);
  EXPECT_FALSE(form.Flags.GameSendResult);

  // Enter stores PEG with score 500 at the top of the table and opens scene 6.
  form.FormKeyDown(vk::Return, {});
  EXPECT_EQ(form.Scene, 6);
  EXPECT_EQ(form.HighScores[0].Name, "PEG");
  EXPECT_EQ(form.HighScores[0].Score, 500);
}

}  // namespace
}  // namespace frothwick::gametest
