// The run of a game: the start, arrivals, the overflow and its fight, lost lives, game over, the
// level gauge and the timed phases that Timer1 ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game_fixture.h"

namespace frothwick::gametest {
namespace {

using Flow = GameFixture;

bool HasText(const TMainForm& form, const std::string& text, int x, int y, int size) {
  for (const DrawnText& t : form.LastFrameTexts())
    if (t.text == text && t.x == x && t.y == y && t.size == size) return true;
  return false;
}

// The game before left a score, level, lives and served count behind; starting anew is expected to
// reset all four, draw Random(4) three times for the barman, and freeze everything until Timer1
// ends the intro 2000 ms later.
TEST_F(Flow, NewGameStartsFrozenOnTheLevelIntro) {
  // What the game before left behind.
  form.Score = 990;
  form.Level = 4;
  form.Lives = 1;
  form.Served = 7;
  // With the answers 2, 1 and 3 queued, the barman is expected to get colour 2 and stand at
  // counter 4.
  StartGame({2, 1, 3});
  EXPECT_EQ(random.TakeBounds(), (std::vector<int32_t>{4, 4, 4}));
  const auto* barman = Find<TPlayerSprite>();
  ASSERT_NE(barman, nullptr);
  EXPECT_EQ(barman->Colour, 2);
  EXPECT_EQ(barman->Y, 140) << "drawn at a random counter until his first running frame";
  EXPECT_EQ(form.Game.BarmanCounter, 4);
  EXPECT_EQ(form.Level, 1);
  EXPECT_EQ(form.Lives, 3);
  EXPECT_EQ(form.Score, 0);
  EXPECT_EQ(form.Served, 0);
  EXPECT_EQ(form.Game.LevelGoal, 10u);
  EXPECT_EQ(form.Timer1.DueAt(), clock.NowMs() + 2000);
  EXPECT_NE(std::find(waves.played.begin(), waves.played.end(), "bg"), waves.played.end());

  // Intro frames draw the level, lives and score texts but make no random draw, place no arrival
  // marker and leave the barman at Y 140.
  Frames(3);
  EXPECT_TRUE(HasText(form, "Level 1", 370, 290, 25));
  EXPECT_TRUE(HasText(form, "Lives 3", 300, -3, 15));
  EXPECT_TRUE(HasText(form, "Score 0", 510, -3, 15));
  EXPECT_EQ(barman->Y, 140) << "nothing moves during the intro";
  EXPECT_EQ(Live<Pricel_prosto>(), 0);
  EXPECT_TRUE(random.TakeBounds().empty());

  // Tick delivers Timer1 at once, whatever its due time, so the intro ends without advancing the
  // clock.
  Tick();
  EXPECT_EQ(form.Game.LevelIntro, 0);
  EXPECT_FALSE(form.Timer1.Enabled());
  Frames(1);
  EXPECT_EQ(barman->Y, 400);
  EXPECT_EQ(barman->Z(), 1);
  // Changing BarmanCounter between frames shows the draw order is worked out again each frame:
  // beneath the bottle at counter 4, above it at counter 3.
  const auto& order = form.SpriteEngine.DrawOrder();
  const auto drawn = [&](const TSprite* s) { return std::find(order.begin(), order.end(), s); };
  EXPECT_LT(drawn(barman), drawn(Find<TBottle>())) << "beneath the gauge at the bottom counter";
  EXPECT_FALSE(Drew("Level 1"));
  form.Game.BarmanCounter = 3;
  Frames(1);
  EXPECT_GT(drawn(barman), drawn(Find<TBottle>())) << "above it elsewhere";
  form.Game.BarmanCounter = 4;
  Frames(1);
  EXPECT_LT(drawn(barman), drawn(Find<TBottle>()));
}

TEST_F(Flow, ArrivalDrawsInOrder) {
  StartPlaying();
  // Draws come in the bounds' order 8, 4, 120, 5, 4; the marker answer 5 gives Range 6, one more
  // than the answer.
  random.Queue({5, 2, 0, 1, 3});  // marker slot, row, chance, kind, colour
  Frames(1);
  EXPECT_EQ(random.TakeBounds(), (std::vector<int32_t>{8, 4, 120, 5, 4}));
  EXPECT_EQ(form.Game.Range, 6);
  ASSERT_EQ(form.Game.QueueLength[2], 1);
  EXPECT_EQ(form.Game.Queues[2].Node(0).Kind, 1);
  EXPECT_EQ(form.Game.Queues[2].Node(0).DrinkCode, 3);
  // The newcomer takes the rightmost slot of its row: colour 3 shows as 'Y' in slot 8.
  EXPECT_EQ(SlotsOf(2), ".......Y");
  const TClient* client = Find<TClient>();
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->X, 751 - 8 - 25);
  EXPECT_EQ(client->Y, 415 - 100);
}

TEST_F(Flow, ArrivalChance) {
  struct Case {
    int32_t level;
    double rate;
    int32_t a;
    bool arrives;
  };
  // (Level + 2) x rate against a draw of 0..119.
  const Case cases[] = {{1, 1.0, 2, true},    {1, 1.0, 3, false}, {1, 0.5, 1, true},
                        {1, 0.5, 2, false},   {4, 1.0, 5, true},  {4, 1.0, 6, false},
                        {118, 1.0, 119, true}};
  // This first frame places the marker; with the queues empty its draws answer n − 1, so nobody
  // arrives. In each case below the two queued answers then pick row 0 and the chance draw.
  StartPlaying();
  Frames(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << " rate " << c.rate << " a " << c.a);
    form.Level = c.level;
    form.Game.ArrivalRate = c.rate;
    // Row 0 is emptied before each case, so a queue length of 1 means this case's arrival and
    // nothing left over.
    form.Game.QueueLength.fill(0);
    ClearQueues(form.Game);
    random.Queue({0, c.a});
    Frames(1);
    EXPECT_EQ(form.Game.QueueLength[0], c.arrives ? 1 : 0);
  }
}

