/*
 * Answers the score server's GET targets: the home page, the best-scores table, single-use token
 * requests and encoded score reports. Get splits the target with ParseQuery and routes it. Version
 * hands out tokens kept in tokens_ until they expire. Submit checks and decodes a report with
 * ParseReport, spends its token and passes the entry to store_. mutex_ guards tokens_, clients_
 * and the token generator, while store_ is called outside that lock.
 */
#include "score_service.h"

#include <algorithm>
#include <ctime>

#include "markup_escape.h"
#include "persist/base32_codec.h"

namespace frothwick::scored {

namespace {

constexpr std::string_view kProgram = "Frothwick";
// Names and countries may use only these characters, so a report field can never contain the '|'
// separator.
constexpr std::string_view kEntryAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890";
constexpr size_t kMaxNameLength = 10;
constexpr size_t kMaxCountryLength = 12;
constexpr size_t kMaxTokenLength = 64;
constexpr size_t kMaxEncodedReport = 512;
// How many rows Table asks the store for.
constexpr int kTableRows = 100;

bool OnlyEntryCharacters(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return kEntryAlphabet.find(c) != std::string_view::npos; });
}

// Accepts an optional leading minus and then 1 to 10 digits; empty text or a lone "-" gives zero
// digits and is refused. Ten digits can overflow 32 bits, so the value is range-checked after
// stoll: "2147483648" is refused, "-2147483648" is accepted.
std::optional<int32_t> ParseScore(const std::string& text) {
  const size_t digits = text.size() - (text.rfind('-', 0) == 0 ? 1 : 0);
  if (digits == 0 || digits > 10) return std::nullopt;
  for (size_t i = text.size() - digits; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  const long long v = std::stoll(text);
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(v);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Turns '+' into a space and each "%hh" into one byte of any value; "%41" gives "A", while "%4" at
// the end or "%G1" makes the whole decode fail.
bool PercentDecode(const std::string& in, std::string& out) {
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '%') {
      if (i + 2 >= in.size() || HexValue(in[i + 1]) < 0 || HexValue(in[i + 2]) < 0) return false;
      out += static_cast<char>(HexValue(in[i + 1]) * 16 + HexValue(in[i + 2]));
      i += 2;
    } else if (in[i] == '+') {
      out += ' ';
    } else {
      out += in[i];
    }
  }
  return true;
}

