// The state of a running game that lives outside the sprites: phase flags, factors, the aiming
// state and the bar itself (the four client queues and the table of what stands at each place).
// The counters Level, Score, Lives and Served are fields of the main window.
#pragma once

#include <array>
#include <cstdint>

namespace frothwick {

// One queued client.
struct QueueNode {
  uint8_t DrinkCode = 0;  // 0..3 a colour, 4 any drink
  uint8_t Kind = 0;       // 0..4
  uint8_t Row = 0;        // the counter row 0..3 it queues at
};

// The clients of one counter, newest first. A counter never holds more than eight.
class ClientQueue {
 public:
  static constexpr int kCapacity = 8;

  int Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  // The j-th client from the head (0 = the newest).
  const QueueNode& Node(int j) const { return nodes_[static_cast<size_t>(j)]; }
  // Adds a client at the head; a full queue takes nobody.
  bool PushNewest(const QueueNode& node) {
    if (size_ >= kCapacity) return false;
    for (int j = size_; j > 0; --j)
      nodes_[static_cast<size_t>(j)] = nodes_[static_cast<size_t>(j - 1)];
    nodes_[0] = node;
    ++size_;
    return true;
  }
  // Removes the j-th client from the head; the older ones close up behind it.
  void Remove(int j) {
    if (j < 0 || j >= size_) return;
    for (int k = j; k + 1 < size_; ++k)
      nodes_[static_cast<size_t>(k)] = nodes_[static_cast<size_t>(k + 1)];
    --size_;
  }
  void Clear() { size_ = 0; }

 private:
  std::array<QueueNode, kCapacity> nodes_{};
  int size_ = 0;
};

// Drink codes in the slot table.
constexpr uint8_t kAnyDrink = 4;
constexpr uint8_t kEmptySlot = 5;

struct GameState {
  // Phases and factors of the game flow.
  uint8_t LevelIntro = 0;
  uint8_t LevelCompleted = 0;
  uint8_t LifeLost = 0;
  uint8_t Fight = 0;
  uint8_t GameOver = 0;
  uint8_t Paused = 0;
  uint32_t LevelGoal = 10;
  double ArrivalRate = 1.0;
  double BonusChance = 0.5;
  uint8_t BonusRequest = 0;
  // Aiming: where the next portion goes.
  int32_t Range = 0;
  int32_t BarmanCounter = 0;
  uint8_t ThrowRequest = 0;
  int32_t ThrowRange = 0;
  int32_t ThrowCounter = 0;
  uint8_t Throwing = 0;
  uint8_t CatchPending = 0;
  int32_t CaughtColour = 0;
  // The bar: one queue per counter row (0 = the top counter), the number of clients in each, and
  // the drink code standing at each of the eight places of each row (rebuilt from the queues).
  std::array<ClientQueue, 4> Queues{};
  std::array<uint8_t, 4> QueueLength{};
  std::array<std::array<uint8_t, 8>, 4> Slots = [] {
    std::array<std::array<uint8_t, 8>, 4> empty{};
    for (auto& row : empty) row.fill(kEmptySlot);
    return empty;
  }();
};

}  // namespace frothwick