// Row 0 is full when its arrival comes (row 0, chance 0, kind 2, colour 3), so a fight starts
// instead of a ninth client.
TEST_F(Flow, OverflowFightLostLifeAndIntro) {
  StartPlaying();
  Frames(1);
  PutClients(0, "RBGYRBGY", 1);
  PutClients(1, "RR");
  form.Served = 4;
  // Kept to show the slot table is not rebuilt in the fight's first frame.
  const std::string before = SlotsOf(0);
  waves.played.clear();

  random.Queue({0, 0, 2, 3});  // row 0 arrives: a client of kind 2, colour 3
  Frames(1);
  EXPECT_EQ(form.Game.Fight, 1);
  EXPECT_EQ(form.Game.QueueLength[0], 8);
  EXPECT_EQ(form.Game.Queues[0].Node(0).Kind, 2) << "the newcomer squeezes in";
  EXPECT_EQ(form.Game.Queues[0].Node(7).DrinkCode, 1) << "the oldest left";
  EXPECT_EQ(form.Score, 0);
  EXPECT_EQ(SlotsOf(0), before) << "the slot table catches up later";
  EXPECT_EQ(waves.played, std::vector<std::string>{"player_dead"});
  EXPECT_EQ(Live<Pricel_prosto>(), 0);
  // Ten clients: the eight of row 0 and the two of row 1.
  EXPECT_EQ(Live<TClient>(), 10);
  EXPECT_EQ(form.Timer1.DueAt(), clock.NowMs() + 5000);

  random.log.clear();
  // During the fight's frames there is no Random(120) draw, no marker, and the barman shows the
  // "fight" picture.
  Frames(5);
  EXPECT_EQ(random.Draws(120), 0) << "nobody arrives during a fight";
  EXPECT_EQ(Live<Pricel_prosto>(), 0);
  EXPECT_EQ(Live<TClient>(), 10) << "the clients of the fight's first frame stay";
  EXPECT_EQ(Find<TPlayerSprite>()->Image->name, "fight");

  // The fight's 5000 ms wait ends it: lives 3 becomes 2, the served count and every row are
  // emptied, and a 2000 ms wait starts for the "You have troubles" text.
  Advance(5000);
  Tick();
  EXPECT_EQ(form.Game.Fight, 0);
  EXPECT_EQ(form.Game.LifeLost, 1);
  EXPECT_EQ(form.Lives, 2);
  EXPECT_EQ(form.Served, 0);
  EXPECT_EQ(SlotsOf(0) + SlotsOf(1), std::string(16, '.'));
  EXPECT_EQ(form.Timer1.DueAt(), clock.NowMs() + 2000);
  Frames(1);
  EXPECT_TRUE(HasText(form, "You have troubles", 370, 290, 25));
  EXPECT_EQ(Live<TPlayerSprite>() + Live<TClient>(), 0);

  random.log.clear();
  // After that wait a new barman is drawn and the level intro runs again; the goal stays 10
  // because the level did not change.
  Advance(2000);
  Tick();
  EXPECT_EQ(random.TakeBounds(), (std::vector<int32_t>{4, 4, 4})) << "a new barman";
  EXPECT_EQ(form.Game.LevelIntro, 1);
  EXPECT_EQ(form.Game.LevelGoal, 10u);
  const auto& order = form.SpriteEngine.DrawOrder();
  const auto drawn = [&](const TSprite* s) { return std::find(order.begin(), order.end(), s); };
  EXPECT_GT(drawn(Find<TPlayerSprite>()), drawn(Find<TBackgroundSprite>()))
      << "the new barman shows above the bar during his intro";
  Frames(1);
  EXPECT_TRUE(HasText(form, "Level 1", 370, 290, 25));
  EXPECT_TRUE(HasText(form, "Lives 2", 300, -3, 15));
  Advance(2000);
  Tick();
  EXPECT_EQ(form.Game.LevelIntro, 0);
  EXPECT_FALSE(form.Timer1.Enabled());
}

