#include "persist/config_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "app/main_form.h"
#include "persist/base32_codec.h"
#include "platform/file_read.h"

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

namespace {

// The file a settings path stands for: a link (a settings file kept in a dotfiles folder) is
// followed to the file it names, which need not exist yet.
bool FollowLinks(const std::string& path, std::filesystem::path& target, std::string& error) {
  namespace fs = std::filesystem;
  target = path;
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(target, ec))) return true;
    const fs::path link = fs::read_symlink(target, ec);
    if (ec) {
      error = "cannot follow " + target.string() + ": " + ec.message();
      return false;
    }
    target = link.is_absolute() ? link : target.parent_path() / link;
  }
  error = "too many links from " + path;
  return false;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(put));
  }
  return true;
}

}  // namespace

bool WriteFileReplacing(const std::string& path, std::string_view bytes, std::string& error) {
  std::filesystem::path target;
  if (!FollowLinks(path, target, error)) return false;
  const std::string file = target.string();
  const std::string temp = file + ".tmp";
  // Whatever has the temporary file's name (left by a save that was cut short, or planted there,
  // perhaps a link to somewhere else) goes first; the new one is made afresh and never through a
  // link, so the settings are written nowhere but beside their file.
  ::unlink(temp.c_str());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = "cannot create " + temp + ": " + ErrnoText(errno);
    return false;
  }
  bool ok = WriteAll(fd, bytes);
  int err = ok ? 0 : errno;
  // The new file must be on the disk before it takes the old one's place.
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    err = errno;
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    error = "cannot write " + temp + ": " + ErrnoText(err != 0 ? err : ENOSPC);
    ::unlink(temp.c_str());
    return false;
  }
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    error = "cannot replace " + file + ": " + ErrnoText(errno);
    ::unlink(temp.c_str());
    return false;
  }
  // And the new name must be on the disk too.
  const std::string folder = target.parent_path().empty() ? "." : target.parent_path().string();
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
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
  // Only a regular file is read (a pipe or a device could block the start or never end), and
  // only its beginning: every line the game keeps fits in it many times over.
  std::string bytes;
  if (!ReadRegularFile(path, kConfigFileLimit, bytes, error, OverLimit::ReadPrefix)) return false;
  ConfigLineSplitter splitter;
  splitter.Feed(bytes);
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
