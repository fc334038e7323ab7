#include "persist/config_file.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "app/main_form.h"
#include "persist/base32_codec.h"

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#define FROTHWICK_HAVE_FSYNC 1
#endif

namespace frothwick {

namespace {

constexpr std::string_view kCrLf = "\r\n";

void AppendLine(std::string& out, std::string_view encoded) {
  out += encoded;
  out += kCrLf;
}

std::string ErrnoText(int err) {
  return std::generic_category().message(err);
}

}  // namespace

// ---- texts ----

std::string PadWithPercent(std::string_view text) {
  std::string padded(text);
  while (padded.size() % 5 != 0) padded.push_back('%');
  return padded;
}

std::string_view StripPercent(std::string_view text) {
  while (!text.empty() && text.back() == '%') text.remove_suffix(1);
  return text;
}

std::optional<int32_t> ParseScore(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  // from_chars takes a minus sign but no plus sign.
  std::string_view number = text.front() == '+' ? digits : text;
  int32_t value = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (ec != std::errc() || end != number.data() + number.size()) return std::nullopt;
  return value;
}

// ---- writing ----

std::string ConfigText(const ConfigSettings& settings) {
  std::string out;
  for (bool flag : {settings.fullScreen, settings.music, settings.sound})
    AppendLine(out, EncodeText(flag ? "true" : "false"));
  for (const std::string* text : {&settings.country, &settings.playerName})
    AppendLine(out, text->empty() ? std::string() : EncodeText(PadWithPercent(*text)));
  for (const TLocal_HighScores& entry : settings.highScores) {
    AppendLine(out, EncodeText(PadWithPercent(entry.Name)));
    AppendLine(out, EncodeText(PadWithPercent(std::to_string(entry.Score))));
  }
  return out;
}

bool WriteFileReplacing(const std::string& path, std::string_view bytes, std::string& error) {
  const std::string temp = path + ".tmp";
  std::FILE* file = std::fopen(temp.c_str(), "wb");
  if (file == nullptr) {
    error = "cannot create " + temp + ": " + ErrnoText(errno);
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  int err = ok ? 0 : errno;
  if (ok && std::fflush(file) != 0) {
    ok = false;
    err = errno;
  }
#ifdef FROTHWICK_HAVE_FSYNC
  // The new file must be on the disk before it takes the old one's place.
  if (ok && ::fsync(::fileno(file)) != 0) {
    ok = false;
    err = errno;
  }
#endif
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    err = errno;
  }
  std::error_code ec;
  if (!ok) {
    error = "cannot write " + temp + ": " + ErrnoText(err);
    std::filesystem::remove(temp, ec);
    return false;
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    error = "cannot replace " + path + ": " + ec.message();
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    return false;
  }
  return true;
}

// ---- reading ----

void ConfigLineSplitter::Feed(std::string_view bytes) {
  for (char c : bytes) {
    if (Full()) return;
    const bool crLf = afterCr_ && c == '\n';
    afterCr_ = c == '\r';
    if (crLf) continue;  // the second half of a CR LF already ended the line
    if (c == '\r' || c == '\n') {
      lines_.emplace_back();
      continue;
    }
    if (Base32Value(c) >= 0 && lines_.back().size() < kConfigLineLimit) lines_.back().push_back(c);
  }
}

std::vector<std::string> ConfigLineSplitter::Finish() {
  std::vector<std::string> lines = std::move(lines_);
  if (lines.size() > static_cast<size_t>(kConfigLineCount)) lines.resize(kConfigLineCount);
  lines_.assign(1, std::string());
  afterCr_ = false;
  return lines;
}

ConfigReadResult ReadConfigLinesInto(const std::vector<std::string>& lines,
                                     ConfigSettings& settings) {
  // A missing line reads as empty.
  const auto value = [&lines](int line) {
    const auto index = static_cast<size_t>(line - 1);
    return index < lines.size() ? DecodeText(lines[index]) : std::string();
  };
  ConfigReadResult result;
  // The flags compare the decoded text as it is: an unpadded "true" is the byte 0 and "true",
  // and an empty or missing line is on as well.
  settings.fullScreen = value(1) != "false";
  if (value(2) == "false") settings.music = false;
  if (value(3) == "false") settings.sound = false;
  settings.country = StripPercent(value(4));
  settings.playerName = StripPercent(value(5));
  for (int k = 0; k < 10; ++k) {
    TLocal_HighScores& entry = settings.highScores[static_cast<size_t>(k)];
    const int nameLine = 6 + 2 * k;
    const std::string name = value(nameLine);
    if (!name.empty()) entry.Name = StripPercent(name);
    const std::string score = value(nameLine + 1);
    if (score.empty()) continue;
    if (const auto number = ParseScore(StripPercent(score)))
      entry.Score = *number;
    else
      result.damagedScoreLines.push_back(nameLine + 1);
  }
  return result;
}

ConfigReadResult ReadConfigText(std::string_view bytes, ConfigSettings& settings) {
  ConfigLineSplitter splitter;
  splitter.Feed(bytes);
  return ReadConfigLinesInto(splitter.Finish(), settings);
}

bool ReadConfigLines(const std::string& path, std::vector<std::string>& lines, std::string& error) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (std::filesystem::is_directory(status)) {
    error = path + " is a folder";
    return false;
  }
  // A pipe or a device could block the start or never end.
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    error = path + " is not a regular file";
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = "cannot open " + path + ": " + ErrnoText(errno);
    return false;
  }
  ConfigLineSplitter splitter;
  char buffer[4096];
  while (!splitter.Full()) {
    const size_t got = std::fread(buffer, 1, sizeof buffer, file);
    splitter.Feed(std::string_view(buffer, got));
    if (got < sizeof buffer) break;
  }
  const bool failed = std::ferror(file) != 0;
  const int err = errno;
  std::fclose(file);
  if (failed) {
    error = "cannot read " + path + ": " + ErrnoText(err);
    return false;
  }
  lines = splitter.Finish();
  return true;
}

