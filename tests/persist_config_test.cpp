// "Config.cfg": its 25 lines, reading damaged files, and replacing the file safely.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "persist/base32_codec.h"
#include "persist/config_file.h"
#include "temp_folder.h"

namespace frothwick {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// A file from plain texts: each encoded as given (no padding added), CR LF after each.
std::string FileOf(const std::vector<std::string>& plain, std::string_view lineEnd = "\r\n") {
  std::string out;
  for (const std::string& text : plain) out += EncodeText(text) + std::string(lineEnd);
  return out;
}

// The plain texts of a file's lines (split at CR LF).
std::vector<std::string> DecodedLines(const std::string& file) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = file.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(DecodeText(file.substr(start, end - start)));
  EXPECT_EQ(start, file.size()) << "the file ends with CR LF";
  return lines;
}

ConfigSettings Read(const std::string& bytes) {
  ConfigSettings settings;
  ReadConfigText(bytes, settings);
  return settings;
}

void ExpectSameTable(const HighScoreTable& actual, const HighScoreTable& expected) {
  for (size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(actual[k].Name, expected[k].Name) << "entry " << k + 1;
    EXPECT_EQ(actual[k].Score, expected[k].Score) << "entry " << k + 1;
  }
}

TEST(ConfigFile, DefaultFileLineByLine) {
  const std::vector<std::string> lines = DecodedLines(ConfigText(ConfigSettings{}));
  std::vector<std::string> expected = {"false", "\0true"s, "\0true"s, "", ""};
  for (const char* score :
       {"3000%", "2500%", "2000%", "1500%", "1000%", "500%%", "400%%", "300%%", "200%%", "100%%"}) {
    expected.push_back("Anonymous%");
    expected.push_back(score);
  }
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(lines.size(), 25u);
}

// Every kind of line comes back as it was written.
TEST(ConfigFile, RoundTrips) {
  struct Case {
    const char* what;
    bool fullScreen, music, sound;
    std::string country, name;
  };
  const Case cases[] = {
      {"all on, 3-character name", true, true, true, "UK", "Bob"},
      {"all off, 5-character name", false, false, false, "Wales", "Alice"},
      {"mixed, 10-character texts", true, false, true, "Bosnia1234", "Maximilian"},
      {"empty texts", false, true, false, "", ""},
      {"6 characters", false, true, true, "Latvia", "Jurgis"},
  };
  for (const Case& c : cases) {
    ConfigSettings written;
    written.fullScreen = c.fullScreen;
    written.music = c.music;
    written.sound = c.sound;
    written.country = c.country;
    written.playerName = c.name;
    const int32_t scores[] = {std::numeric_limits<int32_t>::max(),
                              123456789,
                              99999,
                              10000,
                              0,
                              -1,
                              -42,
                              -100000,
                              -2000000000,
                              std::numeric_limits<int32_t>::min()};
    const char* names[] = {"A", "Bb", "Ccc", "Dddd", "Eeeee", "Ffffff", "", "H1", "Zz9", "Q"};
    for (size_t k = 0; k < 10; ++k) written.highScores[k] = {names[k], scores[k]};

    ConfigSettings read;
    read.highScores = {};  // the empty name of entry 7 has an empty line: nothing replaces it
    const ConfigReadResult result = ReadConfigText(ConfigText(written), read);
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(result.damagedScoreLines.empty());
    EXPECT_EQ(read.fullScreen, c.fullScreen);
    EXPECT_EQ(read.music, c.music);
    EXPECT_EQ(read.sound, c.sound);
    EXPECT_EQ(read.country, c.country);
    EXPECT_EQ(read.playerName, c.name);
    ExpectSameTable(read.highScores, written.highScores);
  }
}

TEST(ConfigFile, PaddingOfTexts) {
  ConfigSettings settings;
  settings.country = "Peru";
  settings.playerName = "Bob";
  settings.highScores[0].Name = "Alice";
  const std::vector<std::string> lines = DecodedLines(ConfigText(settings));
  EXPECT_EQ(lines[3], "Peru%");
  EXPECT_EQ(lines[4], "Bob%%");
  EXPECT_EQ(lines[5], "Alice");  // five characters need no padding
  EXPECT_EQ(lines[6], "3000%");
  EXPECT_EQ(Read(ConfigText(settings)).playerName, "Bob");
}

