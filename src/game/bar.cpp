/*
 * Keeps the four client queues and derives the rest from them: the slot table, the client sprites,
 * and the points and sound of a served client. Positions come from fixed formulas clamped to the
 * valid slot, row and counter ranges, so out-of-range numbers land on the nearest end.
 */
#include "game/bar.h"

#include <algorithm>

#include "app/main_form.h"
#include "audio/sound.h"

namespace frothwick {

namespace {

constexpr int32_t kScoreByKind[5] = {30, 50, 20, 40, 10};
constexpr const char* kKindSound[5] = {"rig_vandrel", "rig_fatboy", "rig_vandrel", "rig_fatlady",
                                       "rig_noname"};

bool ValidRow(uint8_t row) {
  return row < 4;
}

}  // namespace

double SlotX(int slot) {
  // Slot 3 gives 275 + 68 × 2 = 411. Slot 0 clamps to slot 1 and slot 12 clamps to slot 8.
  return 275.0 + 68.0 * (std::clamp(slot, 1, 8) - 1);
}

double CounterFloorY(int row) {
  return 155.0 + 130.0 * std::clamp(row, 0, 3);
}

double BarmanY(int counter) {
  return 10.0 + 130.0 * (std::clamp(counter, 1, 4) - 1);
}

int32_t ScoreByKind(uint8_t kind) {
  return kind < 5 ? kScoreByKind[kind] : 0;
}

const char* KindSound(uint8_t kind) {
  return kind < 5 ? kKindSound[kind] : kKindSound[4];
}

void EnqueueClient(GameState& game, uint8_t colour, uint8_t kind, uint8_t row) {
  if (!ValidRow(row)) return;
  // Kind 4 clients take any drink, so they get kAnyDrink instead of the colour drawn.
  const QueueNode node{kind == 4 ? kAnyDrink : colour, kind, row};
  if (game.Queues[row].PushNewest(node)) ++game.QueueLength[row];
}

void ServeClient(TMainForm& form, uint8_t position, uint8_t row) {
  GameState& game = form.Game;
  if (!ValidRow(row) || position < 1) return;
  ClientQueue& queue = game.Queues[row];
  // Position 1 is queue index 0, the newest client, so a position past the queue's size is
  // ignored.
  if (queue.Size() < position) return;
  const uint8_t kind = queue.Node(position - 1).Kind;
  queue.Remove(position - 1);
  if (game.QueueLength[row] > 0) --game.QueueLength[row];
  // During a fight the client leaves without being counted, scoring or playing a sound.
  if (game.Fight != 0) return;
  ++form.Served;
  PlayEffect(form, KindSound(kind));
  form.Score += ScoreByKind(kind);
}

void RebuildSlots(GameState& game) {
  for (size_t r = 0; r < 4; ++r) {
    const ClientQueue& queue = game.Queues[r];
    const int n = std::min<int>(game.QueueLength[r], queue.Size());
    auto& row = game.Slots[r];
    // Queue index j goes to slot 7 - j. With three clients, indices 0, 1 and 2 fill slots 7, 6 and
    // 5, and the next loop marks slots 0 to 4 empty.
    for (int j = 0; j < n; ++j) row[static_cast<size_t>(7 - j)] = queue.Node(j).DrinkCode;
    for (int place = 0; place <= 7 - n; ++place) row[static_cast<size_t>(place)] = kEmptySlot;
  }
}

void ClearQueues(GameState& game) {
  for (ClientQueue& queue : game.Queues) queue.Clear();
}

void EmptyBar(GameState& game) {
  game.QueueLength.fill(0);
  ClearQueues(game);
  RebuildSlots(game);
}

std::string ClientPicture(uint8_t kind, uint8_t drinkCode) {
  if (kind > 3 && drinkCode == kAnyDrink) return "client_alkash";
  std::string name = "client_";
  name += static_cast<char>('0' + std::min<int>(kind, 9));
  name += '_';
  name += static_cast<char>('0' + std::min<int>(drinkCode, 9));
  return name;
}

TClient::TClient(SpriteEngine& engine, TMainForm& form, uint8_t kind, uint8_t drinkCode)
    : TImageSprite(engine), Kind(kind), DrinkCode(drinkCode) {
  SetImage(form.ImageList.Lookup(ClientPicture(kind, drinkCode)));
  SetZ(800);
}

void ShowClients(TMainForm& form) {
  const GameState& game = form.Game;
  for (int r = 0; r < 4; ++r) {
    const ClientQueue& queue = game.Queues[static_cast<size_t>(r)];
    for (int j = 0; j < queue.Size(); ++j) {
      const QueueNode& node = queue.Node(j);
      auto* client = form.SpriteEngine.Add<TClient>(form, node.Kind, node.DrinkCode);
      // Index j stands at slot 8 - j, shifted 4 px left per row. For row 2 and j = 0, x = 751 - 8
      // = 743, and the sprite is centred on it by half its width.
      const double x = SlotX(8 - j) - kRowShift * r;
      client->X = x - client->Width / 2.0;
      client->Y = CounterFloorY(r) - client->Height;
    }
  }
}

}  // namespace frothwick
