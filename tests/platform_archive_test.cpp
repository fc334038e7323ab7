// Hostile picture and sound archives: declared sizes that lie, a deflate bomb, a picture header
// claiming gigapixels, a sheet cut into too many frames. Each is refused with a clear message,
// having cost no more memory than the readers' limits (checked under an address-space limit).
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/image_list.h"
#include "platform/virtual_audio.h"
#include "temp_folder.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define FROTHWICK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define FROTHWICK_SANITIZED 1
#endif
#endif

namespace frothwick {
namespace {

namespace fs = std::filesystem;

struct Entry {
  std::string name;
  std::string bytes;
  bool stored = false;
};

std::string ZipOf(const std::vector<Entry>& entries) {
  zip_error_t ze;
  zip_error_init(&ze);
  zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &ze);
  zip_source_keep(out);
  zip_t* za = zip_open_from_source(out, ZIP_TRUNCATE, &ze);
  for (const Entry& e : entries) {
    zip_source_t* src = zip_source_buffer(za, e.bytes.data(), e.bytes.size(), 0);
    const zip_int64_t i = zip_file_add(za, e.name.c_str(), src, ZIP_FL_OVERWRITE);
    zip_set_file_compression(za, static_cast<zip_uint64_t>(i),
                             e.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
  }
  zip_close(za);
  zip_source_open(out);
  zip_source_seek(out, 0, SEEK_END);
  const auto size = static_cast<size_t>(zip_source_tell(out));
  zip_source_seek(out, 0, SEEK_SET);
  std::string bytes(size, '\0');
  zip_source_read(out, bytes.data(), size);
  zip_source_close(out);
  zip_source_free(out);
  return bytes;
}

void Put32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

// The uncompressed size of every entry named `name`, in its local and central headers, set to
// `size` (the data stay as they are).
std::string DeclareSize(std::string zip, const std::string& name, uint32_t size) {
  for (size_t at = 0; at + 46 < zip.size(); ++at) {
    if (zip.compare(at, 4, "PK\x03\x04") == 0 && zip.compare(at + 30, name.size(), name) == 0)
      Put32(zip, at + 22, size);
    if (zip.compare(at, 4, "PK\x01\x02") == 0 && zip.compare(at + 46, name.size(), name) == 0)
      Put32(zip, at + 24, size);
  }
  return zip;
}

std::string RealPng(const std::string& name) {
  zip_t* za = zip_open(FROTHWICK_DATA_DIR "/Graphic.dxg", ZIP_RDONLY, nullptr);
  zip_stat_t st;
  zip_stat(za, name.c_str(), 0, &st);
  std::string bytes(static_cast<size_t>(st.size), '\0');
  zip_file_t* f = zip_fopen(za, name.c_str(), 0);
  zip_fread(f, bytes.data(), bytes.size());
  zip_fclose(f);
  zip_discard(za);
  return bytes;
}

std::string WithHeaderSize(std::string png, uint32_t width, uint32_t height) {
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = static_cast<char>(width >> (24 - 8 * i));
    png[20 + i] = static_cast<char>(height >> (24 - 8 * i));
  }
  return png;
}

class HostileArchives : public TempFolderTest {
 protected:
  HostileArchives() : TempFolderTest("frothwick-hostile") {}
};

// Leaves the process a little more address space than it uses now, so that a reader believing a
// declared size fails (or aborts on std::bad_alloc). Sanitizers reserve vast address ranges, so
// their builds run without the limit.
void LimitAddressSpace() {
#ifndef FROTHWICK_SANITIZED
  std::ifstream status("/proc/self/statm");
  size_t pages = 0;
  status >> pages;
  const rlim_t room = pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (400u << 20);
  const rlimit limit{room, room};
  ::setrlimit(RLIMIT_AS, &limit);
#endif
}

// Reading happens in a child under LimitAddressSpace.
void ExpectRefusedWithin(const std::string& archive, bool pictures, const std::string& words) {
  EXPECT_EXIT(
      {
        LimitAddressSpace();
        try {
          if (pictures)
            ImageList().LoadFromFile(archive);
          else
            ReadSoundArchive(archive);
        } catch (const PlatformError& e) {
          const std::string what = e.what();
          std::exit(what.find(words) != std::string::npos && what.find(archive) != std::string::npos
                        ? 0
                        : 3);
        }
        std::exit(4);
      },
      ::testing::ExitedWithCode(0), "")
      << archive;
}

TEST_F(HostileArchives, DeclaredSizesAndBombsAreRefused) {
  const std::string png = RealPng("Life.png");
  const std::string manifest = "Life\tLife.png\t0\t0\t-\n";
  const std::string sounds = "frothwick-sounds 1\nding\tding.wav\t22050\t0\t100\t0\t0\n";
  const std::string zeros(40u << 20, '\0');
  const struct {
    const char* name;
    std::string bytes;
    bool pictures;
    const char* words;
  } cases[] = {
      {"4gib-stored.dxg",
       DeclareSize(ZipOf({{"manifest.tsv", manifest}, {"Life.png", png, true}}), "Life.png",
                   0xFFFFFFF0u),
       true, "damaged at \"Life.png\""},
      {"4gib-deflated.dxg",
       DeclareSize(ZipOf({{"manifest.tsv", manifest}, {"Life.png", png}}), "Life.png", 0xFFFFFFF0u),
       true, "damaged at \"Life.png\""},
      {"4gib-manifest.dxg",
       DeclareSize(ZipOf({{"manifest.tsv", manifest}, {"Life.png", png}}), "manifest.tsv",
                   0xFFFFFFF0u),
       true, "damaged at \"manifest.tsv\""},
      {"bomb.dxg", ZipOf({{"manifest.tsv", manifest}, {"Life.png", zeros}}), true, "\"Life.png\""},
      {"4gib.dxw",
       DeclareSize(ZipOf({{"manifest.txt", sounds}, {"ding.wav", std::string(64, 'x')}}),
                   "ding.wav", 0xFFFFFFF0u),
       false, "damaged at \"ding.wav\""},
      {"bomb.dxw", ZipOf({{"manifest.txt", sounds}, {"ding.wav", zeros + zeros}}), false,
       "\"ding.wav\""},
      {"gigapixel.dxg",
       ZipOf({{"manifest.tsv", manifest}, {"Life.png", WithHeaderSize(png, 20000, 20000)}}), true,
       "too large (20000x20000)"},
      {"one-row-too-wide.dxg",
       ZipOf({{"manifest.tsv", manifest}, {"Life.png", WithHeaderSize(png, 8193, 1)}}), true,
       "too large (8193x1)"},
      {"frames.dxg",
       ZipOf({{"manifest.tsv", "Life\tLife.png\t1\t1\t-\n"}, {"Life.png", RealPng("main.png")}}),
       true, "frames"},
  };
  for (const auto& c : cases) ExpectRefusedWithin(Write(c.name, c.bytes), c.pictures, c.words);

  // A manifest naming one tiny entry a great many times.
  std::string manyPictures;
  std::string manySounds = "frothwick-sounds 1\n";
  for (size_t i = 0; i <= kMostPictures; ++i)
    manyPictures.append("p").append(std::to_string(i)).append("\tLife.png\t0\t0\t-\n");
  for (size_t i = 0; i <= kMostSounds; ++i)
    manySounds.append("s").append(std::to_string(i)).append("\tding.wav\t22050\t0\t100\t0\t0\n");
  const std::string tinyWave = std::string(
      "RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x22\x56\0\0\x44\xAC\0\0\x02\0\x10\0"
      "data\0\0\0\0",
      44);
  ExpectRefusedWithin(Write("many.dxg", ZipOf({{"manifest.tsv", manyPictures}, {"Life.png", png}})),
                      true, "more than " + std::to_string(kMostPictures) + " pictures");
  ExpectRefusedWithin(
      Write("many.dxw", ZipOf({{"manifest.txt", manySounds}, {"ding.wav", tinyWave}})), false,
      "more than " + std::to_string(kMostSounds) + " sounds");

  // The same archive with its sizes told truly loads.
  ImageList list;
  list.LoadFromFile(Write("good.dxg", ZipOf({{"manifest.tsv", manifest}, {"Life.png", png}})));
  EXPECT_TRUE(list.Contains("Life"));
}

// An archive that is not a regular file (a pipe with no writer) is refused at once.
TEST_F(HostileArchives, ArchiveThatIsAPipeIsRefusedWithoutWaiting) {
  const std::string pipe = (dir_ / "Graphic.dxg").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EXIT(
      {
        ::alarm(5);
        try {
          ImageList().LoadFromFile(pipe);
        } catch (const PlatformError& e) {
          std::exit(std::string(e.what()).find("not a regular file") != std::string::npos ? 0 : 3);
        }
        std::exit(4);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace frothwick
