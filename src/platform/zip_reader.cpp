/*
 * Opens a zip archive from an in-memory copy of its file and hands out entries as byte vectors.
 * Each Read checks an entry's declared size against what its compressed size could yield and
 * against the per-entry and remaining total limits. It then reads the entry and adds its size to
 * totalRead_, so every later read has less room.
 */
#include "platform/zip_reader.h"

#include <zip.h>

#include "platform/error.h"
#include "platform/file_read.h"

namespace frothwick {

namespace {
// Deflate cannot expand a byte to more than about 1032 bytes.
constexpr uint64_t kMostDeflateRatio = 1032;
}  // namespace

ZipReader::ZipReader(const std::string& path, std::string kind, ZipLimits limits)
    : path_(path), kind_(std::move(kind)), limits_(limits) {
  std::string why;
  if (!ReadRegularFile(path, limits.file, bytes_, why))
    throw PlatformError("Cannot read the " + kind_ + " archive \"" + path + "\": " + why + ".");
  zip_error_t ze;
  zip_error_init(&ze);
  // The last flag 0 makes the source borrow bytes_ without owning it, so bytes_ must stay alive
  // and unchanged for as long as zip_ exists.
  zip_source_t* source = zip_source_buffer_create(bytes_.data(), bytes_.size(), 0, &ze);
  if (source != nullptr) {
    zip_ = zip_open_from_source(source, ZIP_RDONLY, &ze);
    // An opened archive owns its source; the source is freed here only when the open fails.
    if (zip_ == nullptr) zip_source_free(source);
  }
  if (zip_ == nullptr) {
    why = zip_error_strerror(&ze);
    zip_error_fini(&ze);
    throw PlatformError("Cannot read the " + kind_ + " archive \"" + path + "\": " + why + ".");
  }
  zip_error_fini(&ze);
}

ZipReader::~ZipReader() {
  if (zip_ != nullptr) zip_discard(zip_);
}

std::string ZipReader::Named() const {
  return "The " + kind_ + " archive \"" + path_ + "\"";
}

std::vector<uint8_t> ZipReader::Read(const std::string& name) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat(zip_, name.c_str(), 0, &st) != 0 || (st.valid & ZIP_STAT_SIZE) == 0 ||
      (st.valid & ZIP_STAT_COMP_SIZE) == 0)
    throw PlatformError(Named() + " has no entry \"" + name + "\".");
  const bool deflated = (st.valid & ZIP_STAT_COMP_METHOD) != 0 && st.comp_method == ZIP_CM_DEFLATE;
  const bool stored = (st.valid & ZIP_STAT_COMP_METHOD) != 0 && st.comp_method == ZIP_CM_STORE;
  // For example, a deflated entry of 100 compressed bytes may declare at most 100 * 1032 + 64 =
  // 103264 bytes, and a stored entry must declare exactly its compressed size.
  if (st.comp_size > bytes_.size() || (stored && st.size != st.comp_size) ||
      (deflated && st.size > st.comp_size * kMostDeflateRatio + 64))
    throw PlatformError(Named() + " is damaged at \"" + name + "\".");
  // The check is written as a subtraction, and totalRead_ only grows after passing it, so
  // totalRead_ never exceeds limits_.total and the subtraction cannot wrap.
  if (st.size > limits_.entry || st.size > limits_.total - totalRead_)
    throw PlatformError(Named() + " holds an oversized \"" + name + "\".");
  std::vector<uint8_t> data(static_cast<size_t>(st.size));
  zip_file_t* f = zip_fopen(zip_, name.c_str(), 0);
  if (f == nullptr) throw PlatformError(Named() + " cannot open \"" + name + "\".");
  const zip_int64_t got = data.empty() ? 0 : zip_fread(f, data.data(), data.size());
  // Nothing may follow the declared size.
  uint8_t more = 0;
  const zip_int64_t after =
      got == static_cast<zip_int64_t>(data.size()) ? zip_fread(f, &more, 1) : 0;
  zip_fclose(f);
  if (got != static_cast<zip_int64_t>(data.size()) || after != 0)
    throw PlatformError(Named() + " is damaged at \"" + name + "\".");
  totalRead_ += data.size();
  return data;
}

}  // namespace frothwick
