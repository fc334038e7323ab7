/*
 * Finds the game's folders, turns failures while creating and first showing the form into a
 * message for the player, and opens the exit link at the end. Errors of other types are not caught
 * here.
 */
#include "app/program.h"

#include <signal.h>

#include <filesystem>
#include <new>

#include "app/main_form.h"
#include "online/score_submission.h"
#include "platform/error.h"

namespace frothwick {

namespace {
std::string Pick(const char* name, const std::string& executableDir) {
  std::error_code ec;
  // A folder in the working directory wins, and with no executable directory known there is
  // nowhere else to look, so the bare name is returned.
  if (std::filesystem::is_directory(name, ec) || executableDir.empty()) return name;
  const auto beside = std::filesystem::path(executableDir) / name;
  if (std::filesystem::is_directory(beside, ec)) return beside.string();
  return name;
}
}  // namespace

void IgnoreFileSizeLimitSignal() {
  ::signal(SIGXFSZ, SIG_IGN);
}

GameFolders FindGameFolders(const std::string& executableDir) {
  return GameFolders{Pick("Data", executableDir), Pick("Music", executableDir)};
}

bool StartGame(TMainForm& form, const std::function<void()>& showWindow, std::string& message) {
  try {
    form.FormCreate();
    // An empty showWindow is skipped, so only FormCreate and Show run.
    if (showWindow) showWindow();
    form.Show();
    return true;
  } catch (const PlatformError& e) {
    message = e.what();
  } catch (const std::bad_alloc&) {
    message = "There is not enough memory to start the game.";
  }
  return false;
}

void ExitLink(TMainForm& form) {
  OpenExitLink(form);
}

}  // namespace frothwick
