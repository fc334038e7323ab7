/*
 * Builds the online settings in three layers: the OnlineSettings defaults, then each "name =
 * value" line of the settings file, then the environment variables, with each later layer winning.
 * Every value from either source goes through Apply, which checks it and keeps the earlier value
 * when it fails. The reason for a failure goes to the warnings stream and loading carries on.
 * IsWebAddress is the check that both address settings share.
 */
#include "online/online_settings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ostream>
#include <sstream>

#include "platform/file_read.h"

namespace frothwick {

namespace {

constexpr size_t kMaxFileBytes = 16 * 1024;
constexpr size_t kMaxAddressLength = 1024;

// The characters a name may hold: ASCII letters and digits.
bool IsLetterOrDigit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool ParseMs(const std::string& text, long& out) {
  // A limit of six digits keeps stol from throwing. Leading zeros pass, so "000500" reads as 500.
  if (text.empty() || text.size() > 6) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  const long v = std::stol(text);
  if (v < 100 || v > 60000) return false;
  out = v;
  return true;
}

// Applies one named value; false when it is not usable (the old value stays).
bool Apply(OnlineSettings& s, const std::string& name, const std::string& value, std::string& why) {
  if (name == "score-server") {
    if (!IsWebAddress(value)) {
      why = "not an http:// or https:// address";
      return false;
    }
    s.scoreServer = value;
    while (s.scoreServer.size() > 1 && s.scoreServer.back() == '/') s.scoreServer.pop_back();
    return true;
  }
  if (name == "home-page") {
    if (!IsWebAddress(value)) {
      why = "not an http:// or https:// address";
      return false;
    }
    s.homePage = value;
    return true;
  }
  if (name == "key") {
    if (value.size() != 1 || !IsLetterOrDigit(value[0])) {
      why = "the key is one letter or digit";
      return false;
    }
    s.key = value[0];
    return true;
  }
  if (name == "connect-timeout-ms" || name == "request-timeout-ms") {
    long ms = 0;
    if (!ParseMs(value, ms)) {
      why = "a whole number of milliseconds from 100 to 60000";
      return false;
    }
    (name == "connect-timeout-ms" ? s.connectTimeoutMs : s.requestTimeoutMs) = ms;
    return true;
  }
  why = "unknown setting";
  return false;
}

}  // namespace

std::optional<std::string> ProcessEnvironment(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  // An unset variable gives nothing. A variable set to empty text still goes to Apply and is
  // reported as not usable.
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

bool IsWebAddress(const std::string& url) {
  if (url.size() > kMaxAddressLength) return false;
  const std::string lower = Lower(url.substr(0, 8));
  size_t hostStart = 0;
  if (lower.rfind("http://", 0) == 0)
    hostStart = 7;
  else if (lower.rfind("https://", 0) == 0)
    hostStart = 8;
  else
    return false;
  if (hostStart >= url.size() || url[hostStart] == '/' || url[hostStart] == ':' ||
      url[hostStart] == '?' || url[hostStart] == '#')
    return false;
  // Every byte must be a visible ASCII character; blanks, control characters and any byte from
  // 0x7F up fail.
  for (unsigned char c : url)
    if (c <= 0x20 || c >= 0x7F) return false;
  return true;
}

OnlineSettings LoadOnlineSettings(const std::string& path, const EnvironmentLookup& env,
                                  std::ostream& warnings) {
  OnlineSettings s;
  std::string bytes, error;
  bool missing = false;
  if (ReadRegularFile(path, kMaxFileBytes, bytes, error, OverLimit::Refuse, &missing)) {
    std::istringstream in(bytes);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      // The count is taken before blank and comment lines are skipped, so a warning names the line
      // as it stands in the file.
      ++number;
      line = Trim(line);
      if (line.empty() || line[0] == '#') continue;
      const auto eq = line.find('=');
      // This reason is set before Apply runs, so a line with no "=" reports it; a failing Apply
      // replaces it with its own reason.
      std::string why = "a line is \"name = value\"";
      if (eq != std::string::npos &&
          Apply(s, Lower(Trim(line.substr(0, eq))), Trim(line.substr(eq + 1)), why))
        continue;
      warnings << "frothwick: " << path << " line " << number << " is not used: " << why << "\n";
    }
  } else if (!missing) {
    warnings << "frothwick: " << error << "; its settings are not used\n";
  }
  const std::pair<const char*, const char*> overrides[] = {
      {"FROTHWICK_SCORE_SERVER", "score-server"},
      {"FROTHWICK_HOME_PAGE", "home-page"},
      {"FROTHWICK_SCORE_KEY", "key"},
      {"FROTHWICK_CONNECT_TIMEOUT_MS", "connect-timeout-ms"},
      {"FROTHWICK_SCORE_TIMEOUT_MS", "request-timeout-ms"}};
  // The environment is read after the file, so a usable variable overrides the file's value for
  // the same setting.
  for (const auto& [variable, name] : overrides) {
    const auto value = env(variable);
    if (!value) continue;
    std::string why;
    if (!Apply(s, name, Trim(*value), why))
      warnings << "frothwick: " << variable << " is not used: " << why << "\n";
  }
  return s;
}

}  // namespace frothwick
