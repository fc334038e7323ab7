// The settings file's part of the scripted driver: the high-score table and the two typed texts in
// `dump`, and commands that set up and inspect "Config.cfg" in the script's working directory.
//
//   config-lines T1|T2|...     write Config.cfg: each plain text encoded as it is (no "%" added),
//                              each line ended by CR LF; an empty text gives an empty line
//   config-raw [HEX]           write Config.cfg from raw bytes (nothing: an empty file)
//   config-folder              make Config.cfg a folder, which cannot be read or replaced
//   config-expect-line N [T]   line N of Config.cfg decodes to exactly T (nothing: empty)
//   config-expect-lines N      Config.cfg has exactly N lines, each ended by CR LF
//
// Texts are joined from the words of the command with one blank between them; in them "\xHH" is
// the byte HH, "\|" a "|" that does not separate texts and "\\" a backslash.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "persist/base32_codec.h"
#include "persist/config_file.h"
#include "platform/latin1.h"
#include "script_driver.h"

namespace frothwick {

namespace {

namespace fs = std::filesystem;

std::string JoinWords(const std::vector<std::string>& args, size_t from) {
  std::string text;
  for (size_t i = from; i < args.size(); ++i) {
    if (i > from) text += ' ';
    text += args[i];
  }
  return text;
}

// Splits at unescaped "|" (when `split`) and resolves the escapes.
std::vector<std::string> Unescape(const std::string& text, bool split) {
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (split && c == '|') {
      parts.emplace_back();
    } else if (c != '\\') {
      parts.back() += c;
    } else if (i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '|')) {
      parts.back() += text[++i];
    } else if (i + 3 < text.size() && text[i + 1] == 'x' && HexDigit(text[i + 2]) >= 0 &&
               HexDigit(text[i + 3]) >= 0) {
      parts.back() += static_cast<char>(HexDigit(text[i + 2]) * 16 + HexDigit(text[i + 3]));
      i += 3;
    } else {
      throw ScriptError("bad escape in \"" + text + "\" (use \\xHH, \\| or \\\\)");
    }
  }
  return parts;
}

std::string ShowBytes(std::string_view text) {
  std::ostringstream out;
  out << '"';
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b >= 0x7F || c == '"' || c == '\\') {
      static const char* digits = "0123456789abcdef";
      out << "\\x" << digits[b >> 4] << digits[b & 15];
    } else {
      out << c;
    }
  }
  out << '"';
  return out.str();
}

const std::string& ConfigPath(ScriptDriver& driver) {
  return driver.Form().platform.configPath;
}

