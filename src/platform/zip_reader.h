// The game's two archives (pictures and sounds) are zip files. They are read whole into memory
// from a regular file of bounded size, and their entries are read with limits that hold whatever
// sizes the archive declares: a damaged or hostile archive costs at most those limits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

typedef struct zip zip_t;

namespace frothwick {

struct ZipLimits {
  size_t file;   // the archive file itself
  size_t entry;  // one entry, uncompressed
  size_t total;  // all entries read, uncompressed
};

class ZipReader {
 public:
  // `kind` names the archive in messages ("picture", "sound"). A missing, unreadable, oversized
  // or damaged archive is a PlatformError naming the file.
  ZipReader(const std::string& path, std::string kind, ZipLimits limits);
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  // The bytes of an entry. An entry the archive lacks, one whose declared size passes the limits
  // or cannot come from its compressed size, or one that does not read back as declared is a
  // PlatformError naming the archive and the entry.
  std::vector<uint8_t> Read(const std::string& name);

 private:
  std::string Named() const;
  std::string path_;
  std::string kind_;
  ZipLimits limits_;
  std::string bytes_;  // the archive, which the zip reads from
  zip_t* zip_ = nullptr;
  size_t totalRead_ = 0;
};

}  // namespace frothwick
