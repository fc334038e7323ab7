// The bar: four counters stacked on the screen, numbered 1 (top) to 4, each with a queue of at
// most eight clients. The queues are the truth; the slot table and the client sprites are views of
// them, rebuilt on demand.
//
// Geometry: slot centres run 275, 343, ... 751 on the top counter, and every counter is drawn four
// pixels further left than the one above it. Clients of row r stand on y = 155 + 130r; the barman's
// top edge at counter c is 10 + 130(c - 1).
#pragma once

#include <cstdint>
#include <string>

#include "game/game_state.h"
#include "platform/sprite_engine.h"

namespace frothwick {

class TMainForm;

// Horizontal centre of slot 1..8 on the top counter.
double SlotX(int slot);
// Pixels every counter row is shifted left relative to the top one.
constexpr double kRowShift = 4.0;
// The line the clients of row 0..3 stand on.
double CounterFloorY(int row);
// Top edge of the barman's picture at counter 1..4.
double BarmanY(int counter);

// Points and sound of a served client, by kind.
int32_t ScoreByKind(uint8_t kind);
const char* KindSound(uint8_t kind);

// Adds a client at the head of a row's queue: drink code 4 for kind 4, else the colour.
void EnqueueClient(GameState& game, uint8_t colour, uint8_t kind, uint8_t row);
// Removes the client at a position of a row's queue, counted from the newest (1). Outside a fight
// the client counts as served, scores its points and plays its sound.
void ServeClient(TMainForm& form, uint8_t position, uint8_t row);
// Recomputes the slot table from the queues: the newest client stands at slot 8.
void RebuildSlots(GameState& game);
// Empties the four queues (their lengths are the callers' business).
void ClearQueues(GameState& game);
// Empties the bar: the queues, their lengths and the slot table.
void EmptyBar(GameState& game);
// Creates one client sprite per queued client.
void ShowClients(TMainForm& form);

// A client at the bar: only a picture of a queued client, rebuilt every running frame.
class TClient : public TImageSprite {
 public:
  TClient(SpriteEngine& engine, TMainForm& form, uint8_t kind, uint8_t drinkCode);
  FROTHWICK_SPRITE_CLASS(TClient)

  uint8_t Kind;
  uint8_t DrinkCode;
};

// The picture name of a client: "client_alkash" or "client_<kind>_<colour>".
std::string ClientPicture(uint8_t kind, uint8_t drinkCode);

}  // namespace frothwick