// The UTC calendar date (yyyy-mm-dd) of a Unix time in seconds.
std::string Date(int64_t time) {
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

// The look of the game: dark wood, amber light, yellow lettering.
constexpr const char* kStyle = R"css(
body{margin:0;min-height:100vh;background:#2a1608;
background-image:repeating-linear-gradient(90deg,rgba(0,0,0,.18) 0 2px,transparent 2px 86px),
linear-gradient(180deg,#5a3214 0%,#3b1f0b 55%,#24120a 100%);
color:#ffd22e;font-family:"Cherry Bomb One","Cherry Bomb","Trebuchet MS",Verdana,sans-serif;
text-align:center}
main{max-width:760px;margin:0 auto;padding:28px 16px 40px}
h1{font-size:54px;margin:10px 0 4px;color:#ffdc3c;letter-spacing:3px;
text-shadow:0 3px 0 #8a4a10,0 0 18px rgba(255,170,40,.55)}
h2{font-size:22px;margin:0 0 22px;color:#ffb13b}
.board{background:linear-gradient(180deg,#7a4418,#5b2f10);border:6px solid #2b1405;
border-radius:14px;box-shadow:inset 0 0 0 3px #b86b22,0 10px 30px rgba(0,0,0,.6);padding:14px 18px}
table{width:100%;border-collapse:collapse;font-size:20px}
th{color:#ffb13b;font-size:15px;text-transform:uppercase;letter-spacing:2px;padding:6px;
border-bottom:3px solid #2b1405}
td{padding:7px 6px;border-bottom:1px solid rgba(43,20,5,.7)}
tr:nth-child(even) td{background:rgba(255,190,80,.07)}
td.score{text-align:right;font-weight:bold}
td.place{color:#ffb13b;width:3em}
a{color:#ffe066}a:hover{color:#fff2a8}
.empty{padding:24px;color:#ffcf70}
p{font-size:18px;line-height:1.5;color:#ffe8a0}
)css";

// Only the title is escaped here; content goes in as given, so callers must escape any stored text
// they put into it, as Table does.
std::string Page(const std::string& title, const std::string& content) {
  return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
         "<title>" +
         HtmlEscape(title) + "</title><style>" + kStyle + "</style></head><body><main>" + content +
         "</main></body></html>\n";
}

// The body goes to the client; the note only feeds the server's log line for the request.
Reply Plain(int status, std::string body, std::string note) {
  return Reply{status, "text/plain; charset=utf-8", std::move(body), std::move(note)};
}

}  // namespace

std::string HtmlEscape(const std::string& text) {
  return tools::EscapeMarkup(text);
}

// The path is everything before the first '?', and the rest is split on '&'. Empty parts are
// skipped, a part without '=' gets an empty value, and duplicate keys are kept in order. Keys and
// values are percent-decoded, and one bad escape fails the whole query. For "x=1&": the part "x=1"
// is read, then start=4 yields an empty part, then start=5 ends the loop.
bool ParseQuery(const std::string& target, std::string& path,
                std::vector<std::pair<std::string, std::string>>& query) {
  query.clear();
  const auto q = target.find('?');
  path = target.substr(0, q);
  if (q == std::string::npos) return true;
  const std::string text = target.substr(q + 1);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('&', start);
    if (end == std::string::npos) end = text.size();
    const std::string part = text.substr(start, end - start);
    if (!part.empty()) {
      const auto eq = part.find('=');
      std::string key, value;
      if (!PercentDecode(part.substr(0, eq), key)) return false;
      if (eq != std::string::npos && !PercentDecode(part.substr(eq + 1), value)) return false;
      query.emplace_back(std::move(key), std::move(value));
    }
    start = end + 1;
  }
  return true;
}

// Needs exactly seven '|' fields in a fixed order, each starting with its own name. The key must
// equal the configured character and the token must be 1 to 64 characters. The country may be
// empty. The z field pads the text to a multiple of 5 bytes with 0 to 4 zeros, and padding is
// refused when the unpadded text was already a multiple of 5. Example: 43 bytes before padding
// need "00" to reach 45.
std::optional<Report> ParseReport(const std::string& text, char key, std::string& why) {
  // type=0|name=N|score=S|key=K|p=T|add=C|z= and then up to four "0" to a multiple of 5
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    const auto bar = text.find('|', start);
    fields.push_back(text.substr(start, bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  static const char* const kNames[] = {"type", "name", "score", "key", "p", "add", "z"};
  if (fields.size() != 7) {
    why = "the report has " + std::to_string(fields.size()) + " fields, not 7";
    return std::nullopt;
  }
  std::string values[7];
  for (size_t i = 0; i < 7; ++i) {
    const std::string prefix = std::string(kNames[i]) + "=";
    if (fields[i].rfind(prefix, 0) != 0) {
      why = "field " + std::to_string(i + 1) + " is not " + kNames[i];
      return std::nullopt;
    }
    values[i] = fields[i].substr(prefix.size());
  }
  if (values[0] != "0") {
    why = "unknown table type";
    return std::nullopt;
  }
  if (values[1].empty() || values[1].size() > kMaxNameLength || !OnlyEntryCharacters(values[1])) {
    why = "the name is not 1 to 10 letters or digits";
    return std::nullopt;
  }
  const std::optional<int32_t> score = ParseScore(values[2]);
  if (!score) {
    why = "the score is not a 32-bit integer";
    return std::nullopt;
  }
  if (values[3].size() != 1 || values[3][0] != key) {
    why = "wrong key";
    return std::nullopt;
  }
  if (values[4].empty() || values[4].size() > kMaxTokenLength) {
    why = "no token";
    return std::nullopt;
  }
  if (values[5].size() > kMaxCountryLength || !OnlyEntryCharacters(values[5])) {
    why = "the country is not up to 12 letters or digits";
    return std::nullopt;
  }
  if (values[6].size() > 4 || values[6].find_first_not_of('0') != std::string::npos ||
      text.size() % 5 != 0 || (values[6].size() > 0 && (text.size() - values[6].size()) % 5 == 0)) {
    why = "the padding is wrong";
    return std::nullopt;
  }
  return Report{values[1], *score, values[5], values[4]};
}

// The token generator is seeded once, from std::random_device.
ScoreService::ScoreService(ScoreStore& store, ServiceOptions options)
    : store_(store), options_(options), random_(std::random_device{}()) {}

// Draws 24 characters uniformly from kChars; Version calls it with mutex_ held, which keeps
// random_ from being used by two threads at once.
std::string ScoreService::NewToken() {
  static constexpr std::string_view kChars =
      "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
  std::uniform_int_distribution<size_t> pick(0, kChars.size() - 1);
  std::string token;
  for (int i = 0; i < 24; ++i) token += kChars[pick(random_)];
  return token;
}

// A fixed one-minute window per client; the caller must hold mutex_. A new entry has count 0, so
// its window starts now. Refused requests still raise the count. With a rate of 60, the 61st
// request within a minute of the window's start is refused, and the first request after the minute
// opens a new window. Once more than 10000 clients are known, entries whose window is at least a
// minute old are dropped first.
bool ScoreService::Allow(const std::string& client, Clock::time_point at) {
  const auto window = std::chrono::minutes(1);
  if (clients_.size() > 10000) {
    for (auto it = clients_.begin(); it != clients_.end();)
      it = at - it->second.first >= window ? clients_.erase(it) : std::next(it);
  }
  auto& [since, count] = clients_[client];
  if (count == 0 || at - since >= window) {
    since = at;
    count = 0;
  }
  return ++count <= options_.requestsPerMinute;
}

// The home page, 404s and the table are answered before the rate limit, so only version and report
// requests count against a client. Any "show" request goes to the table, whatever else it carries.
// `value` returns the first match, or empty when the key is missing.
Reply ScoreService::Get(const std::string& client, const std::string& target, int64_t now,
                        Clock::time_point at) {
  std::string path;
  std::vector<std::pair<std::string, std::string>> query;
  if (!ParseQuery(target, path, query)) return Plain(400, "ERROR|bad query\n", "bad query");
  if (path == "/") {
    const std::string table = "/cgi/version.pl?prg=Frothwick&amp;show&amp;type=0";
    return Reply{200, "text/html; charset=utf-8",
                 Page("Frothwick",
                      "<h1>FROTHWICK</h1><h2>four counters, one barman, no mercy</h2>"
                      "<div class=\"board\">"
                      "<p>Keep the beer sliding along four bar counters before the queues boil "
                      "over. Finish a game with a high score, tick <em>Send to the web "
                      "table</em>, and your name lands on the board here.</p>"
                      "<p><a href=\"" +
                          table + "\">See the online table</a></p></div>"),
                 "home page"};
  }
  if (path != "/cgi/version.pl") return Plain(404, "not found\n", "not found");
  auto has = [&](std::string_view k) {
    return std::any_of(query.begin(), query.end(), [&](const auto& p) { return p.first == k; });
  };
  auto value = [&](std::string_view k) -> std::string {
    for (const auto& [name, v] : query)
      if (name == k) return v;
    return {};
  };
  if (value("prg") != kProgram) return Plain(404, "ERROR|unknown program\n", "unknown program");
  if (has("show")) {
    if (value("type") != "0") return Plain(404, "ERROR|unknown table\n", "unknown table");
    return Table();
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!Allow(client, at)) return Plain(429, "ERROR|too many requests\n", "rate limited");
  }
  if (has("version")) {
    // Exactly prg plus version; an extra or repeated field is refused.
    if (query.size() != 2) return Plain(400, "ERROR|unexpected fields\n", "unexpected fields");
    return Version(at);
  }
  if (has("hs")) {
    // Exactly prg, hs and inf.
    if (query.size() != 3 || !has("inf"))
      return Plain(400, "ERROR|unexpected fields\n", "rejected: unexpected fields");
    return Submit(query, now, at);
  }
  return Plain(400, "ERROR|unknown request\n", "unknown request");
}

// Expired tokens are swept on every request. The maxLiveTokens cap answers 503 instead of letting
// the map grow. The reply line ends with tokenLifetime.count(), in that duration's own unit.
Reply ScoreService::Version(Clock::time_point at) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = tokens_.begin(); it != tokens_.end();)
    it = it->second <= at ? tokens_.erase(it) : std::next(it);
  if (tokens_.size() >= options_.maxLiveTokens)
    return Plain(503, "ERROR|busy\n", "too many live tokens");
  const std::string token = NewToken();
  tokens_[token] = at + options_.tokenLifetime;
  return Plain(200,
               "OK|Frothwick|2.0|frothwick-scored|" + token + "|" +
                   std::to_string(options_.tokenLifetime.count()),
               "token issued");
}

Reply ScoreService::Submit(const std::vector<std::pair<std::string, std::string>>& query,
                           int64_t now, Clock::time_point at) {
  std::string encoded;
  for (const auto& [name, v] : query)
    if (name == "inf") encoded = v;
  // Only a multiple of 8 base-32 characters decodes to whole 5-byte groups, matching the padding
  // rule in ParseReport. 512 characters give at most 320 bytes.
  if (encoded.empty() || encoded.size() > kMaxEncodedReport || encoded.size() % 8 != 0)
    return Plain(400, "ERROR|bad report\n",
                 "rejected: report length " + std::to_string(encoded.size()));
  // The alphabet is checked first because DecodeText skips characters outside it, which would
  // otherwise change the decoded length without notice.
  for (char c : encoded)
    if (Base32Value(c) < 0) return Plain(400, "ERROR|bad report\n", "rejected: bad character");
  std::string why;
  const std::optional<Report> report = ParseReport(DecodeText(encoded), options_.key, why);
  if (!report) return Plain(400, "ERROR|bad report\n", "rejected: " + why);
  {
    // The token is spent by the first report that names it, stored or not.
    std::lock_guard<std::mutex> lock(mutex_);
    // A report that failed parsing returned earlier, so its token stays live. From here a missing,
    // used or expired token all give the same 403.
    const auto it = tokens_.find(report->token);
    const bool live = it != tokens_.end() && it->second > at;
    if (it != tokens_.end()) tokens_.erase(it);
    if (!live) return Plain(403, "ERROR|bad token\n", "rejected: unknown, used or old token");
  }
  try {
    // Runs outside the lock. If the store fails, the token is already spent, so the client needs a
    // fresh one to retry. The time stored is the caller's `now` in seconds.
    store_.Add(0, ScoreEntry{report->name, report->score, report->country, now});
  } catch (const std::exception& e) {
    return Plain(500, "ERROR|not stored\n", std::string("store failed: ") + e.what());
  }
  return Plain(200, "OK|stored\n", "stored " + report->name + " " + std::to_string(report->score));
}

// Lists up to kTableRows entries of table 0 in the order the store returns them, numbered from 1.
// Name and country are escaped because they come from reports, while the date and score are
// generated here. A store error gives a plain 500 rather than a page.
Reply ScoreService::Table() {
  std::vector<ScoreEntry> best;
  try {
    best = store_.Best(0, kTableRows);
  } catch (const std::exception& e) {
    return Plain(500, "ERROR|table unavailable\n", std::string("table failed: ") + e.what());
  }
  std::string rows;
  int place = 0;
  for (const ScoreEntry& e : best) {
    rows += "<tr><td class=\"place\">" + std::to_string(++place) + "</td><td class=\"name\">" +
            HtmlEscape(e.name) + "</td><td class=\"country\">" + HtmlEscape(e.country) +
            "</td><td class=\"date\">" + Date(e.time) + "</td><td class=\"score\">" +
            std::to_string(e.score) + "</td></tr>\n";
  }
  const std::string table =
      best.empty() ? "<div class=\"empty\">No scores yet. Be the first barman on the board!</div>"
                   : "<table><thead><tr><th>#</th><th>Name</th><th>Country</th><th>Date</th>"
                     "<th>Score</th></tr></thead><tbody>\n" +
                         rows + "</tbody></table>";
  return Reply{200, "text/html; charset=utf-8",
               Page("Frothwick - online table",
                    "<h1>FROTHWICK</h1><h2>The best barmen</h2><div class=\"board\">" + table +
                        "</div><p><a href=\"/\">Home</a></p>"),
               "table"};
}

}  // namespace frothwick::scored
