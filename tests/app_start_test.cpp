// Start-up failures end with a message for the player, never an abort: a damaged archive, and
// memory running out while the archives are read.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "app/program.h"
#include "platform/error.h"
#include "test_form.h"

namespace frothwick {
namespace {

// A wave list whose LoadFromFile always throws: std::bad_alloc when outOfMemory_ is set, otherwise
// a PlatformError naming the archive; Play and Stop do nothing.
class FailingWaves final : public WaveList {
 public:
  explicit FailingWaves(bool outOfMemory) : outOfMemory_(outOfMemory) {}
  void LoadFromFile(const std::string& path) override {
    if (outOfMemory_) throw std::bad_alloc();
    throw PlatformError("The sound archive \"" + path + "\" is damaged.");
  }
  void Play(const std::string&) override {}
  void Stop(const std::string&) override {}
  void StopAll() override {}

 private:
  bool outOfMemory_;
};

TEST(StartGame, ArchiveFailuresAndMemoryRunningOutGiveAMessage) {
  for (const bool outOfMemory : {false, true}) {
    testing::TestForm t;
    FailingWaves waves(outOfMemory);
    // Every service comes from the test form except the wave list, so the sound archive load is
    // the only step that fails.
    Services services{t.clock, t.random, t.surface, t.window, t.input, waves, t.music, t.errors};
    services.dataDir = FROTHWICK_DATA_DIR;
    services.musicDir = FROTHWICK_MUSIC_DIR;
    services.configPath = (t.workDir / "Config.cfg").string();
    TMainForm form(services);
    bool shown = false;
    std::string message;
    // On either failure StartGame must return false, call the callback and leave a message naming
    // the cause, not abort.
    EXPECT_FALSE(StartGame(
        form, [&] { shown = true; }, message));
    EXPECT_TRUE(shown);
    EXPECT_NE(message.find(outOfMemory ? "not enough memory" : "is damaged"), std::string::npos)
        << message;
  }
  // With the form's own working services, StartGame succeeds with a null callback and leaves the
  // message empty.
  testing::TestForm t;
  std::string message;
  EXPECT_TRUE(StartGame(*t.form, nullptr, message)) << message;
  EXPECT_TRUE(message.empty());
}

}  // namespace
}  // namespace frothwick
