// Beer portions: the run of takers a portion serves, the bonus draw, the way back to be caught or
// to break, and the barman's throw that sends them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "game_fixture.h"

namespace frothwick::gametest {
namespace {

// Every test starts with play running and the marker placed, and with the draw log and sound list
// emptied so only its own draws and sounds count.
class Portions : public GameFixture {
 protected:
  Portions() {
    StartPlaying();  // barman colour 0 at counter 1
    Frames(1);       // the range marker appears
    random.log.clear();
    waves.played.clear();
  }

  TCup* Send(uint8_t colour, uint8_t slot, int row) {
    // Rows are 0-based and counters 1-based, so row 1 sends on counter 2 with a row shift of 4.0.
    return form.SpriteEngine.Add<TCup>(form, colour, slot, 4.0 * row, BarmanY(row + 1) + 10);
  }

  // Runs frames until the portion is gone or has turned back; false if neither happened.
  bool RunToSlot() {
    // Up to 60 frames; done when the portion is gone (it served) or Forward is 0 (it turned back).
    for (int k = 0; k < 60; ++k) {
      Frames(1);
      const TCup* cup = Find<TCup>();
      if (cup == nullptr || cup->Forward == 0) return true;
    }
    return false;
  }
};

TEST_F(Portions, ServesTheRunOfTakersAtItsSlot) {
  struct Case {
    const char* what;
    const char* slots;
    uint8_t target;
    const char* after;
    int served;
  };
  // The run is the same-coloured or any-drink clients touching the target slot; the clients left
  // move right to close the gap, as "...RRRBR" with target 8 shows, ending as "....RRRB".
  const Case cases[] = {
      {"the run around the target, not the red client behind the blue one", "...RRRBR", 5,
       "......BR", 3},
      {"target 8: no widening, served leftwards", ".....RRR", 8, "........", 3},
      {"widened to the right end of the run", ".....RRR", 7, "........", 3},
      {"target 8 ends at the blue client", "...RRRBR", 8, "....RRRB", 1},
      {"any-drink clients belong to the run", "....RARB", 5, ".......B", 3},
      {"an empty target slot", "...RRRBR", 3, "...RRRBR", 0},
      {"a target slot of another colour", "...RRRBR", 7, "...RRRBR", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form.Game.QueueLength.fill(0);
    ClearQueues(form.Game);
    form.Served = 0;
    random.log.clear();
    PutClients(1, c.slots);
    Send(0, c.target, 1);
    ASSERT_TRUE(RunToSlot());
    EXPECT_EQ(SlotsOf(1), c.after);
    EXPECT_EQ(form.Served, c.served);
    EXPECT_EQ(random.Draws(15), c.served > 0 ? 1 : 0) << "one bonus draw per serving portion";
    EXPECT_EQ(Live<TCup>(), c.served > 0 ? 0 : 1) << "a serving portion is gone";
    // The portion that turned back is removed so it cannot serve in the next case.
    form.SpriteEngine.KillAll<TCup>();
  }
}

// The three reds around slot 5 are served and the blue and the red behind it stay; the scores add
// to 50 + 40 + 30 = 120, with one sound for each client served.
TEST_F(Portions, ServingScoresEachClientOfTheRun) {
  EnqueueClient(form.Game, 0, 1, 1);  // slot 4 after the rest: 50 points
  EnqueueClient(form.Game, 0, 3, 1);  // 40
  EnqueueClient(form.Game, 0, 0, 1);  // 30
  EnqueueClient(form.Game, 1, 0, 1);  // blue
  EnqueueClient(form.Game, 0, 2, 1);  // red at slot 8, stays
  RebuildSlots(form.Game);
  ASSERT_EQ(SlotsOf(1), "...RRRBR");
  Send(0, 5, 1);
  ASSERT_TRUE(RunToSlot());
  EXPECT_EQ(form.Score, 120);
  EXPECT_EQ(waves.played, (std::vector<std::string>{"rig_vandrel", "rig_fatlady", "rig_fatboy"}));
}

TEST_F(Portions, BonusDraw) {
  struct Case {
    double chance;
    uint8_t fight;
    int32_t r;
    bool bonus;
  };
  // r is compared with ten times the chance: 6 in 15 at the start, every time from 1.4 on.
  const Case cases[] = {{0.5, 0, 5, true},
                        {0.5, 0, 6, false},
                        {1.4, 0, 14, true},
                        {0.5 + std::sqrt(2.0), 0, 14, true},
                        {1.4, 1, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "chance " << c.chance << " fight " << int(c.fight) << " r " << c.r);
    form.Game.BonusChance = c.chance;
    form.Game.Fight = c.fight;
    form.SpriteEngine.KillAll<TBonus>();
    // Two red clients in slots 7 and 8 of row 0; the portion aims at slot 8.
    PutClients(0, "RR");
    random.log.clear();
    // Queued for bound 15 only, so just the bonus draw takes r and every other draw answers n − 1.
    random.QueueFor(15, {c.r});
    Send(0, 8, 0);
    ASSERT_TRUE(RunToSlot());
    EXPECT_EQ(form.Game.QueueLength[0], 0) << "served also during a fight";
    EXPECT_EQ(random.Draws(15), c.fight ? 0 : 1);
    EXPECT_EQ(Live<TBonus>(), c.bonus ? 1 : 0);
    // In the fight case r is never drawn, so it is dropped here before the next case.
    random.perBound[15].clear();
  }
}

// Out from 235 to 255, twenty pixels a frame, and back again just as fast after turning at the
// empty slot.
TEST_F(Portions, SlidesTwentyPixelsAFrameEachWay) {
  TCup* cup = Send(3, 8, 1);  // counter 2, nobody there; the barman stands at counter 1
  Frames(1);
  EXPECT_DOUBLE_EQ(cup->X, 235);
  Frames(1);
  EXPECT_DOUBLE_EQ(cup->X, 255);
  ASSERT_TRUE(RunToSlot());
  ASSERT_EQ(Find<TCup>(), cup) << "turned back at the empty slot";
  const double turn = cup->X;
  Frames(1);
  EXPECT_DOUBLE_EQ(cup->X, turn - 20);
  Frames(1);
  EXPECT_DOUBLE_EQ(cup->X, turn - 40);
}

// With the barman at counter 2 the returning portion never falls; its last seen X lies in (200,
// 220], so its next step lands in (180, 200], where it is caught. The barman takes its colour only
// on the following frame.
TEST_F(Portions, ReturningPortionIsCaughtInOneFrameOnly) {
  form.Game.BarmanCounter = 2;
  Frames(1);
  auto* barman = Find<TPlayerSprite>();
  ASSERT_EQ(barman->Colour, 0);
  Send(3, 1, 1);  // counter 2, nobody there
  ASSERT_TRUE(RunToSlot());
  double lastX = 1000;
  while (const TCup* cup = Find<TCup>()) {
    lastX = cup->X;
    EXPECT_EQ(cup->FallDistance, 0);
    Frames(1);
  }
  EXPECT_GT(lastX - 20, 180) << "caught in the first frame at x <= 200, before it falls";
  EXPECT_LE(lastX - 20, 200);
  EXPECT_EQ(form.Game.CatchPending, 1);
  EXPECT_EQ(form.Game.CaughtColour, 3);
  Frames(1);
  EXPECT_EQ(form.Game.CatchPending, 0);
  EXPECT_EQ(barman->Colour, 3);
  EXPECT_EQ(barman->Image->name, "player3");
}

// At level 3 a broken portion costs 30; the fight flag is set only after the turn, so the portion
// falls and breaks the same way during a fight.
TEST_F(Portions, UncaughtPortionFallsAndBreaks) {
  for (const uint8_t fight : {uint8_t{0}, uint8_t{1}}) {
    SCOPED_TRACE(fight ? "during a fight" : "in play");
    form.Level = 3;
    form.Score = 0;
    waves.played.clear();
    Send(2, 1, 1);  // the barman stands at counter 1
    ASSERT_TRUE(RunToSlot());
    form.Game.Fight = fight;
    const double startY = Find<TCup>()->Y;
    double lowest = startY;
    int frames = 0;
    while (const TCup* cup = Find<TCup>()) {
      lowest = std::max(lowest, cup->Y);
      Frames(1);
      ASSERT_LT(++frames, 60);
    }
    EXPECT_EQ(lowest, startY + 70) << "drops 70 pixels, then breaks";
    EXPECT_EQ(form.Score, -30) << "10 x Level, and the score may go below zero";
    EXPECT_EQ(waves.played, std::vector<std::string>{"cup_dead"});
    EXPECT_EQ(form.Game.CatchPending, 0);
    form.Game.Fight = 0;
  }
}

class Throw : public GameFixture {
 protected:
  Throw() {
    StartPlaying({1, 0, 1});  // colour 1, counter 2
    // The marker's answer 2 gives Range 3, one more than the answer.
    random.QueueFor(8, {2});  // the marker chooses slot 3
    Frames(1);
  }
  // Frames until a portion leaves his hand.
  int FramesToRelease(const std::function<void(int)>& each = nullptr) {
    for (int k = 1; k < 40; ++k) {
      Frames(1);
      if (each) each(k);
      if (Find<TCup>() != nullptr) return k;
    }
    return -1;
  }
};

// The portion takes the barman's colour, the Range as its target and counter 2's place (Y 150, X
// 215); with the queues empty every draw answers n − 1, which fits the barman's new colour 3.
TEST_F(Throw, ReleasesAPortionOfHisColourOnTheLatchedCounter) {
  ASSERT_EQ(form.Game.Range, 3);
  RequestThrow(form.Game);
  bool throwing = false;
  const int frames = FramesToRelease([&](int) { throwing = throwing || form.Game.Throwing; });
  ASSERT_GT(frames, 0);
  EXPECT_TRUE(throwing);
  EXPECT_EQ(form.Game.Throwing, 0);
  const TCup* cup = Find<TCup>();
  EXPECT_EQ(cup->Colour, 1);
  EXPECT_EQ(cup->TargetSlot, 3);
  EXPECT_EQ(cup->RowShift, 4.0);
  EXPECT_EQ(cup->Y, 150);
  EXPECT_EQ(cup->X, 215);
  const auto* barman = Find<TPlayerSprite>();
  EXPECT_EQ(barman->Colour, 3) << "a new random colour";
  EXPECT_EQ(barman->FramePos, 0);
}

// A second request during the throw changes only the target slot, to 6; the release comes in the
// same frame as an undisturbed throw.
TEST_F(Throw, ASecondRequestOnlyMovesTheTarget) {
  RequestThrow(form.Game);
  const int alone = FramesToRelease();
  form.SpriteEngine.KillAll<TCup>();
  Frames(1);

  RequestThrow(form.Game);
  const int again = FramesToRelease([&](int) {
    if (form.Game.Throwing) {
      form.Game.Range = 6;
      RequestThrow(form.Game);
    }
  });
  EXPECT_EQ(again, alone) << "the animation is not restarted";
  EXPECT_EQ(Find<TCup>()->TargetSlot, 6);
}

TEST_F(Throw, CounterIsLatchedAndHeldDuringTheThrow) {
  RequestThrow(form.Game);
  form.Game.BarmanCounter = 1;  // moved while the throw still shows its first frame
  // Down is held on the first throwing frame and checked on the later ones, so the counter latched
  // at the request carries the portion.
  FramesToRelease([&](int) {
    if (!form.Game.Throwing) return;
    if (!input.State(Direction::Down)) {
      input.Set(Direction::Down, true);
    } else {
      EXPECT_EQ(form.Game.BarmanCounter, 1) << "Down does nothing during the throw";
    }
  });
  input.Set(Direction::Down, false);
  EXPECT_EQ(Find<TCup>()->Y, 150) << "the portion leaves on counter 2";
}

// A Range of 0 still gives the portion target slot 1.
TEST_F(Throw, ThrowLatchedBeforeAnyRangeStillLands) {
  form.Game.Range = 0;  // the first game's value before a marker or the mouse chose one
  RequestThrow(form.Game);
  ASSERT_GT(FramesToRelease(), 0);
  EXPECT_EQ(Find<TCup>()->TargetSlot, 1);
}

}  // namespace
}  // namespace frothwick::gametest
