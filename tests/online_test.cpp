// The online part of the game: the version reply and the score report, the settings, the exit
// shortcut, and the score submission against small scripted servers that misbehave in the ways a
// real network does.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/main_form.h"
#include "online/online_settings.h"
#include "online/score_submission.h"
#include "persist/base32_codec.h"
#include "platform/http_client.h"
#include "platform/shell.h"
#include "screens/text_entry.h"
#include "test_form.h"

namespace frothwick {
namespace {

using testing::TestForm;

// ---- the reply and the report ----

TEST(ScoreReportTest, VersionReplyAndToken) {
  // Each row gives a raw version reply, whether IsVersionReplyOk accepts it, and the token
  // TokenOfReply takes from it. Acceptance looks only at the first two characters, and they must
  // be exactly "OK". The token is the fifth "|"-separated field, but only when another "|" follows
  // it.
  struct Case {
    const char* reply;
    bool ok;
    const char* token;
  };
  const Case cases[] = {
      {"OK|a|b|c|d|e", true, "d"},  // six fields: the fifth is the token
      {"OK|a|b|c|d", true, ""},     // five fields: no "|" after the fifth, no token
      {"OK|a|b|c|d|", true, "d"},   // an empty sixth field still follows a "|"
      {"OK", true, ""},             // no "|" at all: still a reply, no token
      {"OK|a|b|c|TOKEN|e|f|g", true, "TOKEN"},
      {"OKAY|a|b|c|T|", true, "T"},   // only the first two characters are looked at
      {"ok|a|b|c|d|e", false, "d"},   // small letters: no connection
      {" OK|a|b|c|d|e", false, "d"},  // a blank in front: no connection
      {"", false, ""},
      {"O", false, ""},
  };
  // The two calls are checked independently. Token extraction does not depend on the OK test, so
  // "ok|a|b|c|d|e" is refused yet still yields "d".
  for (const Case& c : cases) {
    EXPECT_EQ(IsVersionReplyOk(c.reply), c.ok) << c.reply;
    EXPECT_EQ(TokenOfReply(c.reply), c.token) << c.reply;
  }
}

// The payload is padded with zeros after "z=" until its length is a multiple of 5. For "Bob",
// 1200, "tok" and an empty country the fixed text is 46 characters, so four zeros make 50. With
// "Peru" it is already 50 and no zeros are added.
TEST(ScoreReportTest, PayloadFieldsAndZeroPadding) {
  struct Case {
    const char* name;
    int32_t score;
    const char* token;
    const char* country;
    const char* payload;
  };
  const Case cases[] = {
      // 46 characters before the country: each country length needs another count of zeros
      {"Bob", 1200, "tok", "", "type=0|name=Bob|score=1200|key=F|p=tok|add=|z=0000"},
      {"Bob", 1200, "tok", "P", "type=0|name=Bob|score=1200|key=F|p=tok|add=P|z=000"},
      {"Bob", 1200, "tok", "Pe", "type=0|name=Bob|score=1200|key=F|p=tok|add=Pe|z=00"},
      {"Bob", 1200, "tok", "Per", "type=0|name=Bob|score=1200|key=F|p=tok|add=Per|z=0"},
      {"Bob", 1200, "tok", "Peru", "type=0|name=Bob|score=1200|key=F|p=tok|add=Peru|z="},
      {"Bob", -5, "", "Chile", "type=0|name=Bob|score=-5|key=F|p=|add=Chile|z=0000"},
  };
  for (const Case& c : cases) {
    const std::string payload = ScoreRequestPayload(c.name, c.score, 'F', c.token, c.country);
    EXPECT_EQ(payload, c.payload);
    // The padding exists so that EncodeText turns the payload into whole 8-character groups with
    // nothing left over. A 50-character payload becomes 80 characters.
    EXPECT_EQ(payload.size() % 5, 0u);
    // Every 5 characters become 8, and the report decodes back exactly.
    EXPECT_EQ(EncodeText(payload).size(), payload.size() / 5 * 8);
    EXPECT_EQ(DecodeText(EncodeText(payload)), payload);
  }
}

// ---- settings ----

struct TempDir {
  // The folder name joins the process id with a counter that counts up across the run. Several
  // TempDir objects in one test run therefore never share a folder.
  std::filesystem::path path;
  TempDir() {
    path = std::filesystem::temp_directory_path() /
           ("frothwick-online-" + std::to_string(::getpid()) + "-" + std::to_string(Next()++));
    std::filesystem::create_directories(path);
  }
  // Removal uses the error_code overload, so a failed cleanup is silently ignored instead of
  // throwing from a destructor.
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  // The file is written in binary so "\r\n" line endings reach the parser unchanged. The full path
  // is returned so a caller can pass it straight on.
  std::string Write(const std::string& name, const std::string& text) const {
    std::ofstream(path / name, std::ios::binary) << text;
    return (path / name).string();
  }
  // The counter is a function-local static, so all TempDir objects share it.
  static int& Next() {
    static int n = 0;
    return n;
  }
};

// The map is captured by value, so the returned lookup stays valid after the argument is gone. A
// name that is not in the map gives std::nullopt, just as an unset variable would.
EnvironmentLookup Env(std::map<std::string, std::string> values) {
  return [values](const std::string& name) -> std::optional<std::string> {
    const auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
}

// Settings are layered: built-in defaults first, then the file overrides them, then the
// environment overrides the file. Values that cannot be used are reported to the warnings stream
// and ignored.
TEST(OnlineSettingsTest, DefaultsThenFileThenEnvironment) {
  TempDir dir;
  std::ostringstream warnings;
  // No file, no environment: the built-in values.
  const OnlineSettings none =
      LoadOnlineSettings((dir.path / "Online.cfg").string(), Env({}), warnings);
  EXPECT_EQ(none.scoreServer, "http://localhost:8470");
  EXPECT_EQ(none.HomePage(), "http://localhost:8470/");
  EXPECT_EQ(none.key, 'F');
  EXPECT_EQ(none.connectTimeoutMs, 3000);
  EXPECT_EQ(none.requestTimeoutMs, 6000);
  EXPECT_EQ(warnings.str(), "");

  const std::string file = dir.Write("Online.cfg",
                                     "# a community server\r\n"
                                     "score-server = https://scores.example.net/\r\n"
                                     "key = Q\n"
                                     "\n"
                                     "request-timeout-ms = 2500\n"
                                     "home-page = file:///etc/passwd\n"
                                     "key = ||\n"
                                     "connect-timeout-ms = 5\n"
                                     "colour = red\n"
                                     "no equals sign\n");
  const OnlineSettings fromFile = LoadOnlineSettings(file, Env({}), warnings);
  // The trailing slash of the configured server is dropped. HomePage() then adds one back when no
  // home page is set.
  EXPECT_EQ(fromFile.scoreServer, "https://scores.example.net");
  EXPECT_EQ(fromFile.HomePage(), "https://scores.example.net/");
  EXPECT_EQ(fromFile.key, 'Q');
  EXPECT_EQ(fromFile.requestTimeoutMs, 2500);
  EXPECT_EQ(fromFile.connectTimeoutMs, 3000);
  // Each unusable line is named and leaves the value it would have changed.
  for (const char* line : {"line 6 ", "line 7 ", "line 8 ", "line 9 ", "line 10 "})
    EXPECT_NE(warnings.str().find(line), std::string::npos) << line << "\n" << warnings.str();

  // A fresh stream is used so the file's earlier warnings cannot satisfy the check for the key
  // warning.
  std::ostringstream envWarnings;
  const OnlineSettings fromEnv =
      LoadOnlineSettings(file,
                         Env({{"FROTHWICK_SCORE_SERVER", "http://127.0.0.1:9999"},
                              {"FROTHWICK_HOME_PAGE", "https://frothwick.test/home"},
                              {"FROTHWICK_SCORE_KEY", "zz"},
                              {"FROTHWICK_SCORE_TIMEOUT_MS", "400"}}),
                         envWarnings);
  // FROTHWICK_SCORE_TIMEOUT_MS sets the request timeout, 400 here. The environment's server and
  // home page replace the file's values.
  EXPECT_EQ(fromEnv.scoreServer, "http://127.0.0.1:9999");
  EXPECT_EQ(fromEnv.HomePage(), "https://frothwick.test/home");
  EXPECT_EQ(fromEnv.key, 'Q');  // "zz" is not one character: the file's key stays
  EXPECT_EQ(fromEnv.requestTimeoutMs, 400);
  EXPECT_NE(envWarnings.str().find("FROTHWICK_SCORE_KEY"), std::string::npos);

  // A folder in the file's place is reported and changes nothing.
  std::filesystem::create_directories(dir.path / "Folder.cfg");
  // Again a fresh stream, so only this load's warning is searched.
  std::ostringstream folderWarnings;
  EXPECT_EQ(
      LoadOnlineSettings((dir.path / "Folder.cfg").string(), Env({}), folderWarnings).scoreServer,
      "http://localhost:8470");
  EXPECT_NE(folderWarnings.str().find("is a folder"), std::string::npos);
}

// Only http and https count, with the scheme in any letter case. A host must follow "//", and
// blanks or control characters anywhere make the text invalid. A bracketed IPv6 host with a port
// is accepted.
TEST(OnlineSettingsTest, OnlyWebAddressesAreAddresses) {
  for (const char* good : {"http://a", "HTTPS://scores.example.net:8443/x?y=1", "http://[::1]:80"})
    EXPECT_TRUE(IsWebAddress(good)) << good;
  for (const char* bad : {"", "http://", "https:///path", "ftp://host", "file:///etc/passwd",
                          "javascript:alert(1)", "/usr/bin/xterm", "http://a b", "http://a\n"})
    EXPECT_FALSE(IsWebAddress(bad)) << bad;
}

// ---- the exit shortcut ----

TEST(ExitShortcutTest, OnlyAWebAddressInTheShortcutSection) {
  // content is a std::string, not a C string, so the damaged case keeps its embedded NUL and all 9
  // bytes.
  struct Case {
    const char* what;
    std::string content;
    const char* url;  // nullptr: nothing opens
  };
  // The second row shows that the section and key names match in any letter case, that blanks
  // around "url" and its value are trimmed, and that other sections and keys are skipped.
  const Case cases[] = {
      {"http", "[InternetShortcut]\r\nURL=http://frothwick.test/play\r\n",
       "http://frothwick.test/play"},
      {"https, other sections and keys around it",
       "[{000214A0-0000-0000-C000-000000000046}]\r\nProp3=19,2\r\n[internetshortcut]\r\n"
       "IDList=\r\n url = https://frothwick.test/ \r\nIconIndex=0\r\n",
       "https://frothwick.test/"},
      {"a program", "[InternetShortcut]\nURL=/usr/bin/xterm\n", nullptr},
      {"another scheme", "[InternetShortcut]\nURL=file:///etc/passwd\n", nullptr},
      {"the address in another section", "[Other]\nURL=http://frothwick.test/\n", nullptr},
      {"no section", "URL=http://frothwick.test/\n", nullptr},
      {"damaged", std::string("\x00\xff\xfe[Intern\x01", 9), nullptr},
      {"empty", "", nullptr},
  };
  TempDir dir;
  for (const Case& c : cases) {
    std::string why;
    // Every case writes the same file name, so each one overwrites the previous content.
    const auto url = ReadShortcutAddress(dir.Write("play.url", c.content), why);
    if (c.url == nullptr) {
      EXPECT_FALSE(url.has_value()) << c.what;
      // Every refusal must also fill why with a reason.
      EXPECT_FALSE(why.empty()) << c.what;
    } else {
      ASSERT_TRUE(url.has_value()) << c.what << ": " << why;
      EXPECT_EQ(*url, c.url) << c.what;
    }
  }
  std::string why;
  EXPECT_FALSE(ReadShortcutAddress((dir.path / "missing.url").string(), why));
  // A 20000-byte file is refused by size, and the reason mentions the limit.
  EXPECT_FALSE(ReadShortcutAddress(dir.Write("big.url", std::string(20000, 'x')), why));
  EXPECT_NE(why.find("larger than"), std::string::npos);
  // A pipe in its place is refused at once instead of waiting for a writer.
  const std::string fifo = (dir.path / "fifo.url").string();
  // Opening a FIFO for reading would block until a writer appears. The call must return false
  // without hanging the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(ReadShortcutAddress(fifo, why));
}

// ---- the submission against scripted servers ----

// A one-port HTTP server on 127.0.0.1 whose replies a test scripts: for the n-th request (from 0)
// it sends the raw text `reply` returns, or, for nothing, keeps the connection open and silent.
class ScriptedServer {
 public:
  using Reply = std::function<std::optional<std::string>(size_t index)>;

  // Binding to port 0 lets the system pick a free loopback port, which getsockname reads back. The
  // thread starts last, so port_ is set before any request arrives.
  explicit ScriptedServer(Reply reply) : reply_(std::move(reply)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    const int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener_, 8) != 0)
      throw std::runtime_error("the scripted server cannot listen");
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  // Run polls every 20 ms, so it sees stop_ soon and join returns. Only after join does the
  // destructor touch held_ and close the sockets, since held_ belongs to the server thread until
  // then.
  ~ScriptedServer() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
    for (int fd : held_) ::close(fd);
  }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Returns a copy taken under the lock, because the server thread may still be appending.
  std::vector<std::string> Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

