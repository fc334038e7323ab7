// Plain HTTP GET requests as the game needs them: one address, a few headers, a bounded wait, and
// the reply body as text. The real client keeps the cookies it is given for the whole program run.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace frothwick {

struct HttpRequest {
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  long connectTimeoutMs = 3000;  // giving up on a host that does not accept
  long totalTimeoutMs = 6000;    // giving up on a whole request, answered or not
};

struct HttpResult {
  bool ok = false;    // a reply with a 2xx status arrived whole
  long status = 0;    // the HTTP status, 0 when no reply came
  std::string body;   // the reply body (empty unless a reply came)
  std::string error;  // why it failed, for the log; empty when ok
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Runs one GET on the calling thread and returns when it is done or has given up.
  virtual HttpResult Get(const HttpRequest& request) = 0;
};

// The real client (libcurl): no proxy, http and https only, no redirects, replies up to 64 KiB,
// cookies kept in memory while the program runs.
std::unique_ptr<HttpClient> MakeHttpClient();

}  // namespace frothwick