// With one life left the fight's tick sets GameOver and leaves Lives at 1; the next frame switches
// to scene 8 still drawing "Lives 1".
TEST_F(Flow, LosingTheLastLifeEndsTheGame) {
  StartPlaying();
  Frames(1);
  form.Lives = 1;
  PutClients(3, "RRRRRRRR");
  random.Queue({3, 0, 0, 0});
  Frames(1);
  ASSERT_EQ(form.Game.Fight, 1);
  Tick();
  EXPECT_EQ(form.Game.GameOver, 1);
  EXPECT_EQ(form.Lives, 1);
  Frames(1);
  EXPECT_EQ(form.Scene, 8);
  EXPECT_TRUE(Drew("Lives 1"));
}

// Only the row the arrival picks is checked for overflow, so a full row 0 is harmless while the
// client goes to row 1.
TEST_F(Flow, FullCounterCostsNothingWithoutAnArrivalThere) {
  StartPlaying();
  Frames(1);
  PutClients(0, "RRRRRRRR");
  random.Queue({1, 0, 0, 0});  // the arrival goes to counter 2
  Frames(1);
  EXPECT_EQ(form.Game.Fight, 0);
  EXPECT_EQ(form.Game.QueueLength[1], 1);
}

// Timer1 keeps its wait when it is asked for what it already has.
TEST_F(Flow, FightDuringMedEndsWithTheMedTick) {
  StartPlaying();
  Frames(1);
  form.Game.ArrivalRate = 0.5;
  // A running 5000 ms wait with the rate halved; the fight started 3000 ms later asks for the same
  // interval and so keeps the old due time.
  form.Timer1.SetInterval(5000);
  form.Timer1.SetEnabled(true);
  const auto due = form.Timer1.DueAt();
  Advance(3000);
  PutClients(2, "RRRRRRRR");
  random.Queue({2, 0, 0, 0});
  Frames(1);
  ASSERT_EQ(form.Game.Fight, 1);
  EXPECT_EQ(form.Timer1.DueAt(), due) << "not restarted";
  // 3000 + 2000 ms reaches the first due time; that single tick both restores the rate to 1.0 and
  // ends the fight with a lost life.
  Advance(2000);
  Tick();
  EXPECT_EQ(form.Game.ArrivalRate, 1.0);
  EXPECT_EQ(form.Game.LifeLost, 1);
}

// Each step adds ten times the level just reached less one: 10 + 10 = 20, 20 + 20 = 40, 40 + 30 =
// 70, up to 290 + 80 = 370 at level 9. The second Tick ends each intro.
TEST_F(Flow, LevelGoalsGrow) {
  StartPlaying();
  const uint32_t goals[] = {20, 40, 70, 110, 160, 220, 290, 370};
  for (uint32_t goal : goals) {
    form.Game.LevelCompleted = 1;
    Tick();
    EXPECT_EQ(form.Game.LevelGoal, goal) << "level " << form.Level;
    EXPECT_EQ(form.Game.LevelIntro, 1);
    Tick();
  }
  EXPECT_EQ(form.Level, 9);
}

// Builds the game with the given number of bottle frames, so the gauge's last frame can be moved.
class Gauge : public GameFixture {
 protected:
  explicit Gauge(int bottleFrames = 11) : GameFixture(TestArt{4, bottleFrames, 4}) {}
  // The served count at which a level of the given goal ends.
  int EndsAt(uint32_t goal) {
    form.Game.LevelGoal = goal;
    // Raises the served count one client per frame and returns the first count that completes the
    // level, or -1 if none up to 400 does.
    for (int served = 1; served <= 400; ++served) {
      form.Served = served;
      Frames(1);
      if (form.Game.LevelCompleted) return served;
    }
    return -1;
  }
};
class SmallBottle : public Gauge {
 protected:
  SmallBottle() : Gauge(6) {}
};
class TallBottle : public Gauge {
 protected:
  TallBottle() : Gauge(15) {}
};

