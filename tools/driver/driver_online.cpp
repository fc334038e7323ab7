// The online part of the scripted driver. The game gets the real HTTP client, so a script reaches
// whatever score server the settings name (Online.cfg in the working directory, or the environment
// variables FROTHWICK_SCORE_SERVER, FROTHWICK_HOME_PAGE, FROTHWICK_SCORE_KEY), and a shell that
// only records. The dump gains, each list counted from the start of the run:
//
//   http      each request: `method`, `url`, `headers` (name: value), `status` when a reply came,
//             `error` when it failed
//   urls      each address handed to the browser, the exit link included
//   messages  each message box the player was shown
//
// and one command:
//
//   write-file NAME TEXT   writes a file into the working directory (a plain name, no folders);
//                          the words of TEXT are joined by one blank; "\xHH" is the byte HH and
//                          "\\" a backslash
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/http_client.h"
#include "platform/shell.h"
#include "script_driver.h"

namespace frothwick {

namespace {

struct RecordedRequest {
  HttpRequest request;
  HttpResult result;
};

class RecordingHttpClient final : public HttpClient {
 public:
  HttpResult Get(const HttpRequest& request) override {
    if (!real_) real_ = MakeHttpClient();
    HttpResult result = real_->Get(request);
    log.push_back({request, result});
    return result;
  }
  std::vector<RecordedRequest> log;

 private:
  std::unique_ptr<HttpClient> real_;
};

RecordingHttpClient& Http() {
  static RecordingHttpClient client;
  return client;
}

RecordingShell& DesktopShell() {
  static RecordingShell shell;
  return shell;
}

std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '\\') {
      out += text[++i];
    } else if (i + 3 < text.size() && text[i + 1] == 'x' && HexDigit(text[i + 2]) >= 0 &&
               HexDigit(text[i + 3]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 2]) * 16 + HexDigit(text[i + 3]));
      i += 3;
    } else {
      throw ScriptError("bad escape in \"" + text + "\" (use \\xHH or \\\\)");
    }
  }
  return out;
}

const ServicesRegistrar onlineServices([](Services& services) {
  services.http = &Http();
  services.shell = &DesktopShell();
});

const CommandRegistrar writeFile("write-file", [](ScriptDriver&,
                                                  const std::vector<std::string>& args) {
  if (args.size() < 2) throw ScriptError("usage: write-file NAME TEXT");
  const std::string& name = args[1];
  if (name.find('/') != std::string::npos || name == "." || name == "..")
    throw ScriptError("write-file takes a plain file name");
  std::string text;
  for (size_t i = 2; i < args.size(); ++i) text += (i > 2 ? " " : "") + args[i];
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << Unescape(text);
  if (!out) throw ScriptError("cannot write " + name);
});

const DumpRegistrar onlineDump([](ScriptDriver&, nlohmann::json& dump) {
  nlohmann::json http = nlohmann::json::array();
  for (const RecordedRequest& r : Http().log) {
    nlohmann::json headers = nlohmann::json::object();
    for (const auto& [name, value] : r.request.headers) headers[name] = value;
    nlohmann::json entry = {{"method", "GET"}, {"url", r.request.url}, {"headers", headers}};
    if (r.result.status != 0) entry["status"] = r.result.status;
    if (!r.result.ok) entry["error"] = r.result.error;
    http.push_back(entry);
  }
  dump["http"] = http;
  dump["urls"] = DesktopShell().urls;
  dump["messages"] = DesktopShell().messages;
});

}  // namespace

}  // namespace frothwick
