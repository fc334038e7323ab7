// Bonuses: where each one appears and what it does when the barman touches it.
#include <gtest/gtest.h>

#include "game_fixture.h"

namespace frothwick::gametest {
namespace {

// Each test starts play with the barman at counter 2 and runs one frame first. The random log is
// then cleared, so a test sees only the draws it makes itself.
class Bonuses : public GameFixture {
 protected:
  Bonuses() {
    StartPlaying({0, 0, 1});  // the barman at counter 2
    Frames(1);
    random.log.clear();
  }
  // Creates the bonus of draw r at counter k.
  TBonus* Spawn(int32_t r, int k) {
    // The counter draw is zero-based, so Spawn(3, 4) queues 3 and puts the bonus at counter 4,
    // which Meet(4) then reaches.
    random.Queue({k - 1});
    return SpawnBonus(form, r);
  }
  // The barman goes to a counter for one frame.
  void Meet(int counter) {
    // The counter is set directly, and the touch is checked during the one frame that follows.
    form.Game.BarmanCounter = counter;
    Frames(1);
  }
};

TEST_F(Bonuses, KindAndPlace) {
  struct Case {
    int32_t r;
    std::vector<int32_t> counterDraws;
    std::string kind;
    double y;
  };
  // The barman stands at counter 2; Life avoids counter 1, the others counter 2.
  const Case cases[] = {{0, {0, 1}, "Life", 140 + 20},   {0, {1}, "Life", 140 + 20},
                        {1, {1, 2}, "Dollar", 270 + 20}, {5, {0}, "Dollar", 10 + 20},
                        {6, {1, 1, 3}, "Med", 400 + 20}, {8, {2}, "Med", 270 + 20},
                        {9, {1, 0}, "Bomb", 10 + 20}};
  // Life redraws a draw of 0 (counter 1), so {0, 1} lands at counter 2, y 140 + 20. The others
  // redraw 1 (counter 2), so {1, 1, 3} lands at counter 4, y 400 + 20.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind + " from r = " + std::to_string(c.r));
    for (int32_t d : c.counterDraws) random.Queue({d});
    const TBonus* bonus = SpawnBonus(form, c.r);
    EXPECT_EQ(bonus->ClassName(), c.kind);
    EXPECT_EQ(bonus->X, 150 - 20);
    EXPECT_EQ(bonus->Y, c.y);
    EXPECT_EQ(bonus->Z(), 901);
    // An empty queue proves that each case used exactly the redraws it listed, no more and no
    // fewer.
    EXPECT_TRUE(random.queue.empty());
  }
}

TEST_F(Bonuses, SpawnedAtTheEndOfTheFrameThatAskedForIt) {
  form.Game.BonusRequest = 1;
  random.Queue({3, 119});  // no arrival
  // The draw of 7 asked for with bound 10 makes a Med, as r = 6 and r = 8 do in the table above.
  random.QueueFor(10, {7});
  Frames(1);
  EXPECT_EQ(form.Game.BonusRequest, 0);
  ASSERT_NE(Find<Med>(), nullptr);
}

TEST_F(Bonuses, LifeUpToThree) {
  // Lives stop at three: 2 becomes 3, 3 stays 3, and 1 becomes 2.
  for (auto [lives, after] : {std::pair{2, 3}, {3, 3}, {1, 2}}) {
    form.Lives = lives;
    Spawn(0, 3);
    Meet(3);
    EXPECT_EQ(form.Lives, after);
    EXPECT_EQ(Live<TBonus>(), 0) << "the bonus is gone either way";
  }
}

TEST_F(Bonuses, OnlyTheBarmansOwnCounterMeetsIt) {
  Spawn(3, 4);
  Meet(3);
  EXPECT_EQ(Live<TBonus>(), 1);
  EXPECT_EQ(form.Score, 0);
  Meet(4);
  EXPECT_EQ(Live<TBonus>(), 0);
  EXPECT_EQ(form.Score, 100);
}

TEST_F(Bonuses, BombServesTheWholeCounter) {
  Spawn(9, 3);
  Meet(3);
  EXPECT_EQ(Live<TBonus>(), 0) << "at an empty counter it only goes away";
  EXPECT_EQ(form.Served, 0);

  PutClients(3, "RBAGY", 1);
  Spawn(9, 4);
  Meet(4);
  EXPECT_EQ(form.Game.QueueLength[3], 0);
  EXPECT_EQ(SlotsOf(3), "........");
  EXPECT_EQ(form.Served, 5);
  // The score counts 50 for each of the four coloured clients and 10 for the A client.
  EXPECT_EQ(form.Score, 4 * 50 + 10);
}

TEST_F(Bonuses, MedHalvesArrivalsForFiveSeconds) {
  Spawn(6, 1);
  Meet(1);
  EXPECT_EQ(form.Game.ArrivalRate, 0.5);
  const auto due = form.Timer1.DueAt();
  // Med halves the arrival rate and sets Timer1 to fire 5000 ms after the touch.
  EXPECT_EQ(due, clock.NowMs() + 5000);

  Advance(3000);
  Spawn(7, 3);
  Meet(3);
  // The second Med is met at 3000 ms, yet the end stays 5000 ms after the first Med, not 8000.
  EXPECT_EQ(form.Timer1.DueAt(), due) << "a second Med changes nothing";
  Advance(2000);
  // Once the due time is reached, a tick runs the timer: it restores the rate to 1.0 and disables
  // itself.
  Tick();
  EXPECT_EQ(form.Game.ArrivalRate, 1.0);
  EXPECT_FALSE(form.Timer1.Enabled());
}

}  // namespace
}  // namespace frothwick::gametest
