// Arbitrary bytes as the picture archive and as the sound archive. Reading either must end in
// pictures, sounds or a PlatformError: never a crash, a hang, or memory beyond the readers'
// limits (run it with -rss_limit_mb so that an allocation a declared size asked for shows).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/error.h"
#include "platform/image_list.h"
#include "platform/virtual_audio.h"

namespace {

const std::string& ArchivePath() {
  static const std::string path = [] {
    const std::filesystem::path dir =
        std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string p = (dir / ("frothwick-fuzz-" + std::to_string(::getpid()) + ".zip")).string();
    std::atexit([] { std::remove(ArchivePath().c_str()); });
    return p;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = ArchivePath();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  try {
    frothwick::ImageList pictures;
    pictures.LoadFromFile(path);
    for (const std::string& name : pictures.Names()) {
      const frothwick::Picture& p = pictures.Lookup(name);
      // Every frame of every picture lies inside its sheet.
      if (p.frameCount < 1 || p.FrameLeft(p.frameCount - 1) + p.frameWidth > p.sheetWidth ||
          p.FrameTop(p.frameCount - 1) + p.frameHeight > p.sheetHeight)
        std::abort();
    }
  } catch (const frothwick::PlatformError&) {
  }
  try {
    frothwick::ReadSoundArchive(path);
  } catch (const frothwick::PlatformError&) {
  }
  return 0;
}
