// Saving the settings file when the world is hostile: planted links, a settings file kept in a
// dotfiles folder, a file-size limit, and a save killed at any moment.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "persist/config_file.h"
#include "temp_folder.h"

namespace frothwick {
namespace {

namespace fs = std::filesystem;

class SavingSettings : public TempFolderTest {
 protected:
  SavingSettings() : TempFolderTest("frothwick-save") {}
  void SetUp() override {
    TempFolderTest::SetUp();
    fs::create_directories(dir_ / "game");
    fs::create_directories(dir_ / "elsewhere");
    path_ = (dir_ / "game" / "Config.cfg").string();
  }
  static std::string Listing(const fs::path& dir) {
    std::string names;
    for (const auto& e : fs::directory_iterator(dir)) names += e.path().filename().string() + " ";
    return names;
  }

  std::string path_;
};

// A link planted under the temporary file's name, pointing at a file elsewhere or at a name that
// does not exist yet: the save writes neither, and Config.cfg becomes a plain file.
TEST_F(SavingSettings, PlantedTemporaryLinkIsNotFollowed) {
  const fs::path victim = dir_ / "elsewhere" / "victim";
  const fs::path absent = dir_ / "elsewhere" / "made-by-the-game";
  for (const fs::path& to : {victim, absent}) {
    Put(victim, "precious");
    fs::remove(path_ + ".tmp");
    fs::create_symlink(to, path_ + ".tmp");
    std::string error;
    ASSERT_TRUE(WriteFileReplacing(path_, "settings", error)) << error;
    EXPECT_EQ(Slurp(victim), "precious");
    EXPECT_FALSE(fs::exists(absent));
    EXPECT_FALSE(fs::is_symlink(path_));
    EXPECT_EQ(Slurp(path_), "settings");
    EXPECT_EQ(Listing(dir_ / "game"), "Config.cfg ");
  }
}

// A settings file that is a link (relative, absolute, a chain, or naming a file not made yet)
// keeps its link; the file at its end is replaced, with no temporary file left on either side.
TEST_F(SavingSettings, LinkedSettingsFileKeepsItsLink) {
  const fs::path dotfiles = dir_ / "elsewhere";
  const fs::path target = dotfiles / "frothwick.cfg";
  struct Case {
    const char* what;
    fs::path link;
    bool targetExists;
  } cases[] = {
      {"relative", fs::path("..") / "elsewhere" / "frothwick.cfg", true},
      {"absolute", target, true},
      {"chain", dotfiles / "middle", true},
      {"not made yet", target, false},
  };
  fs::create_symlink("frothwick.cfg", dotfiles / "middle");
  for (const Case& c : cases) {
    fs::remove(path_);
    fs::remove(target);
    if (c.targetExists) Put(target, "old");
    fs::create_symlink(c.link, path_);
    std::string error;
    ASSERT_TRUE(WriteFileReplacing(path_, "new", error)) << c.what << ": " << error;
    EXPECT_TRUE(fs::is_symlink(path_)) << c.what;
    EXPECT_EQ(fs::read_symlink(path_), c.link) << c.what;
    EXPECT_EQ(Slurp(target), "new") << c.what;
    EXPECT_EQ(Listing(dir_ / "game"), "Config.cfg ") << c.what;
    EXPECT_FALSE(fs::exists(target.string() + ".tmp")) << c.what;
  }
  // A loop of links is an error, not a hang, and writes nothing.
  fs::remove(path_);
  fs::create_symlink("Config.cfg", path_);
  std::string error;
  EXPECT_FALSE(WriteFileReplacing(path_, "new", error));
  EXPECT_NE(error.find("links"), std::string::npos) << error;
}

// The real driver under a file-size limit far below the settings file: the start's save fails,
// says so, keeps the old file, and the program ends normally rather than by SIGXFSZ.
TEST_F(SavingSettings, FileSizeLimitFailsTheSaveNotTheGame) {
  const std::string old = ConfigText(ConfigSettings{});
  Put(path_, old);
  Put(dir_ / "start.script", "start\n");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_DFL);
    const rlimit limit{64, 64};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const std::string driver = FROTHWICK_BUILD_DIR "/frothwick-script";
    const std::string work = (dir_ / "game").string();
    const std::string script = (dir_ / "start.script").string();
    ::execl(driver.c_str(), driver.c_str(), "--data", FROTHWICK_DATA_DIR, "--music",
            FROTHWICK_MUSIC_DIR, "--no-render", "--workdir", work.c_str(), script.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Slurp(path_), old);
  EXPECT_EQ(Listing(dir_ / "game"), "Config.cfg ");
}

// Saves killed at random moments: the file is always whole, either the old or the new one, and
// the next save after a kill succeeds (whatever the killed one left behind).
TEST_F(SavingSettings, SaveKilledAtAnyMomentLeavesTheOldOrTheNewFile) {
  ConfigSettings a;
  ConfigSettings b;
  b.playerName = "KILLED";
  b.highScores[0].Score = 123456;
  const std::string textA = ConfigText(a);
  const std::string textB = ConfigText(b);
  Put(path_, textA);
  // Kills land anywhere within about two saves' time on this disk.
  const auto started = std::chrono::steady_clock::now();
  std::string timing;
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(WriteFileReplacing(path_, textA, timing)) << timing;
  const auto twoSaves =
      std::max<int64_t>(200, std::chrono::duration_cast<std::chrono::microseconds>(
                                 std::chrono::steady_clock::now() - started)
                                     .count() /
                                 2);
  std::mt19937 random(20261217);
  int sawB = 0;
  for (int round = 0; round < 100; ++round) {
    const std::string& next = round % 2 == 0 ? textB : textA;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Tell the parent the saving starts now, so a slow fork on a busy machine does not eat the
      // window in which the kill should land.
      ::close(ready[0]);
      const char go = 1;
      if (::write(ready[1], &go, 1) != 1) ::_exit(1);
      std::string error;
      for (;;) WriteFileReplacing(path_, next, error);
    }
    ::close(ready[1]);
    char go = 0;
    ASSERT_EQ(::read(ready[0], &go, 1), 1);
    ::close(ready[0]);
    // The window widens over the rounds, so some kills surely land after a finished save even
    // when the machine is slower than during the measurement above.
    const int64_t window = twoSaves * (1 + round / 25);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % window));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::string now = Slurp(path_);
    ASSERT_TRUE(now == textA || now == textB)
        << "round " << round << ": " << now.size() << " bytes";
    sawB += now == textB ? 1 : 0;
    std::string error;
    ASSERT_TRUE(WriteFileReplacing(path_, now, error)) << error;
    EXPECT_EQ(Listing(dir_ / "game"), "Config.cfg ");
  }
  EXPECT_GT(sawB, 0) << "no save ever finished before its kill";
}

}  // namespace
}  // namespace frothwick
