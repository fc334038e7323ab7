// Files the game reads that someone else may have replaced: only regular files are read, never
// more than a limit, and a pipe never blocks; a song that cannot be read plays silence.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/file_read.h"
#include "platform/sdl_audio.h"
#include "platform/sdl_platform.h"
#include "platform/sdl_surface.h"
#include "platform/virtual_audio.h"
#include "platform/xmp_module.h"
#include "temp_folder.h"

namespace frothwick {
namespace {

namespace fs = std::filesystem;

class FileReading : public TempFolderTest {
 protected:
  FileReading() : TempFolderTest("frothwick-files") {}
  std::string Fifo(const std::string& name) const {
    EXPECT_EQ(::mkfifo(Path(name).c_str(), 0600), 0);
    return Path(name);
  }
};

TEST_F(FileReading, RegularFilesOnlyAndNeverPastTheLimit) {
  const std::string ten = Write("ten", "0123456789");
  fs::create_directory(Path("folder"));
  const std::string fifo = Fifo("pipe");
  struct Case {
    std::string path;
    size_t limit;
    OverLimit over;
    bool ok;
    std::string bytesOrError;  // the bytes read, or a word of the error
  } cases[] = {
      {ten, 10, OverLimit::Refuse, true, "0123456789"},
      {ten, 9, OverLimit::Refuse, false, "larger than 9 bytes"},
      {ten, 4, OverLimit::ReadPrefix, true, "0123"},
      {ten, 0, OverLimit::ReadPrefix, true, ""},
      {Write("empty", ""), 10, OverLimit::Refuse, true, ""},
      {Path("folder"), 10, OverLimit::Refuse, false, "is a folder"},
      {fifo, 10, OverLimit::ReadPrefix, false, "not a regular file"},
      {"/dev/zero", 10, OverLimit::ReadPrefix, false, "not a regular file"},
      {Path("absent"), 10, OverLimit::Refuse, false, "cannot open"},
  };
  for (const Case& c : cases) {
    std::string bytes = "left over";
    std::string error;
    bool missing = true;
    const bool ok = ReadRegularFile(c.path, c.limit, bytes, error, c.over, &missing);
    EXPECT_EQ(ok, c.ok) << c.path << " " << c.limit;
    if (c.ok) {
      EXPECT_EQ(bytes, c.bytesOrError) << c.path;
    } else {
      EXPECT_NE(error.find(c.bytesOrError), std::string::npos) << error;
      EXPECT_NE(error.find(c.path), std::string::npos) << error;
    }
    EXPECT_EQ(missing, c.path == Path("absent")) << c.path;
  }
}

// A folder, a pipe with no writer, an oversized file and a damaged file named like a song give
// no song (silence) and nothing thrown; the pipe answers at once instead of waiting for a writer.
TEST_F(FileReading, UnreadableSongsGiveSilence) {
  fs::create_directory(Path("1.xm"));
  const std::string fifo = Fifo("2.xm");
  {
    std::ofstream big(Path("3.xm"), std::ios::binary);
    big << std::string(1024, 'x');
  }
  fs::resize_file(Path("3.xm"), kSongFileLimit + 1);  // sparse: takes no room on disk
  const std::string damaged = Write("4.xm", "Extended Module: not really");
  for (const std::string& song : {Path("1.xm"), fifo, Path("3.xm"), damaged}) {
    EXPECT_EXIT(
        {
          ::alarm(5);  // a blocked open ends the child, and the test fails
          VirtualMusicLibrary virtualMusic;
          SdlMusicLibrary realMusic(44100);
          const bool silent =
              virtualMusic.SongLoadFromFile(song) == 0 && realMusic.SongLoadFromFile(song) == 0;
          std::exit(silent ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << song;
  }
}

// A pipe where the window's icon or the font should be: the window opens and texts are drawn
// (without a face) instead of waiting for a writer for ever.
TEST_F(FileReading, IconAndFontThatArePipesDoNotBlock) {
  const std::string font = Fifo("face.otf");
  Fifo("icon.png");
  EXPECT_EXIT(
      {
        ::alarm(5);
        SdlPlatform sdl;
        std::string why;
        if (!sdl.Open(dir_.string(), why)) std::exit(3);
        SdlSurface surface(nullptr, font);
        if (!surface.Initialize(false, why)) std::exit(4);
        surface.TextOut(10, 10, "Score 10", 15, 0xFFFF00);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace frothwick
