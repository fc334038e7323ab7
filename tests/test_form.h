// A main window on null and recording services, for tests of the game logic: a virtual clock, a
// scripted generator, a surface that draws nothing, a window in memory, effects that are only
// remembered, and the real picture archive of the build.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/frame_loop.h"
#include "app/main_form.h"
#include "platform/audio_device.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/random.h"
#include "platform/surface.h"
#include "platform/window.h"

namespace frothwick::testing {

class RecordingReporter final : public ErrorReporter {
 public:
  void Report(const std::string& message) override { messages.push_back(message); }
  std::vector<std::string> messages;
};

struct TestForm {
  VirtualClock clock;
  Pcg32 random;
  NullSurfaceBackend surface;
  HeadlessWindow window;
  ManualDirectionInput input;
  RecordingWaveList waves;
  NullMusicLibrary music;
  RecordingReporter errors;
  std::filesystem::path workDir;
  std::unique_ptr<Services> services;
  std::unique_ptr<TMainForm> form;

  TestForm() {
    workDir = std::filesystem::temp_directory_path() /
              ("frothwick-test-" + std::to_string(reinterpret_cast<uintptr_t>(this)) + "-" +
               std::to_string(counter()++));
    std::filesystem::remove_all(workDir);
    std::filesystem::create_directories(workDir);
    services = std::make_unique<Services>(
        Services{clock, random, surface, window, input, waves, music, errors});
    services->dataDir = FROTHWICK_DATA_DIR;
    services->musicDir = FROTHWICK_MUSIC_DIR;
    services->configPath = (workDir / "Config.cfg").string();
    services->onlineConfigPath = (workDir / "Online.cfg").string();
    form = std::make_unique<TMainForm>(*services);
  }
  ~TestForm() {
    form.reset();
    std::error_code ec;
    std::filesystem::remove_all(workDir, ec);
  }

  // Program entry up to the first showing of the window.
  void Start() {
    form->FormCreate();
    form->Show();
  }
  // Moves the clock, running every tick due on the way.
  void Advance(int64_t ms) {
    const int64_t target = clock.NowMs() + ms;
    while (true) {
      const auto due = NextTickDue(*form);
      if (!due || *due > target) break;
      if (*due > clock.NowMs()) clock.Set(*due);
      RunOneDueTick(*form);
    }
    clock.Set(target);
  }
  void Frames(int n) { Advance(static_cast<int64_t>(n) * FrameTimer::kIntervalMs); }
  int Count(std::string_view cls) const {
    int n = 0;
    for (int i = 0; i < form->SpriteEngine.Count(); ++i)
      if (form->SpriteEngine.Items(i)->ClassName() == cls && !form->SpriteEngine.Items(i)->Dead())
        ++n;
    return n;
  }

 private:
  static int& counter() {
    static int n = 0;
    return n;
  }
};

}  // namespace frothwick::testing
