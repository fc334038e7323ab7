// Arbitrary bytes as "Config.cfg", read by LoadConfig into a headless main window. Reading must
// never fail, and what it read must survive being written and read again unchanged.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "app/main_form.h"
#include "persist/config_file.h"
#include "platform/audio_device.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/random.h"
#include "platform/surface.h"
#include "platform/window.h"

namespace {

using namespace frothwick;

class SilentWaves final : public WaveList {
 public:
  void LoadFromFile(const std::string&) override {}
  void Play(const std::string&) override {}
  void Stop(const std::string&) override {}
  void StopAll() override {}
};

class IgnoredErrors final : public ErrorReporter {
 public:
  void Report(const std::string&) override {}
};

struct Headless {
  VirtualClock clock;
  Pcg32 random;
  NullSurfaceBackend surface;
  HeadlessWindow window;
  ManualDirectionInput input;
  SilentWaves waves;
  NullMusicLibrary music;
  IgnoredErrors errors;
  Services services{clock, random, surface, window, input, waves, music, errors};
  std::unique_ptr<TMainForm> form;
};

Headless& World() {
  static Headless* world = [] {
    auto* w = new Headless;
    // A private file on a memory file system when there is one.
    const std::filesystem::path dir =
        std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    w->services.configPath =
        (dir / ("frothwick-fuzz-" + std::to_string(::getpid()) + ".cfg")).string();
    w->form = std::make_unique<TMainForm>(w->services);
    std::atexit([] { std::remove(World().services.configPath.c_str()); });
    // Damaged score lines are reported on every run; keep libFuzzer's own output readable.
    std::cerr.rdbuf(nullptr);
    return w;
  }();
  return *world;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Headless& world = World();
  TMainForm& form = *world.form;
  const std::string& path = world.services.configPath;
  {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }

  // The start values, as FormCreate leaves them before reading.
  form.Flags.GameFullScreen = false;
  form.Flags.GameMusic = true;
  form.Flags.GameSound = true;
  form.Edit1.Text.clear();
  form.Edit2.Text.clear();
  form.HighScores = DefaultHighScores();
  LoadConfig(form);

  Check(form.Country == form.Edit1.Text && form.PlayerName == form.Edit2.Text);
  const ConfigSettings loaded = SettingsOf(form);

  ConfigSettings again;
  const ConfigReadResult result = ReadConfigText(ConfigText(loaded), again);
  Check(result.damagedScoreLines.empty());
  Check(again.fullScreen == loaded.fullScreen && again.music == loaded.music &&
        again.sound == loaded.sound && again.country == loaded.country &&
        again.playerName == loaded.playerName);
  for (size_t k = 0; k < loaded.highScores.size(); ++k) {
    // An empty name is written as an empty line, which leaves the default in place.
    const std::string expectedName =
        loaded.highScores[k].Name.empty() ? DefaultHighScores()[k].Name : loaded.highScores[k].Name;
    Check(again.highScores[k].Name == expectedName);
    Check(again.highScores[k].Score == loaded.highScores[k].Score);
  }
  return 0;
}
