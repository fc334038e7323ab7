#include "app/program.h"

#include <filesystem>

#include "online/score_submission.h"

namespace frothwick {

namespace {
std::string Pick(const char* name, const std::string& executableDir) {
  std::error_code ec;
  if (std::filesystem::is_directory(name, ec) || executableDir.empty()) return name;
  const auto beside = std::filesystem::path(executableDir) / name;
  if (std::filesystem::is_directory(beside, ec)) return beside.string();
  return name;
}
}  // namespace

GameFolders FindGameFolders(const std::string& executableDir) {
  return GameFolders{Pick("Data", executableDir), Pick("Music", executableDir)};
}

void ExitLink(TMainForm& form) {
  OpenExitLink(form);
}

}  // namespace frothwick
