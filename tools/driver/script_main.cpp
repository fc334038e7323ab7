// frothwick-script: runs the game headless on a virtual clock, driven by a script.
//
//   frothwick-script [--data DIR] [--music DIR] [--workdir DIR] [--no-render] [SCRIPT]
//
// Commands come one per line from SCRIPT or standard input; `#` starts a comment. The command
// language is described in docs/driver.md. Exit codes: 0 done, 1 an expectation failed,
// 2 an unknown or malformed command (the message names the line).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/program.h"
#include "platform/sdl_platform.h"
#include "script_driver.h"

using namespace frothwick;

int main(int argc, char** argv) {
  IgnoreFileSizeLimitSignal();
  std::string dataDir, musicDir, workDir, scriptPath;
  bool render = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "frothwick-script: " << a << " needs a value\n";
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--data") {
      dataDir = value();
    } else if (a == "--music") {
      musicDir = value();
    } else if (a == "--workdir") {
      workDir = value();
    } else if (a == "--no-render") {
      render = false;
    } else if (a == "--help" || a == "-h") {
      std::cout << "usage: frothwick-script [--data DIR] [--music DIR] [--workdir DIR] "
                   "[--no-render] [SCRIPT]\n";
      return 0;
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      std::cerr << "frothwick-script: unknown option " << a << "\n";
      return 2;
    } else {
      scriptPath = a;
    }
  }

  // Nothing reaches a display, a sound card, a browser or the network.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);

  std::ifstream file;
  if (!scriptPath.empty() && scriptPath != "-") {
    file.open(scriptPath);
    if (!file) {
      std::cerr << "frothwick-script: cannot read " << scriptPath << "\n";
      return 2;
    }
  }
  std::istream& in = file.is_open() ? static_cast<std::istream&>(file) : std::cin;

  const GameFolders found = FindGameFolders(SdlPlatform::ExecutableDir());
  namespace fs = std::filesystem;
  dataDir = fs::absolute(dataDir.empty() ? found.data : dataDir).string();
  musicDir = fs::absolute(musicDir.empty() ? found.music : musicDir).string();

  // The game writes Config.cfg into the working directory: a private one per run.
  std::error_code ec;
  bool madeWorkDir = false;
  if (workDir.empty()) {
    std::string tmpl = (fs::temp_directory_path() / "frothwick-script-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) {
      std::cerr << "frothwick-script: cannot make a working directory\n";
      return 2;
    }
    workDir = tmpl;
    madeWorkDir = true;
  } else {
    fs::create_directories(workDir, ec);
  }
  const fs::path scriptDir = fs::current_path();
  fs::current_path(workDir, ec);
  if (ec) {
    std::cerr << "frothwick-script: cannot enter " << workDir << "\n";
    return 2;
  }

  int status = 0;
  {
    ScriptDriver driver(dataDir, musicDir, render);
    std::string line;
    int lineNo = 0;
    bool exitLinkDone = false;
    while (std::getline(in, line)) {
      ++lineNo;
      if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      try {
        // Relative paths of files the driver writes are relative to where it was started.
        for (const std::string command : {"screenshot ", "audio-record "}) {
          if (line.rfind(command, 0) != 0) continue;
          fs::path p = line.substr(command.size());
          if (p.is_relative()) line = command + (scriptDir / p).string();
        }
        driver.Execute(line);
        // The program's last step runs as soon as the game has ended, so a later dump shows it.
        if (!exitLinkDone && driver.Started() && driver.Form().Terminated()) {
          exitLinkDone = true;
          ExitLink(driver.Form());
        }
      } catch (const ScriptError& e) {
        std::cerr << "frothwick-script: line " << lineNo << ": " << e.what() << "\n";
        status = 2;
        break;
      } catch (const std::exception& e) {
        std::cerr << "frothwick-script: line " << lineNo << ": " << e.what() << "\n";
        status = 1;
        break;
      }
    }
  }
  fs::current_path(scriptDir, ec);
  if (madeWorkDir) fs::remove_all(workDir, ec);
  return status;
}
