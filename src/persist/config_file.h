// "Config.cfg": the display, music and sound settings, the two typed texts and the high-score
// table, 25 lines in the base-32 form, each ended by CR LF.
//
//   1-3   "true" or "false" for full screen, music, sound (not padded: "true" reads back as the
//         byte 0 followed by "true", which still counts as on because it is not "false")
//   4, 5  the country and the player name, padded with "%" to a multiple of 5 characters
//   6-25  for each of the ten entries, best first: its name, then its score in decimal, both
//         padded with "%"
//
// A damaged file never stops the game: a missing line reads as empty, a score line that holds no
// number fitting 32 bits keeps that entry's score, and a file that cannot be read at all leaves the
// defaults. The file is written whole into a temporary file beside it and renamed over the old one,
// so there is never a half-written "Config.cfg"; a failed write keeps the old file and the game
// goes on. A "Config.cfg" that is a link keeps its link: the file it names is replaced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "persist/high_scores.h"

namespace frothwick {

class TMainForm;

// Copies the default table into the high scores, then shows the high-score scene.
void ResetHighScores(TMainForm& form);
// Reads the settings file (only called when it exists).
void LoadConfig(TMainForm& form);
// Writes the whole settings file.
void SaveConfig(TMainForm& form);

// ---- the file's content, apart from the window ----

inline constexpr int kConfigLineCount = 25;
// Only this many alphabet characters of a line count; the rest of an overlong line is ignored.
inline constexpr size_t kConfigLineLimit = 4096;
// Only this many bytes at the start of the file are read.
inline constexpr size_t kConfigFileLimit = 1u << 20;

// What the file holds.
struct ConfigSettings {
  // When read: line 1 is anything but "false", so the game switches to full screen.
  bool fullScreen = false;
  bool music = true;
  bool sound = true;
  std::string country;
  std::string playerName;
  HighScoreTable highScores = DefaultHighScores();
};

// The 25 lines of the file for these settings, each ended by CR LF.
std::string ConfigText(const ConfigSettings& settings);
// What the file keeps of the main window: its flags, its two texts and the table.
ConfigSettings SettingsOf(const TMainForm& form);

// What reading found.
struct ConfigReadResult {
  // The 1-based numbers of score lines whose value was not a decimal number fitting 32 bits.
  std::vector<int> damagedScoreLines;
};

// Reads a file's bytes over `settings`, which holds the values before reading: flags become what
// the file says (see ConfigSettings::fullScreen), the texts are always set, and each name or score
// whose line holds a value replaces the entry's field.
ConfigReadResult ReadConfigText(std::string_view bytes, ConfigSettings& settings);

// The lines of a file, as the reader sees them: lines end at CR LF, LF or a lone CR; at most
// kConfigLineCount lines; only the base-32 characters of a line are kept (the others are skipped
// when decoding anyway), at most kConfigLineLimit of them.
class ConfigLineSplitter {
 public:
  void Feed(std::string_view bytes);
  // True once every line the reader needs is complete.
  bool Full() const { return lines_.size() > static_cast<size_t>(kConfigLineCount); }
  // The lines read; a last line without a line end counts; missing lines are not included.
  std::vector<std::string> Finish();

 private:
  std::vector<std::string> lines_{std::string()};
  bool afterCr_ = false;
};

// A score text (trailing "%" already removed) as a signed 32-bit decimal: an optional sign and one
// or more digits, nothing else. Anything else gives no value.
std::optional<int32_t> ParseScore(std::string_view text);

// Text padded with "%" to a multiple of 5 characters.
std::string PadWithPercent(std::string_view text);
// Text without the "%" characters at its end.
std::string_view StripPercent(std::string_view text);

// Writes `bytes` into a new temporary file beside `path` (never through a link), then renames it
// over `path`. When `path` is a link, the link stays and the file it names is replaced the same
// way, beside it. On failure the old file is left as it was, the temporary file is removed and
// `error` says why.
bool WriteFileReplacing(const std::string& path, std::string_view bytes, std::string& error);

// Reads the lines of the first kConfigFileLimit bytes of the file at `path` through a
// ConfigLineSplitter. False, with `error` set, when the file cannot be read (a folder, no
// permission, not a regular file, a read error).
bool ReadConfigLines(const std::string& path, std::vector<std::string>& lines, std::string& error);

// Reads decoded lines over `settings` (the part of ReadConfigText after splitting).
ConfigReadResult ReadConfigLinesInto(const std::vector<std::string>& lines,
                                     ConfigSettings& settings);

}  // namespace frothwick
