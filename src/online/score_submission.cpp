/*
 * Talks to the score server and the player's browser. SubmitScore first requests the server's
 * version page and takes a token from the reply. It then builds the pipe-separated report with
 * ScoreRequestPayload, encodes it with EncodeText and sends it in a second GET. Both requests go
 * through Fetch, which applies the timeouts from the form's online settings and logs failures.
 * Pages and the exit shortcut open through the platform shell, and nothing happens when the build
 * has no shell.
 */
#include "online/score_submission.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "app/main_form.h"
#include "persist/base32_codec.h"
#include "platform/file_read.h"
#include "platform/http_client.h"
#include "platform/shell.h"

namespace frothwick {

namespace {

constexpr size_t kMaxShortcutBytes = 16 * 1024;

HttpResult Fetch(TMainForm& form, const std::string& url) {
  HttpClient* http = form.platform.http;
  if (http == nullptr) return HttpResult{false, 0, {}, "no network in this build"};
  HttpRequest request;
  request.url = url;
  request.headers = {{"User-Agent", "Mozilla/3.0 (compatible; Indy Library)"},
                     {"Accept", "text/html, */*"},
                     {"Content-Type", "text/html"}};
  // Taking the minimum keeps the connect limit from ever exceeding the limit for the whole
  // request.
  request.connectTimeoutMs = std::min(form.Online.connectTimeoutMs, form.Online.requestTimeoutMs);
  request.totalTimeoutMs = form.Online.requestTimeoutMs;
  HttpResult result = http->Get(request);
  if (!result.ok) std::cerr << "frothwick: score server: " << url << ": " << result.error << "\n";
  return result;
}

void Open(TMainForm& form, const std::string& url) {
  if (form.platform.shell != nullptr) form.platform.shell->OpenUrl(url);
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

}  // namespace

bool IsVersionReplyOk(std::string_view reply) {
  // A reply shorter than two characters fails, including the empty reply a failed request leaves.
  return reply.substr(0, 2) == "OK";
}

std::string TokenOfReply(std::string_view reply) {
  std::string_view rest = reply;
  std::string_view token;
  // Each round takes the text up to the next "|". For "OK|a|b|c|T|x" the fifth round gives "T";
  // for "OK|a|b|c|T" the fifth round finds no "|" and the token is empty.
  for (int round = 0; round < 5; ++round) {
    const auto q = rest.find('|');
    if (q == std::string_view::npos) {
      token = {};
    } else {
      token = rest.substr(0, q);
      rest = rest.substr(q + 1);
    }
  }
  return std::string(token);
}

std::string ScoreRequestPayload(std::string_view name, int32_t score, char key,
                                std::string_view token, std::string_view country) {
  std::string text = "type=0";
  text.append("|name=").append(name);
  text.append("|score=").append(std::to_string(score));
  text.append("|key=").push_back(key);
  text.append("|p=").append(token);
  text.append("|add=").append(country);
  text.append("|z=");
  while (text.size() % 5 != 0) text.push_back('0');
  return text;
}

std::string WebPageAddress(const TMainForm& form, WebPage page) {
  return page == WebPage::Home ? form.Online.HomePage()
                               : form.Online.scoreServer + std::string(kOnlineTablePath);
}

void GoWeb(TMainForm& form, WebPage page) {
  Open(form, WebPageAddress(form, page));
}

void SubmitScore(TMainForm& form) {
  const HttpResult version =
      Fetch(form, form.Online.scoreServer + std::string(kVersionRequestPath));
  const std::string reply = version.ok ? version.body : std::string();
  if (!IsVersionReplyOk(reply)) {
    if (form.platform.shell != nullptr)
      form.platform.shell->ShowMessage(std::string(kCantConnect));
    else
      std::cerr << "frothwick: " << kCantConnect << "\n";
    return;
  }
  const std::string payload = ScoreRequestPayload(form.Edit2.Text, form.Score, form.Online.key,
                                                  TokenOfReply(reply), form.Edit1.Text);
  // Whether the score arrived is not told to the player.
  Fetch(form, form.Online.scoreServer + std::string(kScoreSubmissionPath) + EncodeText(payload));
}

std::optional<std::string> ReadShortcutAddress(const std::string& path, std::string& why) {
  std::string bytes;
  if (!ReadRegularFile(path, kMaxShortcutBytes, bytes, why)) return std::nullopt;
  std::istringstream in(bytes);
  bool inSection = false;
  bool sawSection = false;
  std::string line;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (!line.empty() && line.front() == '[') {
      // Any later section header ends the shortcut section. Section names are compared without
      // regard to case.
      inSection = Lower(line) == "[internetshortcut]";
      sawSection = sawSection || inSection;
      continue;
    }
    if (!inSection) continue;
    const auto eq = line.find('=');
    if (eq == std::string::npos || Lower(Trim(line.substr(0, eq))) != "url") continue;
    const std::string url = Trim(line.substr(eq + 1));
    // The first URL= line of the section decides the result: an unusable address there ends the
    // search without looking at later lines.
    if (IsWebAddress(url)) return url;
    why = "its address is not an http:// or https:// web address";
    return std::nullopt;
  }
  why = sawSection ? "its [InternetShortcut] section has no URL= line"
                   : "it has no [InternetShortcut] section";
  return std::nullopt;
}

void OpenExitLink(TMainForm& form) {
  const std::string path = "play.url";
  std::error_code ec;
  // symlink_status makes a dangling link count as present, so it is reported rather than silently
  // skipped. The relative name is looked up in the current working directory.
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return;
  std::string why;
  if (const auto url = ReadShortcutAddress(path, why)) {
    Open(form, *url);
  } else {
    std::cerr << "frothwick: play.url is not opened: " << why << "\n";
  }
}

}  // namespace frothwick
