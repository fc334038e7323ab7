// LoadConfig and SaveConfig on a headless main window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "persist/base32_codec.h"
#include "persist/config_file.h"
#include "test_form.h"

namespace frothwick {
namespace {

namespace fs = std::filesystem;

// Each text is encoded as given, so callers pad it to a multiple of five characters themselves; an
// unpadded text such as "true" decodes with a byte 0 in front.
std::string FileOf(const std::vector<std::string>& plain) {
  std::string out;
  for (const std::string& text : plain) out += EncodeText(text) + "\r\n";
  return out;
}

// Reads in binary so the CR LF line ends reach the counts unchanged.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Counts '\n' bytes: the lines of a written file, or the messages on stderr, one per line.
size_t LineCount(const std::string& text) {
  size_t n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

TEST(ConfigOnTheWindow, LoadConfigSetsFlagsTextsAndTable) {
  testing::TestForm t;
  TMainForm& form = *t.form;
  // Only a line that decodes to exactly "false" turns a flag off, so this unpadded "true" (read
  // back as "\0true") still leaves full screen on.
  std::vector<std::string> plain = {"true", "false", "false", "Peru%", "Bob%%"};
  for (int k = 1; k <= 10; ++k) {
    plain.push_back(PadWithPercent(std::string("N").append(std::to_string(k))));
    plain.push_back(k == 4 ? "lots%" : PadWithPercent(std::to_string(1000 - k)));
  }
  std::ofstream(t.services->configPath, std::ios::binary) << FileOf(plain);

  ::testing::internal::CaptureStderr();
  LoadConfig(form);
  const std::string err = ::testing::internal::GetCapturedStderr();

  EXPECT_TRUE(form.Flags.GameFullScreen);
  EXPECT_TRUE(form.SurfaceFullScreen());  // the click switched the display
  EXPECT_FALSE(form.Flags.GameMusic);
  EXPECT_FALSE(form.Flags.GameSound);
  EXPECT_EQ(form.Edit1.Text, "Peru");
  EXPECT_EQ(form.Country, "Peru");
  EXPECT_EQ(form.Edit2.Text, "Bob");
  EXPECT_EQ(form.PlayerName, "Bob");
  for (int k = 1; k <= 10; ++k) {
    const TLocal_HighScores& entry = form.HighScores[static_cast<size_t>(k - 1)];
    EXPECT_EQ(entry.Name, std::string("N").append(std::to_string(k)));
    // "lots%" holds no number, so entry 4 keeps its default score.
    EXPECT_EQ(entry.Score, k == 4 ? DefaultHighScores()[3].Score : 1000 - k);
  }
  EXPECT_EQ(LineCount(err), 1u) << err;
  EXPECT_NE(err.find("line 13"), std::string::npos) << err;
}

// SaveConfig copies the edit fields into Country and PlayerName and writes what LoadConfig reads.
TEST(ConfigOnTheWindow, SaveThenLoadGivesTheSameState) {
  testing::TestForm t;
  TMainForm& form = *t.form;
  form.Flags.GameMusic = false;
  form.Edit1.Text = "Chile";
  form.Edit2.Text = "Ana";
  form.Country = "stale";
  // A negative score in the last entry checks that the sign survives writing and reading.
  form.HighScores[9] = {"Low", -5};
  SaveConfig(form);
  EXPECT_EQ(form.Country, "Chile");
  EXPECT_EQ(form.PlayerName, "Ana");
  const std::string written = Slurp(t.services->configPath);
  EXPECT_EQ(LineCount(written), 25u);
  EXPECT_FALSE(fs::exists(t.services->configPath + ".tmp"));

  // A fresh form given only the path shows the state comes from the file, not from t's memory.
  testing::TestForm u;
  u.services->configPath = t.services->configPath;
  LoadConfig(*u.form);
  EXPECT_FALSE(u.form->Flags.GameFullScreen);
  EXPECT_FALSE(u.form->Flags.GameMusic);
  EXPECT_TRUE(u.form->Flags.GameSound);
  EXPECT_EQ(u.form->Country, "Chile");
  EXPECT_EQ(u.form->PlayerName, "Ana");
  EXPECT_EQ(u.form->HighScores[9].Name, "Low");
  EXPECT_EQ(u.form->HighScores[9].Score, -5);
}

// A folder named Config.cfg can be neither read nor replaced: each is reported once, the defaults
// stay and nothing is thrown at the game.
TEST(ConfigOnTheWindow, FolderInPlaceOfTheFile) {
  testing::TestForm t;
  TMainForm& form = *t.form;
  // The folder is left non-empty, and its contents are checked again after the save fails.
  fs::create_directories(fs::path(t.services->configPath) / "inside");

  ::testing::internal::CaptureStderr();
  LoadConfig(form);
  const std::string readErr = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(LineCount(readErr), 1u) << readErr;
  EXPECT_FALSE(form.Flags.GameFullScreen);
  EXPECT_TRUE(form.Flags.GameMusic);
  EXPECT_EQ(form.HighScores[0].Score, 3000);

  ::testing::internal::CaptureStderr();
  EXPECT_NO_THROW(SaveConfig(form));
  const std::string writeErr = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(LineCount(writeErr), 1u) << writeErr;
  EXPECT_TRUE(fs::is_directory(fs::path(t.services->configPath) / "inside"));
  EXPECT_FALSE(fs::exists(t.services->configPath + ".tmp"));
  // Both failures reach stderr only; the form's error list gets nothing.
  EXPECT_TRUE(t.errors.messages.empty());
}

}  // namespace
}  // namespace frothwick
