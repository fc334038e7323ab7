// The bar model: queues, the slot table, serving a client and the client sprites.
#include <gtest/gtest.h>

#include "game_fixture.h"

namespace frothwick::gametest {
namespace {

using Bar = GameFixture;

TEST_F(Bar, SlotsFillFromTheRight) {
  PutClients(1, "RBG");       // oldest first
  PutClients(2, "RBGYRBGY");  // a full counter
  EXPECT_EQ(SlotsOf(0), "........");
  EXPECT_EQ(SlotsOf(1), ".....RBG");  // the newest at slot 8
  EXPECT_EQ(SlotsOf(2), "RBGYRBGY");  // the oldest at slot 1
  EXPECT_EQ(form.Game.QueueLength[1], 3);
  EXPECT_EQ(form.Game.Queues[1].Node(0).DrinkCode, 2) << "the head is the newest client";
}

TEST_F(Bar, ServingAPosition) {
  struct Case {
    const char* queue;
    uint8_t position;
    const char* after;
    int32_t points;
  };
  const Case cases[] = {
      {"RB", 3, "......RB", 0},     // nobody stands there
      {"R", 1, "........", 30},     // the only client
      {"RBGY", 4, ".....BGY", 30},  // the oldest: the others stay where they stood
      {"RBGY", 1, ".....RBG", 30},  // the newest: everyone behind moves up
      {"RBGY", 2, ".....RBY", 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.queue) + " position " + std::to_string(c.position));
    form.Game.QueueLength.fill(0);
    ClearQueues(form.Game);
    form.Score = 0;
    form.Served = 0;
    PutClients(0, c.queue);
    ServeClient(form, c.position, 0);
    RebuildSlots(form.Game);
    EXPECT_EQ(SlotsOf(0), c.after);
    EXPECT_EQ(form.Score, c.points);
    EXPECT_EQ(form.Served, c.points != 0 ? 1 : 0);
    EXPECT_EQ(form.Game.QueueLength[0], form.Game.Queues[0].Size());
  }
}

TEST_F(Bar, ServedClientsScoreAndSoundByKind) {
  const std::pair<int32_t, const char*> expected[] = {{30, "rig_vandrel"},
                                                      {50, "rig_fatboy"},
                                                      {20, "rig_vandrel"},
                                                      {40, "rig_fatlady"},
                                                      {10, "rig_noname"}};
  for (uint8_t kind = 0; kind < 5; ++kind) {
    EnqueueClient(form.Game, 2, kind, 3);
    const int32_t before = form.Score;
    waves.played.clear();
    ServeClient(form, 1, 3);
    EXPECT_EQ(form.Score - before, expected[kind].first) << "kind " << int(kind);
    EXPECT_EQ(waves.played, std::vector<std::string>{expected[kind].second});
  }
}

TEST_F(Bar, DuringAFightServingOnlyRemoves) {
  PutClients(0, "RRR");
  form.Game.Fight = 1;
  ServeClient(form, 1, 0);
  EXPECT_EQ(form.Game.QueueLength[0], 2);
  EXPECT_EQ(form.Score, 0);
  EXPECT_EQ(form.Served, 0);
  EXPECT_TRUE(waves.played.empty());
}

TEST_F(Bar, AnyDrinkClientKeepsCodeFourWhateverItsColour) {
  EnqueueClient(form.Game, 2, 4, 0);
  EXPECT_EQ(form.Game.Queues[0].Node(0).DrinkCode, kAnyDrink);
  ShowClients(form);
  const TClient* client = Find<TClient>();
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->Image->name, "client_alkash");
}

// Clients stand centred on their slot, shifted 4 pixels left per counter row, feet on the row's
// floor line.
TEST_F(Bar, ClientSpritesStandOnTheirSlots) {
  PutClients(3, "YB", 1);
  ShowClients(form);
  std::vector<std::pair<double, double>> places;
  std::vector<std::string> pictures;
  for (int i = 0; i < form.SpriteEngine.Count(); ++i)
    if (auto* c = dynamic_cast<TClient*>(form.SpriteEngine.Items(i))) {
      places.emplace_back(c->X, c->Y);
      pictures.push_back(c->Image->name);
      EXPECT_EQ(c->Z(), 800);
    }
  // The newest (B) at slot 8, then Y at slot 7; pictures 50 x 100.
  const std::vector<std::pair<double, double>> expected = {{751 - 12 - 25, 545 - 100},
                                                           {683 - 12 - 25, 545 - 100}};
  EXPECT_EQ(places, expected);
  EXPECT_EQ(pictures, (std::vector<std::string>{"client_1_1", "client_1_3"}));
}

}  // namespace
}  // namespace frothwick::gametest