// With goal 10 and 11 frames, 3 served fills 3 frames and the tenth client ends the level;
// completing level n adds the square root of n + 1 to the bonus chance, so sqrt(2) and then
// sqrt(3).
TEST_F(Gauge, TenthClientEndsLevelOne) {
  StartPlaying();
  Frames(1);
  PutClients(1, "RRB");
  form.Served = 3;
  Frames(1);
  EXPECT_EQ(Find<TBottle>()->Fill, 3);
  EXPECT_EQ(EndsAt(10), 10);
  EXPECT_EQ(form.Timer1.DueAt(), clock.NowMs() + 2000);
  EXPECT_EQ(form.Game.QueueLength[1], 0) << "the bar is cleared";
  EXPECT_DOUBLE_EQ(form.Game.BonusChance, 0.5 + std::sqrt(2.0));
  EXPECT_EQ(Find<TBottle>()->Fill, 0);
  Frames(1);
  EXPECT_TRUE(HasText(form, "Level completed", 370, 290, 25));

  Tick();
  EXPECT_EQ(form.Level, 2);
  EXPECT_EQ(form.Game.LevelGoal, 20u);
  EXPECT_EQ(form.Served, 0);
  Frames(1);
  EXPECT_TRUE(Drew("Level 2"));
  Tick();
  EXPECT_EQ(EndsAt(20), 20);
  EXPECT_DOUBLE_EQ(form.Game.BonusChance, 0.5 + std::sqrt(2.0) + std::sqrt(3.0));
}

// The gauge steps one frame per tenth of the goal: with goal 40, 3 served gives 0, 4 gives 1 and
// 39 gives 9.
TEST_F(Gauge, FillStepsWithTheGoal) {
  StartPlaying();
  form.Game.LevelGoal = 40;
  for (auto [served, fill] : {std::pair{3, 0}, {4, 1}, {39, 9}}) {
    form.Served = served;
    Frames(1);
    EXPECT_EQ(Find<TBottle>()->Fill, fill) << served << " served";
  }
}

// Six frames: at goal 10 the gauge reaches its last frame, 5, with the fifth client, which ends
// the level.
TEST_F(SmallBottle, EndsAtItsLastFrame) {
  StartPlaying();
  EXPECT_EQ(EndsAt(10), 5);
}

// Fifteen frames: ten tenths never reach frame 14, so the level ends only when served passes the
// goal, at 11.
TEST_F(TallBottle, EndsWithTheClientAfterTheGoal) {
  StartPlaying();
  EXPECT_EQ(EndsAt(10), 11);
}

// Pausing 1500 ms into the intro ends the intro and stops Timer1; unpausing restarts a full 2000
// ms wait, and the next frame already runs play and places the marker.
TEST_F(Flow, PauseClearsTheIntroAndTogglesTimer1) {
  StartGame();
  Advance(1500);
  form.FormKeyDown('P', {});
  EXPECT_EQ(form.Game.Paused, 1);
  EXPECT_EQ(form.Game.LevelIntro, 0);
  EXPECT_FALSE(form.Timer1.Enabled());
  Frames(1);
  EXPECT_TRUE(HasText(form, "Pause", 370, 290, 25));
  EXPECT_FALSE(Drew("Level 1"));

  Advance(10000);
  form.FormKeyDown('P', {});
  EXPECT_EQ(form.Game.Paused, 0);
  EXPECT_EQ(form.Timer1.DueAt(), clock.NowMs() + 2000)
      << "a full wait from the moment play goes on";
  Frames(1);
  EXPECT_FALSE(Drew("Pause"));
  EXPECT_EQ(Live<Pricel_prosto>(), 1) << "play runs";
}

TEST_F(Flow, FrozenFramesRemoveBonuses) {
  StartPlaying();
  Frames(1);
  SpawnBonus(form, 3);
  SpawnBonus(form, 9);
  Frames(1);
  EXPECT_EQ(Live<TBonus>(), 2);
  form.FormKeyDown('P', {});
  Frames(1);
  EXPECT_EQ(Live<TBonus>(), 0);
  // Counting with true as well shows the removed bonuses are not kept as dead sprites.
  EXPECT_EQ(form.SpriteEngine.CountOf<TBonus>(true), 0) << "and freed";
}

}  // namespace
}  // namespace frothwick::gametest
