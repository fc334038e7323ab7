// The score server frothwick-scored: its report checks, and the real program on 127.0.0.1 as the
// game and a browser meet it, a whole scripted game included.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "online/score_submission.h"
#include "persist/base32_codec.h"
#include "platform/http_client.h"
#include "score_service.h"

namespace frothwick {
namespace {

namespace fs = std::filesystem;

// ---- the report checks ----

TEST(ScoreReportCheckTest, EveryFieldIsChecked) {
  // Each case is the decoded text of a report and whether ParseReport must accept it when the
  // expected key is 'F'.
  struct Case {
    std::string text;
    bool ok;
  };
  // Appends '0' until the length is a multiple of five. For example,
  // "type=0|name=Bob|score=-5|key=F|p=TOK|add=|z=" is 44 characters and gets one '0' to reach 45,
  // while the 50-character "...add=Peru|z=" gets none.
  const auto pad = [](std::string s) {
    while (s.size() % 5 != 0) s += '0';
    return s;
  };
  // The last unpadded cases show that the padding length is checked. "z=00000" adds a whole extra
  // group of five, and "z=1" leaves a length of 48, which is not a multiple of five.
  const Case cases[] = {
      {pad("type=0|name=Bob|score=1200|key=F|p=TOK|add=Peru|z="), true},
      {pad("type=0|name=Bob|score=-5|key=F|p=TOK|add=|z="), true},
      {pad("type=0|name=B0b1234567|score=2147483647|key=F|p=TOK|add=Neverland123|z="), true},
      {pad("type=0|name=Bob|score=1200|key=G|p=TOK|add=Peru|z="), false},   // wrong key
      {pad("type=1|name=Bob|score=1200|key=F|p=TOK|add=Peru|z="), false},   // unknown type
      {pad("type=0|name=|score=1200|key=F|p=TOK|add=Peru|z="), false},      // no name
      {pad("type=0|name=ABCDEFGHIJK|score=1|key=F|p=TOK|add=|z="), false},  // 11 characters
      {pad("type=0|name=<b>x</b>|score=1|key=F|p=TOK|add=|z="), false},     // markup
      {pad("type=0|name=Bo b|score=1|key=F|p=TOK|add=|z="), false},
      {pad("type=0|name=Bob|score=12a|key=F|p=TOK|add=|z="), false},
      {pad("type=0|name=Bob|score=2147483648|key=F|p=TOK|add=|z="), false},
      {pad("type=0|name=Bob|score=|key=F|p=TOK|add=|z="), false},
      {pad("type=0|name=Bob|score=+5|key=F|p=TOK|add=|z="), false},
      {pad("type=0|name=Bob|score=5|key=F|p=|add=|z="), false},             // no token
      {pad("type=0|name=Bob|score=5|key=F|p=TOK|add=<script>|z="), false},  // markup
      {pad("type=0|name=Bob|score=5|key=F|p=TOK|add=Peru|z=|x=1"), false},  // extra field
      {pad("type=0|name=Bob|score=5|key=F|p=TOK|z="), false},               // missing field
      {pad("name=Bob|type=0|score=5|key=F|p=TOK|add=|z="), false},          // out of order
      {"type=0|name=Bob|score=5|key=F|p=TOK|add=Peru|z=00000", false},      // too much padding
      {"type=0|name=Bob|score=5|key=F|p=TOK|add=Peru|z=1", false},
      {"", false},
  };
  // Every refusal must come with a non-empty reason, so a rejected report can always be explained.
  for (const Case& c : cases) {
    std::string why;
    const auto report = scored::ParseReport(c.text, 'F', why);
    EXPECT_EQ(report.has_value(), c.ok) << c.text << ": " << why;
    if (!c.ok) {
      EXPECT_FALSE(why.empty()) << c.text;
    }
  }
  // One accepted report is parsed again to check that each field lands in its member. This
  // includes a negative score kept as -5 and the "add" field stored as the country.
  std::string why;
  const auto report =
      scored::ParseReport(pad("type=0|name=Bob|score=-5|key=F|p=TOK|add=Peru|z="), 'F', why);
  ASSERT_TRUE(report);
  EXPECT_EQ(report->name, "Bob");
  EXPECT_EQ(report->score, -5);
  EXPECT_EQ(report->country, "Peru");
  EXPECT_EQ(report->token, "TOK");
  // All five characters that matter in HTML, including both quote kinds, are escaped, and the
  // ampersand is escaped only once.
  EXPECT_EQ(scored::HtmlEscape("<a href=\"x\">O'Neil & co</a>"),
            "&lt;a href=&quot;x&quot;&gt;O&#39;Neil &amp; co&lt;/a&gt;");
}

// ---- the real server ----

struct TempDir {
  // The pid and a per-process counter keep each instance's folder distinct. Removal uses an
  // error_code, so the destructor never throws.
  fs::path path;
  TempDir() {
    static int n = 0;
    path = fs::temp_directory_path() /
           ("frothwick-scored-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    fs::create_directories(path);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// frothwick-scored started on a free port of 127.0.0.1.
class ServerProcess {
 public:
  // Port 0 lets the server pick a free port. The child's standard output goes into a pipe, and the
  // parent learns the real port from the first line the server prints.
  explicit ServerProcess(const fs::path& db, std::vector<std::string> extra = {}) {
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::close(out[1]);
      const std::string exe = std::string(FROTHWICK_BUILD_DIR) + "/server/frothwick-scored";
      std::vector<std::string> args = {exe, "--port", "0", "--db", db.string()};
      args.insert(args.end(), extra.begin(), extra.end());
      std::vector<char*> argv;
      // The pointers refer to the strings in args, which stay alive until execv replaces the
      // process.
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(exe.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    // The parent closed its write end, so a child that dies early gives end of file instead of a
    // hang. Each byte waits at most ten seconds in poll.
    std::string line;
    pollfd p{out[0], POLLIN, 0};
    char c = 0;
    while (line.find('\n') == std::string::npos && ::poll(&p, 1, 10000) > 0 &&
           ::read(out[0], &c, 1) == 1)
      line += c;
    ::close(out[0]);
    const std::string prefix = "listening on 127.0.0.1:";
    // A throwing constructor runs no destructor, so the child is stopped here explicitly before
    // the error leaves.
    if (line.rfind(prefix, 0) != 0) {
      Stop();
      throw std::runtime_error("frothwick-scored did not start: \"" + line + "\"");
    }
    port_ = std::stoi(line.substr(prefix.size()));
  }
  ~ServerProcess() { Stop(); }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // SIGTERM; the exit status (-1 when it did not end within five seconds).
  int Stop() {
    // A pid of zero or less means the child was already reaped, or fork failed, so the status from
    // the earlier stop is returned.
    if (pid_ <= 0) return status_;
    ::kill(pid_, SIGTERM);
    // 500 polls 10 ms apart give the server about five seconds to exit after SIGTERM.
    for (int i = 0; i < 500; ++i) {
      int st = 0;
      if (::waitpid(pid_, &st, WNOHANG) == pid_) {
        pid_ = 0;
        // Death by a signal is reported as 128 plus its number, so SIGTERM (15) gives 143 and can
        // never equal a clean exit of 0.
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        return status_;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = 0;
    // The server had to be killed, which is marked by -1.
    status_ = -1;
    return status_;
  }

 private:
  pid_t pid_ = 0;
  int port_ = 0;
  int status_ = -1;
};

struct Client {
  // A Client keeps one HttpClient, so successive requests may share a kept-alive connection until
  // it is replaced.
  std::unique_ptr<HttpClient> http = MakeHttpClient();
  HttpResult Get(const std::string& url) {
    HttpRequest r;
    r.url = url;
    return http->Get(r);
  }
};

// Each call spends one request on the version path. It returns the fresh token carried in that
// reply, after checking that the reply is well formed.
std::string TokenFrom(Client& c, const std::string& base) {
  const HttpResult v = c.Get(base + std::string(kVersionRequestPath));
  EXPECT_TRUE(v.ok) << v.error;
  EXPECT_TRUE(IsVersionReplyOk(v.body)) << v.body;
  return TokenOfReply(v.body);
}

// The encoded payload is appended straight after the submission path, which already ends in the
// query key that takes it.
std::string SubmitUrl(const std::string& base, const std::string& payload) {
  return base + std::string(kScoreSubmissionPath) + EncodeText(payload);
}

std::string TableOf(Client& c, const std::string& base) {
  const HttpResult t = c.Get(base + std::string(kOnlineTablePath));
  EXPECT_EQ(t.status, 200);
  return t.body;
}

// Counts table rows by their place cells. Searching again from at + 1 counts each cell once
// without looping on the same match.
int Rows(const std::string& page) {
  int n = 0;
  for (size_t at = page.find("<td class=\"place\">"); at != std::string::npos;
       at = page.find("<td class=\"place\">", at + 1))
    ++n;
  return n;
}

TEST(ScoreServerTest, TokensAreSingleUseAndOnlyCheckedReportsAreStored) {
  TempDir dir;
  ServerProcess server(dir.path / "scores.db");
  Client c;
  const std::string base = server.Base();
  // A fresh database shows an empty table.
  EXPECT_EQ(Rows(TableOf(c, base)), 0);

  const std::string token = TokenFrom(c, base);
  ASSERT_GE(token.size(), 16u);
  EXPECT_NE(TokenFrom(c, base), token) << "each version reply has a fresh token";
  const std::string good = ScoreRequestPayload("Bob", 4321, 'F', token, "Peru");
  const HttpResult stored = c.Get(SubmitUrl(base, good));
  EXPECT_EQ(stored.status, 200);
  EXPECT_EQ(stored.body.rfind("OK", 0), 0u);
  // The same token again, or one the server never gave: refused.
  EXPECT_EQ(c.Get(SubmitUrl(base, good)).status, 403);
  // A token the server never issued is refused with 403, just like a reused one.
  EXPECT_EQ(c.Get(SubmitUrl(base, ScoreRequestPayload("Eve", 9, 'F', "NOSUCHTOKEN", ""))).status,
            403);

  // Bad reports, each with a live token: refused.
  struct Bad {
    const char* what;
    std::string url;
  };
  const std::string submit = base + std::string(kScoreSubmissionPath);
  // Tokens are fetched while the list is built, before any bad request is sent. So each refusal
  // comes from the report check and not from a spent token.
  const std::vector<Bad> bad = {
      {"wrong key", SubmitUrl(base, ScoreRequestPayload("Mal", 5, 'X', TokenFrom(c, base), ""))},
      {"markup in the name",
       SubmitUrl(base, ScoreRequestPayload("<i>Mal", 5, 'F', TokenFrom(c, base), ""))},
      {"damaged encoding", submit + EncodeText(ScoreRequestPayload("Mal", 5, 'F', "T", "")) + "x"},
      {"not a multiple of 8", submit + "HQ7XM4T"},
      {"characters outside the table", submit + "hq7xm4tc"},
      {"oversized", submit + std::string(800, 'H')},
      {"empty", submit},
      {"an extra query key",
       SubmitUrl(base, ScoreRequestPayload("Mal", 5, 'F', TokenFrom(c, base), "")) + "&more=1"},
      {"no inf", base + "/cgi/version.pl?hs&prg=Frothwick"},
      {"another program",
       base + "/cgi/version.pl?hs&prg=Other&inf=" +
           EncodeText(ScoreRequestPayload("Mal", 5, 'F', TokenFrom(c, base), ""))},
  };
  // Every bad request must be a client error (4xx), never a server error.
  for (const Bad& b : bad) {
    const HttpResult r = c.Get(b.url);
    EXPECT_GE(r.status, 400) << b.what;
    EXPECT_LT(r.status, 500) << b.what;
  }
  const std::string page = TableOf(c, base);
  EXPECT_EQ(Rows(page), 1);
  EXPECT_NE(page.find("<td class=\"name\">Bob</td><td class=\"country\">Peru</td>"),
            std::string::npos);
  EXPECT_NE(page.find("<td class=\"score\">4321</td>"), std::string::npos);
  // No "Mal" anywhere on the page shows that none of the refused reports was stored.
  EXPECT_EQ(page.find("Mal"), std::string::npos);

  // The home page links to the table; other addresses are not found.
  const HttpResult home = c.Get(base + "/");
  EXPECT_EQ(home.status, 200);
  // The link's ampersands appear escaped as &amp; inside the page's HTML.
  EXPECT_NE(home.body.find("/cgi/version.pl?prg=Frothwick&amp;show&amp;type=0"), std::string::npos);
  EXPECT_EQ(c.Get(base + "/etc/passwd").status, 404);

  // SIGTERM ends it cleanly, and the table is still there after a restart.
  c.http = MakeHttpClient();  // closes the kept-alive connection
  // A clean exit of 0 within two seconds shows that SIGTERM is handled, not merely fatal after the
  // five-second wait.
  const auto stopping = std::chrono::steady_clock::now();
  EXPECT_EQ(server.Stop(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(2));
  // A new server on the same database file must still list the one stored score.
  ServerProcess again(dir.path / "scores.db");
  EXPECT_EQ(Rows(TableOf(c, again.Base())), 1);
}

TEST(ScoreServerTest, OneClientGetsALimitedNumberOfRequestsAMinute) {
  TempDir dir;
  // With a limit of three requests a minute, the fourth and fifth version requests from the same
  // client are refused with 429.
  ServerProcess server(dir.path / "scores.db", {"--rate", "3"});
  Client c;
  std::vector<long> statuses;
  for (int i = 0; i < 5; ++i)
    statuses.push_back(c.Get(server.Base() + std::string(kVersionRequestPath)).status);
  EXPECT_EQ(statuses, (std::vector<long>{200, 200, 200, 429, 429}));
  // The table page stays open to browsers.
  EXPECT_EQ(c.Get(server.Base() + std::string(kOnlineTablePath)).status, 200);
}

// A whole game in the scripted driver ends with a high score sent to the real server.
TEST(ScoreServerTest, AWholeScriptedGameArrivesInTheOnlineTable) {
  TempDir dir;
  ServerProcess server(dir.path / "scores.db");
  const fs::path script = dir.path / "game.script";
  // The script's expectations check that the game reached the name-entry scene and that both HTTP
  // calls (version, then submission) returned 200.
  std::ofstream(script) << R"(# a table of zeros, so that the game's score of 0 is a high score
config-lines false|false|false|Peru%|Bob%%|Ann%%|0%%%%|Ann%%|0%%%%|Ann%%|0%%%%|Ann%%|0%%%%|Ann%%|0%%%%|Ann%%|0%%%%|Ann%%|0%%%%|Ann%%|0%%%%|Ann%%|0%%%%|Ann%%|0%%%%
random-default 120 119
random-default 4 0
random-default 15 14
start
key 13
key 13
advance 2000
random-for 120 0 0 0 0 0 0 0 0 0
frames 9
advance 9000
random-for 120 0 0 0 0 0 0 0 0 0
frames 9
advance 9000
random-for 120 0 0 0 0 0 0 0 0 0
frames 9
advance 11000
expect /flags/GameEnterName true
mouse-move 250 410
mouse-down left
key 13
expect /scene 6
expect /messages []
expect /http/0/status 200
expect /http/1/status 200
mouse-move 600 530
mouse-down left
dump
)";
  const fs::path out = dir.path / "out.json";
  // The environment variable points the game at this test's server. Paths are single-quoted for
  // the shell, and the driver's dump goes to out.json.
  const std::string command = "FROTHWICK_SCORE_SERVER=" + server.Base() + " '" +
                              FROTHWICK_BUILD_DIR + "/frothwick-script' --no-render --data '" +
                              FROTHWICK_DATA_DIR + "' --music '" + FROTHWICK_MUSIC_DIR + "' '" +
                              script.string() + "' > '" + out.string() + "'";
  // std::system returns 0 only when the driver ran and exited with status 0.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(out);
  const std::string dump((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The view button opens the table on the same server.
  EXPECT_NE(dump.find("\"urls\":[\"" + server.Base() + std::string(kOnlineTablePath) + "\"]"),
            std::string::npos)
      << dump;

  Client c;
  const std::string page = TableOf(c, server.Base());
  // Exactly one row shows that the scripted game's report was stored once, under the name and
  // country from its config lines.
  EXPECT_EQ(Rows(page), 1);
  EXPECT_NE(page.find("<td class=\"name\">Bob</td><td class=\"country\">Peru</td>"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("<td class=\"score\">0</td>"), std::string::npos);

  // The game's report cannot be sent a second time: its token is spent.
  const std::string prefix = server.Base() + std::string(kScoreSubmissionPath);
  // The dump records the submission URL the game requested. It is cut at the closing quote of its
  // JSON string.
  const auto at = dump.find(prefix);
  ASSERT_NE(at, std::string::npos);
  const std::string again = dump.substr(at, dump.find('"', at) - at);
  // Replaying the game's own request is refused because its token was spent, and the table still
  // holds one row.
  EXPECT_EQ(c.Get(again).status, 403);
  EXPECT_EQ(Rows(TableOf(c, server.Base())), 1);
}

}  // namespace
}  // namespace frothwick