 private:
  // Connections are handled one at a time. The 20 ms poll timeout lets the loop recheck stop_ even
  // when no client connects.
  void Run() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) continue;
      std::string request;
      char buf[4096];
      // Reading stops at the blank line that ends the headers, after 2 s of silence, or at end of
      // stream. No body is read, so a request body is never recorded.
      while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd q{fd, POLLIN, 0};
        if (::poll(&q, 1, 2000) <= 0) break;
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        request.append(buf, static_cast<size_t>(n));
      }
      // The index is taken and the request stored under the lock. reply_ then runs outside it, so
      // a test's callback may call Requests() without deadlock.
      size_t index = 0;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        index = requests_.size();
        requests_.push_back(request);
      }
      const std::optional<std::string> reply = reply_(index);
      // A held connection stays open until the server is destroyed, so the client waits out its
      // own timeout.
      if (!reply) {
        held_.push_back(fd);
        continue;
      }
      ::send(fd, reply->data(), reply->size(), MSG_NOSIGNAL);
      ::close(fd);
    }
  }

  Reply reply_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> requests_;
  // Sockets kept open for requests that got no reply.
  std::vector<int> held_;
};

// extra is inserted between the other headers, so each header in it must end with "\r\n". "X" is
// just the reason phrase, and Content-Length matches the body exactly.
std::string Http(int status, const std::string& body, const std::string& extra = "") {
  return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: text/html\r\n" + extra +
         "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// Returns the text between the first two spaces of the request line. "GET /a?b HTTP/1.1" gives
// "/a?b".
std::string Target(const std::string& request) {
  const auto a = request.find(' ');
  const auto b = request.find(' ', a + 1);
  return request.substr(a + 1, b - a - 1);
}

std::string Header(const std::string& request, const std::string& name) {
  const auto at = request.find("\r\n" + name + ": ");
  if (at == std::string::npos) return "<none>";
  const auto from = at + name.size() + 4;
  return request.substr(from, request.find("\r\n", from) - from);
}

// A form with the real HTTP client and a recording shell, a name, a country and a score.
struct OnlineForm {
  TestForm t;
  std::unique_ptr<HttpClient> http = MakeHttpClient();
  RecordingShell shell;
  explicit OnlineForm(const std::string& server) {
    t.services->http = http.get();
    t.services->shell = &shell;
    t.form->Online.scoreServer = server;
    t.form->Edit2.Text = "Bob";
    t.form->Edit1.Text = "Peru";
    t.form->Score = 4321;
  }
};

// Each case scripts only the version reply; later requests get "thanks". A failure must show
// exactly one message and send nothing more. A success must send a second request whose path
// decodes to the payload carrying the reply's token. An HTTP 500 is refused even with an OK body.
TEST(SubmitScoreTest, WhatThePlayerSeesAndWhatIsSentForEachReply) {
  const std::string kSubmit = std::string(kScoreSubmissionPath);
  struct Case {
    const char* what;
    std::optional<std::string> versionReply;
    bool cantConnect;
    const char* token;
  };
  const Case cases[] = {
      {"six fields", Http(200, "OK|a|b|c|TOK5|e"), false, "TOK5"},
      {"five fields", Http(200, "OK|a|b|c|d"), false, ""},
      {"OK with no bar", Http(200, "OK"), false, ""},
      {"ok in small letters", Http(200, "ok|a|b|c|d|e"), true, nullptr},
      {"a blank before OK", Http(200, " OK|a|b|c|d|e"), true, nullptr},
      {"garbage", Http(200, "<html>\x01\xfe broken"), true, nullptr},
      {"an empty reply", Http(200, ""), true, nullptr},
      {"HTTP 500 with an OK body", Http(500, "OK|a|b|c|d|e"), true, nullptr},
      {"not HTTP at all", std::string("SSH-2.0-OpenSSH\r\n\r\n"), true, nullptr},
  };
  for (const Case& c : cases) {
    // The server is local to the loop, so each case gets a new port and a fresh request list.
    ScriptedServer server([&](size_t i) -> std::optional<std::string> {
      return i == 0 ? c.versionReply : Http(200, "thanks");
    });
    OnlineForm f(server.Base());
    SubmitScore(*f.t.form);
    const auto requests = server.Requests();
    ASSERT_GE(requests.size(), 1u) << c.what;
    EXPECT_EQ(Target(requests[0]), std::string(kVersionRequestPath)) << c.what;
    if (c.cantConnect) {
      EXPECT_EQ(f.shell.messages, std::vector<std::string>{"Can't connect to server!"}) << c.what;
      EXPECT_EQ(requests.size(), 1u) << c.what << ": nothing more is sent";
      continue;
    }
    EXPECT_TRUE(f.shell.messages.empty()) << c.what;
    ASSERT_EQ(requests.size(), 2u) << c.what;
    const std::string target = Target(requests[1]);
    // rfind with position 0 is a starts-with test, and the rest of the path is the encoded
    // payload.
    ASSERT_EQ(target.rfind(kSubmit, 0), 0u) << c.what << ": " << target;
    EXPECT_EQ(DecodeText(target.substr(kSubmit.size())),
              ScoreRequestPayload("Bob", 4321, 'F', c.token, "Peru"))
        << c.what;
  }
}

// The cookie set by the version reply must come back on the submission. Both requests must carry
// the fixed headers shown.
TEST(SubmitScoreTest, HeadersCookiesAndNoProxy) {
  ScriptedServer server([](size_t i) -> std::optional<std::string> {
    return i == 0 ? Http(200, "OK|1|2|3|T|", "Set-Cookie: visit=42; Path=/\r\n")
                  : Http(200, "stored");
  });
  // A proxy named in the environment is not used: the requests still reach the server directly.
  const char* old = std::getenv("http_proxy");
  // http_proxy is saved and restored right after the call, so later tests see the environment they
  // started with. The proxy points at port 1, so the requests would never arrive if it were used.
  const std::string saved = old != nullptr ? old : "";
  ::setenv("http_proxy", "http://127.0.0.1:1", 1);
  OnlineForm f(server.Base());
  SubmitScore(*f.t.form);
  if (old != nullptr)
    ::setenv("http_proxy", saved.c_str(), 1);
  else
    ::unsetenv("http_proxy");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  for (const std::string& r : requests) {
    EXPECT_EQ(r.rfind("GET ", 0), 0u);
    EXPECT_EQ(Header(r, "User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
    EXPECT_EQ(Header(r, "Accept"), "text/html, */*");
    EXPECT_EQ(Header(r, "Content-Type"), "text/html");
  }
  EXPECT_EQ(Header(requests[0], "Cookie"), "<none>");
  EXPECT_EQ(Header(requests[1], "Cookie"), "visit=42");
}

TEST(SubmitScoreTest, RefusedOrSilentServersCostAtMostTheBound) {
  // Refused: a port that was just free.
  int port = 0;
  {
    // Its scope closes the listener, leaving a port that refuses connections.
    ScriptedServer gone([](size_t) { return std::optional<std::string>(); });
    port = std::stoi(gone.Base().substr(gone.Base().rfind(':') + 1));
  }
  {
    OnlineForm f("http://127.0.0.1:" + std::to_string(port));
    SubmitScore(*f.t.form);
    EXPECT_EQ(f.shell.messages, std::vector<std::string>{"Can't connect to server!"});
  }
  // Accepts and never answers: given up after the request bound, once.
  ScriptedServer silent([](size_t) { return std::optional<std::string>(); });
  OnlineForm f(silent.Base());
  // With a 400 ms bound, the lower limit of 350 ms allows for timer slack. The upper limit of 2500
  // ms rules out a retry or the 6000 ms default. Only the version request is ever made.
  f.t.form->Online.requestTimeoutMs = 400;
  const auto start = std::chrono::steady_clock::now();
  SubmitScore(*f.t.form);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(350));
  EXPECT_LT(took, std::chrono::milliseconds(2500));
  EXPECT_EQ(f.shell.messages, std::vector<std::string>{"Can't connect to server!"});
  EXPECT_EQ(silent.Requests().size(), 1u);
}

// The submission runs inside StoreHighScore: after the table holds the new entry, before the
// high-score scene, and only with the send tick.
class WatchingHttpClient final : public HttpClient {
 public:
  explicit WatchingHttpClient(const TMainForm& form) : form_(form) {}
  HttpResult Get(const HttpRequest& request) override {
    urls.push_back(request.url);
    firstPlace.push_back(form_.HighScores[0].Name);
    scenes.push_back(form_.Scene);
    return HttpResult{true, 200, "OK|a|b|c|d|e", {}};
  }
  std::vector<std::string> urls;
  std::vector<std::string> firstPlace;
  std::vector<int> scenes;

 private:
  const TMainForm& form_;
};

// Both runs end on scene 6. With the tick on, both requests happen while the scene is still 8 and
// "Zed" already holds first place, which fixes their order inside StoreHighScore.
TEST(SubmitScoreTest, StoringAHighScoreSendsItOnlyWithTheTick) {
  for (const bool tick : {false, true}) {
    TestForm t;
    WatchingHttpClient http(*t.form);
    RecordingShell shell;
    t.services->http = &http;
    t.services->shell = &shell;
    t.Start();
    t.form->SwitchScene(8);
    t.form->Score = 99999;
    t.form->PlayerName = t.form->Edit2.Text = "Zed";
    t.form->Flags.GameSendResult = tick;
    StoreHighScore(*t.form);
    EXPECT_EQ(t.form->Scene, 6);
    if (!tick) {
      EXPECT_TRUE(http.urls.empty());
      continue;
    }
    ASSERT_EQ(http.urls.size(), 2u);
    EXPECT_EQ(http.urls[0], t.form->Online.scoreServer + std::string(kVersionRequestPath));
    EXPECT_EQ(http.firstPlace, (std::vector<std::string>{"Zed", "Zed"}));
    EXPECT_EQ(http.scenes, (std::vector<int>{8, 8}));
    EXPECT_TRUE(shell.messages.empty());
  }
}

// The first two calls use the defaults. The online-scores page is the score server followed by
// "/cgi/version.pl?prg=Frothwick&show&type=0". After the fields change, both pages follow the new
// values.
TEST(GoWebTest, PagesFollowTheSettings) {
  TestForm t;
  RecordingShell shell;
  t.services->shell = &shell;
  GoWeb(*t.form, WebPage::Home);
  GoWeb(*t.form, WebPage::OnlineScores);
  t.form->Online.scoreServer = "https://scores.frothwick.test";
  t.form->Online.homePage = "https://frothwick.test/";
  GoWeb(*t.form, WebPage::Home);
  GoWeb(*t.form, WebPage::OnlineScores);
  EXPECT_EQ(shell.urls,
            (std::vector<std::string>{
                "http://localhost:8470/",
                "http://localhost:8470/cgi/version.pl?prg=Frothwick&show&type=0",
                "https://frothwick.test/",
                "https://scores.frothwick.test/cgi/version.pl?prg=Frothwick&show&type=0",
            }));
}

}  // namespace
}  // namespace frothwick
