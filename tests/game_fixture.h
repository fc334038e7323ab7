// A game on a headless main window: pictures made in memory, a random source that answers from a
// queue, a virtual clock, and helpers to run frames and Timer1 ticks.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/main_form.h"
#include "game/bar.h"
#include "game/barman.h"
#include "game/bonus.h"
#include "game/bottle.h"
#include "game/game_flow.h"
#include "game/portion.h"
#include "platform/audio_device.h"
#include "platform/surface.h"
#include "platform/window.h"

namespace frothwick::gametest {

// Answers queued for one bound first, then the general queue; once both are empty every Random(n)
// answers n - 1 (no arrival, no bonus at the first level's chance, the bottom row). Every draw is
// logged as (n, value).
class QueuedRandom final : public RandomSource {
 public:
  int32_t Random(int32_t n) override {
    int32_t v = n - 1;
    std::deque<int32_t>& mine = perBound[n];
    std::deque<int32_t>* from = !mine.empty() ? &mine : !queue.empty() ? &queue : nullptr;
    if (from != nullptr) {
      v = from->front();
      from->pop_front();
      EXPECT_TRUE(v >= 0 && v < n) << "queued " << v << " answers Random(" << n << ")";
      v = std::clamp(v, 0, std::max(n - 1, 0));
    }
    log.emplace_back(n, v);
    return v;
  }
  void QueueFor(int32_t n, std::initializer_list<int32_t> values) {
    perBound[n].insert(perBound[n].end(), values);
  }
  // How many draws of Random(n) the log holds.
  int Draws(int32_t n) const {
    return static_cast<int>(
        std::count_if(log.begin(), log.end(), [n](const auto& d) { return d.first == n; }));
  }
  void Seed(uint64_t) override {}
  void Queue(std::initializer_list<int32_t> values) { queue.insert(queue.end(), values); }
  // The bounds of the draws since the last call, in order.
  std::vector<int32_t> TakeBounds() {
    std::vector<int32_t> bounds;
    for (const auto& [n, v] : log) bounds.push_back(n);
    log.clear();
    return bounds;
  }

  std::deque<int32_t> queue;
  std::map<int32_t, std::deque<int32_t>> perBound;
  std::vector<std::pair<int32_t, int32_t>> log;
};

class NullErrors final : public ErrorReporter {
 public:
  void Report(const std::string& message) override { ADD_FAILURE() << message; }
};

// Picture sizes of the test art. Every pixel is opaque.
struct TestArt {
  int barmanFrames = 4;
  int bottleFrames = 11;
  int cupFrames = 4;
};

inline void AddPicture(ImageList& list, const std::string& name, int w, int h, int frames) {
  list.Add(name, w * frames, h,
           std::vector<uint32_t>(static_cast<size_t>(w * frames * h), 0xFF808080u), w, h);
}

inline void AddTestArt(ImageList& list, const TestArt& art) {
  for (int c = 0; c < 4; ++c) {
    AddPicture(list, "player" + std::to_string(c), 90, 110, art.barmanFrames);
    AddPicture(list, "cup" + std::to_string(c) + "_anim", 30, 40, art.cupFrames);
    for (int k = 0; k < 4; ++k)
      AddPicture(list, "client_" + std::to_string(k) + "_" + std::to_string(c), 50, 100, 1);
  }
  AddPicture(list, "client_alkash", 50, 100, 1);
  AddPicture(list, "fight", 90, 110, 4);
  AddPicture(list, "pricel", 40, 20, 3);
  AddPicture(list, "bottle", 60, 240, art.bottleFrames);
  for (const char* bonus : {"Life", "Dollar", "med", "bomb"}) AddPicture(list, bonus, 40, 40, 1);
  AddPicture(list, "main", 80, 60, 1);
  AddPicture(list, "palka", 2, 30, 1);
  AddPicture(list, "fon_high_scores", 80, 60, 1);
  AddPicture(list, "bgGameOver", 80, 60, 1);
  AddPicture(list, "menu", 80, 60, 1);
  for (const char* panel : {"Exit_Main", "Exit_Main_Word", "Exit_Main_Yes", "Exit_Main_No",
                            "Enter_Name", "Enter_Name_Send"})
    AddPicture(list, panel, 100, 50, 1);
}

class GameFixture : public ::testing::Test {
 protected:
  explicit GameFixture(TestArt art = {}) {
    AddTestArt(form.ImageList, art);
    std::string why;
    form.InitializeSurface(why);
  }

  // Starts a game (the barman's three draws answered from the queue first) and ends its intro.
  void StartGame(std::initializer_list<int32_t> barmanDraws = {0, 0, 0}) {
    random.Queue(barmanDraws);
    form.SwitchScene(3);
  }
  void StartPlaying(std::initializer_list<int32_t> barmanDraws = {0, 0, 0}) {
    StartGame(barmanDraws);
    Tick();
    random.log.clear();
  }
  void Frames(int n) {
    for (int k = 0; k < n; ++k) form.DXTimerTimer();
  }
  // Delivers Timer1's tick now, as the message loop would when it is due.
  void Tick() {
    form.Timer1.Delivered();
    form.Timer1Timer();
  }
  void Advance(int64_t ms) { clock.Set(clock.NowMs() + ms); }

  // Puts clients on a row's slots, described left to right from slot 1: '.' empty (only before
  // the first client), 'R' colour 0, 'B' colour 1, 'G' colour 2, 'Y' colour 3, 'A' any drink.
  void PutClients(int row, const std::string& slots, uint8_t kind = 0) {
    for (char c : slots) {
      if (c == '.') continue;
      const uint8_t colour = c == 'R' ? 0 : c == 'B' ? 1 : c == 'G' ? 2 : 3;
      EnqueueClient(form.Game, colour, c == 'A' ? 4 : kind, static_cast<uint8_t>(row));
    }
    RebuildSlots(form.Game);
  }
  std::string SlotsOf(int row) const {
    std::string out;
    for (uint8_t code : form.Game.Slots[static_cast<size_t>(row)])
      out += "RBGYA."[std::min<int>(code, 5)];
    return out;
  }

  template <class T>
  T* Find() {
    for (int i = 0; i < form.SpriteEngine.Count(); ++i)
      if (auto* s = dynamic_cast<T*>(form.SpriteEngine.Items(i)); s != nullptr && !s->Dead())
        return s;
    return nullptr;
  }
  template <class T>
  int Live() const {
    return form.SpriteEngine.CountOf<T>();
  }
  bool Drew(const std::string& text) const {
    for (const DrawnText& t : form.LastFrameTexts())
      if (t.text == text) return true;
    return false;
  }

  VirtualClock clock;
  QueuedRandom random;
  NullSurfaceBackend surface;
  HeadlessWindow window;
  ManualDirectionInput input;
  RecordingWaveList waves;
  NullMusicLibrary music;
  NullErrors errors;
  Services services{clock, random, surface, window, input, waves, music, errors};
  TMainForm form{services};
};

}  // namespace frothwick::gametest
