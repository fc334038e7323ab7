// Where the game finds its score server and home page, the one-character key of every score
// report, and how long a request may take. Built-in defaults, then the optional plain-text file
// "Online.cfg" beside "Config.cfg", then the environment:
//
//   Online.cfg line         environment                  meaning
//   score-server = URL      FROTHWICK_SCORE_SERVER       base address of the score server
//   home-page = URL         FROTHWICK_HOME_PAGE          the game's home page
//   key = C                 FROTHWICK_SCORE_KEY          the key sent in every score report
//   connect-timeout-ms = N  FROTHWICK_CONNECT_TIMEOUT_MS giving up on a host that does not accept
//   request-timeout-ms = N  FROTHWICK_SCORE_TIMEOUT_MS   giving up on one whole request
//
// Blank lines and lines starting with "#" are ignored. A value that is not usable (an address that
// is not http:// or https://, a key that is not one letter or digit, a time outside 100..60000)
// is reported on standard error and the earlier value stays.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

namespace frothwick {

struct OnlineSettings {
  // The project's own score server (frothwick-scored) on this machine: `scripts/serve` starts it
  // there. Players of a community server point the game at it through Online.cfg.
  std::string scoreServer = "http://localhost:8470";
  // Empty means the score server's own home page ("/").
  std::string homePage;
  char key = 'F';
  long connectTimeoutMs = 3000;
  long requestTimeoutMs = 6000;

  // The home page address, with the score server's page in its place when none is set.
  std::string HomePage() const { return homePage.empty() ? scoreServer + "/" : homePage; }
};

using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The process environment.
std::optional<std::string> ProcessEnvironment(const std::string& name);

// Defaults, then the file at `path` (a missing file changes nothing), then the environment.
// Problems are described on `warnings`; nothing here throws.
OnlineSettings LoadOnlineSettings(const std::string& path, const EnvironmentLookup& env,
                                  std::ostream& warnings);

// True for an http:// or https:// address with a host and no blanks or control characters.
bool IsWebAddress(const std::string& url);

}  // namespace frothwick