// An empty or short file: every missing line reads as empty, so full screen, music and sound are
// on, the texts are empty and the table keeps its defaults.
TEST(ConfigFile, EmptyAndShortFiles) {
  struct Case {
    const char* what;
    std::string bytes;
    bool fullScreen, music, sound;
  };
  const Case cases[] = {
      {"empty file", "", true, true, true},
      {"only line ends", "\r\n\r\n\r\n", true, true, true},
      {"line 1 only", FileOf({"false"}), false, true, true},
      {"lines 1 and 2", FileOf({"false", "false"}), false, false, true},
      {"no final line end", FileOf({"false", "false"}) + EncodeText("false"), false, false, false},
      {"junk instead of flags", "hello\r\nworld\r\n!!\r\n", true, true, true},
      {"padded flag is not false", FileOf({"false", "false", "fals%"}), false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConfigSettings settings;
    settings.country = "stale";
    settings.playerName = "stale";
    const ConfigReadResult result = ReadConfigText(c.bytes, settings);
    EXPECT_TRUE(result.damagedScoreLines.empty());
    EXPECT_EQ(settings.fullScreen, c.fullScreen);
    EXPECT_EQ(settings.music, c.music);
    EXPECT_EQ(settings.sound, c.sound);
    EXPECT_EQ(settings.country, "");
    EXPECT_EQ(settings.playerName, "");
    ExpectSameTable(settings.highScores, DefaultHighScores());
  }
}

TEST(ConfigFile, TrailingPercentSignsAreRemovedFromTexts) {
  struct Case {
    std::string stored, read;
  };
  const Case cases[] = {
      {"Bob%%", "Bob"},      {"Anna%", "Anna"},  {"ab%%%", "ab"},   {"%%%%%", ""}, {"a%b%%", "a%b"},
      {"Bob%%%%%%%", "Bob"}, {"50%25", "50%25"}, {"Ann", "\0Ann"s},  // written without padding: the
                                                                     // byte 0 in front stays
  };
  for (const Case& c : cases) {
    const ConfigSettings settings =
        Read(FileOf({"false", "false", "false", c.stored, c.stored, c.stored}));
    EXPECT_EQ(settings.country, c.read) << c.stored;
    EXPECT_EQ(settings.playerName, c.read) << c.stored;
    EXPECT_EQ(settings.highScores[0].Name, c.read) << c.stored;
  }
}

TEST(ConfigFile, ScoreParsing) {
  struct Case {
    const char* text;
    std::optional<int32_t> value;
  };
  const Case cases[] = {
      {"0", 0},
      {"3000", 3000},
      {"-15", -15},
      {"+15", 15},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<int32_t>::min()},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"+-5", std::nullopt},
      {"--5", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"12a", std::nullopt},
      {"0x10", std::nullopt},
      {"1e3", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseScore(c.text), c.value) << '"' << c.text << '"';
  EXPECT_EQ(ParseScore("\0"s + "123"), std::nullopt);
}

// A score line that holds no number keeps that entry's score and the lines after it still count.
TEST(ConfigFile, DamagedScoreLineKeepsTheRest) {
  const std::string damaged[] = {"12a%%", "%%%%%", "99999999999%%%%", "3000",  // unpadded: byte 0
                                 "-%%%%", "1 000"};
  for (const std::string& bad : damaged) {
    SCOPED_TRACE(bad);
    std::vector<std::string> plain = {"false", "false", "false", "Chad%", "Kim%%"};
    for (int k = 1; k <= 10; ++k) {
      plain.push_back(PadWithPercent(std::string("P").append(std::to_string(k))));
      plain.push_back(k == 3 ? bad : PadWithPercent(std::to_string(k * 11)));
    }
    ConfigSettings settings;
    const ConfigReadResult result = ReadConfigText(FileOf(plain), settings);
    EXPECT_EQ(result.damagedScoreLines, std::vector<int>{11});
    for (int k = 1; k <= 10; ++k) {
      const TLocal_HighScores& entry = settings.highScores[static_cast<size_t>(k - 1)];
      EXPECT_EQ(entry.Name, std::string("P").append(std::to_string(k)));
      EXPECT_EQ(entry.Score, k == 3 ? DefaultHighScores()[2].Score : k * 11) << "entry " << k;
    }
    EXPECT_EQ(settings.country, "Chad");
    EXPECT_EQ(settings.playerName, "Kim");
  }
}

// Empty name or score lines leave those fields as they were.
TEST(ConfigFile, EmptyEntryLinesKeepTheDefaults) {
  const ConfigSettings settings =
      Read(FileOf({"false", "false", "false", "", "", "", "777%%", "Zed%%", ""}));
  EXPECT_EQ(settings.highScores[0].Name, "Anonymous");
  EXPECT_EQ(settings.highScores[0].Score, 777);
  EXPECT_EQ(settings.highScores[1].Name, "Zed");
  EXPECT_EQ(settings.highScores[1].Score, 2500);
}