void WriteConfig(ScriptDriver& driver, const std::string& bytes) {
  const std::string& path = ConfigPath(driver);
  std::error_code ec;
  if (fs::is_directory(path, ec)) fs::remove_all(path, ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadConfig(ScriptDriver& driver) {
  const std::string& path = ConfigPath(driver);
  std::ifstream in(path, std::ios::binary);
  std::error_code ec;
  if (!in || fs::is_directory(path, ec)) throw std::runtime_error("no readable " + path);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The file's lines, split at CR LF; `whole` tells whether the file ends with a CR LF.
std::vector<std::string> CrLfLines(const std::string& bytes, bool& whole) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(bytes.substr(start, end - start));
  whole = start == bytes.size();
  if (!whole) lines.push_back(bytes.substr(start));
  return lines;
}

const DumpRegistrar kDump([](ScriptDriver& driver, nlohmann::json& dump) {
  const TMainForm& form = driver.Form();
  nlohmann::json table = nlohmann::json::array();
  for (const TLocal_HighScores& entry : form.HighScores)
    table.push_back({{"name", Latin1ToUtf8(entry.Name)}, {"score", entry.Score}});
  dump["highScores"] = table;
  dump["Edit1"] = Latin1ToUtf8(form.Edit1.Text);
  dump["Country"] = Latin1ToUtf8(form.Country);
  dump["Edit2"] = Latin1ToUtf8(form.Edit2.Text);
  dump["PlayerName"] = Latin1ToUtf8(form.PlayerName);
});

const CommandRegistrar kConfigLines("config-lines", [](ScriptDriver& driver,
                                                       const std::vector<std::string>& args) {
  if (args.size() < 2) throw ScriptError("usage: config-lines TEXT1|TEXT2|...");
  std::string bytes;
  for (const std::string& text : Unescape(JoinWords(args, 1), true))
    bytes += EncodeText(text) + "\r\n";
  WriteConfig(driver, bytes);
});

const CommandRegistrar kConfigRaw("config-raw",
                                  [](ScriptDriver& driver, const std::vector<std::string>& args) {
                                    const std::string hex = JoinWords(args, 1);
                                    std::string bytes;
                                    std::string digits;
                                    for (char c : hex)
                                      if (c != ' ') digits += c;
                                    if (digits.size() % 2 != 0)
                                      throw ScriptError("config-raw needs pairs of hex digits");
                                    for (size_t i = 0; i < digits.size(); i += 2) {
                                      const int hi = HexDigit(digits[i]);
                                      const int lo = HexDigit(digits[i + 1]);
                                      if (hi < 0 || lo < 0)
                                        throw ScriptError("config-raw: bad hex \"" + digits + "\"");
                                      bytes += static_cast<char>(hi * 16 + lo);
                                    }
                                    WriteConfig(driver, bytes);
                                  });

const CommandRegistrar kConfigFolder("config-folder", [](ScriptDriver& driver,
                                                         const std::vector<std::string>& args) {
  if (args.size() != 1) throw ScriptError("usage: config-folder");
  const std::string& path = ConfigPath(driver);
  std::error_code ec;
  fs::remove(path, ec);
  fs::create_directories(fs::path(path) / "inside", ec);
  if (ec) throw std::runtime_error("cannot make the folder " + path);
});

const CommandRegistrar kConfigExpectLine(
    "config-expect-line", [](ScriptDriver& driver, const std::vector<std::string>& args) {
      if (args.size() < 2) throw ScriptError("usage: config-expect-line N [TEXT]");
      const long long n = ArgInt(args, 1, "line number");
      if (n < 1) throw ScriptError("line numbers start at 1");
      const std::string want = Unescape(JoinWords(args, 2), false).front();
      bool whole = false;
      const std::vector<std::string> lines = CrLfLines(ReadConfig(driver), whole);
      if (static_cast<size_t>(n) > lines.size())
        throw std::runtime_error("Config.cfg has no line " + std::to_string(n) + " (it has " +
                                 std::to_string(lines.size()) + ")");
      const std::string got = DecodeText(lines[static_cast<size_t>(n - 1)]);
      if (got != want)
        throw std::runtime_error("Config.cfg line " + std::to_string(n) + ": expected " +
                                 ShowBytes(want) + ", found " + ShowBytes(got));
    });

const CommandRegistrar kConfigExpectLines(
    "config-expect-lines", [](ScriptDriver& driver, const std::vector<std::string>& args) {
      if (args.size() != 2) throw ScriptError("usage: config-expect-lines N");
      const long long n = ArgInt(args, 1, "line count");
      bool whole = false;
      const std::vector<std::string> lines = CrLfLines(ReadConfig(driver), whole);
      if (!whole) throw std::runtime_error("Config.cfg does not end with CR LF");
      for (size_t i = 0; i < lines.size(); ++i)
        for (char c : lines[i])
          if (Base32Value(c) < 0)
            throw std::runtime_error("Config.cfg line " + std::to_string(i + 1) +
                                     " holds a character outside the base-32 table");
      if (static_cast<long long>(lines.size()) != n)
        throw std::runtime_error("Config.cfg: expected " + std::to_string(n) + " lines, found " +
                                 std::to_string(lines.size()));
    });

}  // namespace

}  // namespace frothwick
