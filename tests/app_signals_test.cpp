// The real game under a termination signal (a logout, `kill`, Ctrl+C, a closed terminal): it saves
// the settings and ends normally instead of dying with what the player changed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace frothwick {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Waits until `done` holds or the time is up.
template <typename Done>
bool WaitFor(Done done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

TEST(QuitSignalTest, TheGameSavesItsSettingsAndEndsCleanly) {
  const std::string game = std::string(FROTHWICK_BUILD_DIR) + "/frothwick";
  ASSERT_TRUE(fs::exists(game));
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    const fs::path dir = fs::temp_directory_path() / ("frothwick-signal-" + std::to_string(sig) +
                                                      "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path config = dir / "Config.cfg";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (chdir(dir.c_str()) == 0) execl(game.c_str(), game.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    // The game writes its settings once while starting; then it runs its loop.
    const bool started =
        WaitFor([&] { return fs::exists(config) || waitpid(pid, &status, WNOHANG) == pid; }, 60s);
    ASSERT_TRUE(started && fs::exists(config)) << "the game did not start";
    std::this_thread::sleep_for(200ms);
    fs::remove(config);
    kill(pid, sig);
    const bool ended = WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 10s);
    if (!ended) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(ended) << "the game did not end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    std::ifstream in(config, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t lines = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
      ++lines;
    EXPECT_EQ(lines, 25u) << "the settings were saved on the way out";
    fs::remove_all(dir);
  }
}

}  // namespace
}  // namespace frothwick