// Lines end at CR LF, LF or a lone CR; characters outside the alphabet inside a line are skipped;
// lines after the 25th are ignored.
TEST(ConfigFile, LineEndsAndStrayBytes) {
  ConfigSettings written;
  written.country = "Fiji";
  written.playerName = "Moana";
  written.highScores[9] = {"Last", 5};
  const std::string crlf = ConfigText(written);
  std::string lf, cr, noisy;
  for (char c : crlf) {
    if (c != '\r') lf += c;
    if (c != '\n') cr += c;
    noisy += c;
    if (c != '\r' && c != '\n') noisy += " z\t\x01\xfe";
  }
  for (const std::string& bytes : {crlf, lf, cr, noisy, crlf + FileOf({"extra", "lines"}),
                                   std::string(crlf, 0, crlf.size() - 2)}) {
    const ConfigSettings read = Read(bytes);
    EXPECT_FALSE(read.fullScreen);
    EXPECT_EQ(read.country, "Fiji");
    EXPECT_EQ(read.playerName, "Moana");
    ExpectSameTable(read.highScores, written.highScores);
  }
  // "\r\r\n" is two line ends: line 2 is empty, so music stays on.
  const ConfigSettings twoEnds = Read(EncodeText("false") + "\r\r\n" + EncodeText("false"));
  EXPECT_TRUE(twoEnds.music);
  EXPECT_FALSE(twoEnds.sound);
}

// An enormous line is cut to kConfigLineLimit characters and the following lines still count.
TEST(ConfigFile, OverlongLineIsCut) {
  const std::string huge(1'000'000, Base32Alphabet[5]);
  const ConfigSettings read =
      Read(FileOf({"false", "false", "false"}) + huge + "\r\n" + FileOf({"Kim%%"}));
  EXPECT_EQ(read.country, DecodeText(huge.substr(0, kConfigLineLimit)));
  EXPECT_EQ(read.playerName, "Kim");
}

// ---- the file on disk ----

class ConfigFileOnDisk : public TempFolderTest {
 protected:
  ConfigFileOnDisk() : TempFolderTest("frothwick-config") {}
  void SetUp() override {
    TempFolderTest::SetUp();
    path_ = (dir_ / "Config.cfg").string();
  }
  size_t FilesInDir() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), {}));
  }

  std::string path_;
};

TEST_F(ConfigFileOnDisk, WriteCreatesAndReplacesLeavingNoTemporaryFile) {
  std::string error;
  ASSERT_TRUE(WriteFileReplacing(path_, "first", error)) << error;
  EXPECT_EQ(Slurp(path_), "first");
  ASSERT_TRUE(WriteFileReplacing(path_, "second", error)) << error;
  EXPECT_EQ(Slurp(path_), "second");
  EXPECT_EQ(FilesInDir(), 1u);
}

// A write that cannot finish leaves the old file whole and no temporary file behind.
TEST_F(ConfigFileOnDisk, FailedWritesKeepTheOldFile) {
  std::string error;
  // The target is a folder: the rename fails.
  const std::string folder = (dir_ / "folder").string();
  fs::create_directory(folder);
  EXPECT_FALSE(WriteFileReplacing(folder, "data", error));
  EXPECT_NE(error.find("folder"), std::string::npos) << error;
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_FALSE(fs::exists(folder + ".tmp"));
  // The folder the file belongs in does not exist: the temporary file cannot be made.
  EXPECT_FALSE(WriteFileReplacing((dir_ / "missing" / "Config.cfg").string(), "data", error));
  EXPECT_FALSE(error.empty());
}

// A full disk, made with a file size limit in a child process: the old file stays whole.
TEST_F(ConfigFileOnDisk, FullDiskKeepsTheOldFile) {
  const std::string old = ConfigText(ConfigSettings{});
  Put(path_, old);
  const auto writeWithSmallLimit = [this] {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{16, 16};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string error;
    const bool written = WriteFileReplacing(path_, std::string(4096, 'x'), error);
    std::exit(!written && !error.empty() ? 0 : 1);
  };
  EXPECT_EXIT(writeWithSmallLimit(), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(Slurp(path_), old);
  EXPECT_EQ(FilesInDir(), 1u);
}

TEST_F(ConfigFileOnDisk, ReadingLinesOfFilesAndNonFiles) {
  std::vector<std::string> lines;
  std::string error;
  Put(path_, "HQ\r\n7X junk\nM4");
  ASSERT_TRUE(ReadConfigLines(path_, lines, error)) << error;
  EXPECT_EQ(lines, (std::vector<std::string>{"HQ", "7X", "M4"}));

  const std::string folder = (dir_ / "Folder.cfg").string();
  fs::create_directory(folder);
  EXPECT_FALSE(ReadConfigLines(folder, lines, error));
  EXPECT_NE(error.find("folder"), std::string::npos) << error;
  EXPECT_FALSE(ReadConfigLines((dir_ / "absent.cfg").string(), lines, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace frothwick
