// What the score server answers, apart from the HTTP library: the version reply with its
// single-use token, the checked score report, the online table page and the home page, and a
// per-client limit on requests.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "score_store.h"

namespace frothwick::scored {

struct Reply {
  int status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
  std::string note;  // for the log line
};

struct ServiceOptions {
  char key = 'F';
  std::chrono::seconds tokenLifetime{300};
  int requestsPerMinute = 60;  // per client address, for the program's requests
  size_t maxLiveTokens = 10000;
};

// A score report that passed every check.
struct Report {
  std::string name;
  int32_t score = 0;
  std::string country;
  std::string token;
};

// Checks a decoded score report field by field; `why` says what is wrong when it fails.
std::optional<Report> ParseReport(const std::string& text, char key, std::string& why);

// The query keys and values of a request target ("/path?a&b=c"), in order, percent-decoded; false
// when the query is malformed.
bool ParseQuery(const std::string& target, std::string& path,
                std::vector<std::pair<std::string, std::string>>& query);

std::string HtmlEscape(const std::string& text);

class ScoreService {
 public:
  using Clock = std::chrono::steady_clock;
  ScoreService(ScoreStore& store, ServiceOptions options);

  // Answers one GET of `target` from `client` at `now` (seconds since 1970 for stored dates).
  Reply Get(const std::string& client, const std::string& target, int64_t now,
            Clock::time_point at = Clock::now());

 private:
  Reply Version(Clock::time_point at);
  Reply Submit(const std::vector<std::pair<std::string, std::string>>& query, int64_t now,
               Clock::time_point at);
  Reply Table();
  bool Allow(const std::string& client, Clock::time_point at);
  std::string NewToken();

  ScoreStore& store_;
  ServiceOptions options_;
  std::mutex mutex_;
  std::mt19937_64 random_;
  std::map<std::string, Clock::time_point> tokens_;  // live tokens and when they expire
  std::map<std::string, std::pair<Clock::time_point, int>> clients_;  // window start, count
};

}  // namespace frothwick::scored
