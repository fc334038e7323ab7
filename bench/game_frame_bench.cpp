// Benchmarks of the game's frame and start-up.
//  - The busiest game frame: four full counters, two portions sliding on every counter, the four
//    bonuses on screen, the barman, the gauge and the range marker. Each measured iteration is one
//    whole frame of the frame handler; the scene is built again (unmeasured) every few frames so
//    that the portions stay in flight.
//  - A running frame with 0, 8, 16 or 32 clients on the counters (logic only): the cost per
//    client should stay flat.
//  - Start-up: from opening the picture archive to the first frame drawn (the splash picture), and
//    to the whole archive decoded.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/main_form.h"
#include "app/scenes.h"
#include "game/bar.h"
#include "game/bonus.h"
#include "game/game_flow.h"
#include "game/portion.h"
#include "platform/audio_device.h"
#include "platform/sdl_surface.h"
#include "platform/window.h"

namespace frothwick {
namespace {

// Nobody arrives (a full counter would start a fight) and no bonus is drawn: every Random(n)
// answers n - 1.
class QuietRandom final : public RandomSource {
 public:
  int32_t Random(int32_t n) override { return n > 0 ? n - 1 : 0; }
  void Seed(uint64_t) override {}
};

class SilentErrors final : public ErrorReporter {
 public:
  void Report(const std::string&) override {}
};

struct BusyGame {
  explicit BusyGame(SurfaceBackend& surface)
      : services{clock, random, surface, window, input, waves, music, errors} {
    services.dataDir = FROTHWICK_DATA_DIR;
    form = std::make_unique<TMainForm>(services);
    form->ImageList.LoadFromFile(form->DataPath("Graphic.dxg"));
    std::string why;
    if (!form->InitializeSurface(why)) throw std::runtime_error("no surface: " + why);
    form->Flags.GameMusic = false;
    form->Flags.GameSound = false;
  }

  void Build() {
    TMainForm& f = *form;
    f.SpriteEngine.Clear();
    f.Scene = 0;
    f.SwitchScene(3);
    f.Timer1Timer();  // the level intro is over
    GameState& g = f.Game;
    g.BarmanCounter = 1;
    for (uint8_t row = 0; row < 4; ++row)
      for (uint8_t k = 0; k < 8; ++k)
        EnqueueClient(g, static_cast<uint8_t>((row + k) % 4), static_cast<uint8_t>(k % 5), row);
    g.QueueLength.fill(8);
    RebuildSlots(g);
    ShowClients(f);
    f.SpriteEngine.Add<Pricel_prosto>(f);
    for (int row = 0; row < 4; ++row)
      for (int n = 0; n < 2; ++n) {
        auto* cup = f.SpriteEngine.Add<TCup>(f, static_cast<uint8_t>((row + 2) % 4), uint8_t{8},
                                             4.0 * row, BarmanY(row + 1) + 10);
        cup->X += 60.0 * n;
      }
    for (int r : {0, 2, 6, 9}) SpawnBonus(f, r);
  }

  VirtualClock clock;
  QuietRandom random;
  HeadlessWindow window;
  ManualDirectionInput input;
  RecordingWaveList waves;
  NullMusicLibrary music;
  SilentErrors errors;
  Services services;
  std::unique_ptr<TMainForm> form;
};

// The busy game on that surface, or null with the benchmark skipped when it cannot start.
std::unique_ptr<BusyGame> StartBusyGame(benchmark::State& state, SurfaceBackend& surface) {
  try {
    return std::make_unique<BusyGame>(surface);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return nullptr;
  }
}

void RunBusyFrames(benchmark::State& state, SurfaceBackend& surface) {
  const std::unique_ptr<BusyGame> game = StartBusyGame(state, surface);
  if (game == nullptr) return;
  int frame = 0;
  for (auto _ : state) {
    if (frame++ % 8 == 0) game->Build();
    const auto start = std::chrono::steady_clock::now();
    game->form->DXTimerTimer();
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  state.counters["sprites"] = game->form->SpriteEngine.Count();
}

void BM_BusyGameFrame_Logic(benchmark::State& state) {
  NullSurfaceBackend surface;
  RunBusyFrames(state, surface);
}

void BM_BusyGameFrame_SoftwareDrawing(benchmark::State& state) {
  SdlSurface surface(nullptr, FindDistressFont(FROTHWICK_DATA_DIR), true);
  RunBusyFrames(state, surface);
}

BENCHMARK(BM_BusyGameFrame_Logic)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BusyGameFrame_SoftwareDrawing)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A running frame with the given number of clients spread over the four counters, nothing else in
// flight and nobody arriving.
void BM_ClientsOnCounters(benchmark::State& state) {
  NullSurfaceBackend surface;
  const std::unique_ptr<BusyGame> game = StartBusyGame(state, surface);
  if (game == nullptr) return;
  const auto clients = static_cast<int>(state.range(0));
  TMainForm& f = *game->form;
  f.SpriteEngine.Clear();
  f.Scene = 0;
  f.SwitchScene(3);
  f.Timer1Timer();  // the level intro is over
  GameState& g = f.Game;
  for (int i = 0; i < clients; ++i)
    EnqueueClient(g, static_cast<uint8_t>(i % 4), static_cast<uint8_t>(i % 5),
                  static_cast<uint8_t>(i % 4));
  for (uint8_t row = 0; row < 4; ++row)
    g.QueueLength[row] = static_cast<uint8_t>(g.Queues[row].Size());
  RebuildSlots(g);
  for (auto _ : state) f.DXTimerTimer();
  state.counters["clients"] = f.SpriteEngine.CountOf<TClient>();
}
BENCHMARK(BM_ClientsOnCounters)->Arg(0)->Arg(8)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

// Start-up as the real program does it: the splash is decoded on a worker thread while the rest
// of the archive waits; the first frame is drawn as soon as the splash is ready, and then the rest
// is decoded. "WholeArchive" waits for all.
void StartUp(benchmark::State& state, bool wholeArchive) {
  const std::string path = std::string(FROTHWICK_DATA_DIR) + "/Graphic.dxg";
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    SdlSurface surface(nullptr, "", true);
    auto load = std::make_unique<PictureLoad>(path, std::vector<std::string>{kSplashPicture}, true);
    std::string why;
    const Picture* splash = load->WaitFor(kSplashPicture);
    if (splash == nullptr || !surface.Initialize(false, why)) {
      state.SkipWithError("no splash picture or no surface");
      return;
    }
    surface.DrawFrame(*splash, 0, 0, 0);
    surface.Flip();
    load->GoOn();
    ImageList list;
    if (wholeArchive) {
      list.Adopt(std::move(load));
      list.LoadFromFile(path);
    }
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    if (!wholeArchive) {
      list.Adopt(std::move(load));
      list.LoadFromFile(path);  // the rest of the archive, unmeasured
    }
  }
}
void BM_StartUp_FirstFrame(benchmark::State& state) {
  StartUp(state, false);
}
void BM_StartUp_WholeArchive(benchmark::State& state) {
  StartUp(state, true);
}
BENCHMARK(BM_StartUp_FirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUp_WholeArchive)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace frothwick

BENCHMARK_MAIN();