// ---- the window's side ----

void ResetHighScores(TMainForm& form) {
  form.HighScores = DefaultHighScores();
  form.SwitchScene(6);
}

void LoadConfig(TMainForm& form) {
  const std::string& path = form.platform.configPath;
  std::vector<std::string> lines;
  std::string error;
  if (!ReadConfigLines(path, lines, error)) {
    std::cerr << "Settings not read (" << error << "); starting with the defaults.\n";
    return;
  }
  ConfigSettings settings;
  settings.fullScreen = form.Flags.GameFullScreen;
  settings.music = form.Flags.GameMusic;
  settings.sound = form.Flags.GameSound;
  settings.highScores = form.HighScores;
  const ConfigReadResult result = ReadConfigLinesInto(lines, settings);
  for (int line : result.damagedScoreLines)
    std::cerr << path << ": line " << line << " holds no score; entry " << (line - 5) / 2
              << " keeps " << settings.highScores[static_cast<size_t>((line - 7) / 2)].Score
              << ".\n";

  form.Flags.GameMusic = settings.music;
  form.Flags.GameSound = settings.sound;
  form.Edit1.Text = settings.country;
  form.Country = settings.country;
  form.Edit2.Text = settings.playerName;
  form.PlayerName = settings.playerName;
  form.HighScores = settings.highScores;
  // The flag was off, so the click switches to full screen. It comes last so that a display that
  // cannot be opened leaves the rest of the file read.
  if (settings.fullScreen) form.GameFullScreenClick();
}

ConfigSettings SettingsOf(const TMainForm& form) {
  ConfigSettings settings;
  settings.fullScreen = form.Flags.GameFullScreen;
  settings.music = form.Flags.GameMusic;
  settings.sound = form.Flags.GameSound;
  settings.country = form.Country;
  settings.playerName = form.PlayerName;
  settings.highScores = form.HighScores;
  return settings;
}

void SaveConfig(TMainForm& form) {
  form.Country = form.Edit1.Text;
  form.PlayerName = form.Edit2.Text;
  const ConfigSettings settings = SettingsOf(form);
  std::string error;
  if (!WriteFileReplacing(form.platform.configPath, ConfigText(settings), error))
    std::cerr << "Settings not saved (" << error << "); the old file is kept.\n";
}

}  // namespace frothwick
