/*
 * Packs rendered pictures into a zip archive whose bytes repeat from run to run. WriteArchive
 * opens a temporary zip and adds the Manifest text and then each picture's PNG through AddEntry,
 * which fixes every entry's compression, time and Unix attributes. It renames the temporary file
 * over the target only after the zip closes. Every libzip failure goes through Fail, which
 * discards the open zip, deletes the temporary file and throws RecipeError.
 */
#include "archive.h"

#include <zip.h>

#include <cstdio>
#include <ctime>

namespace artpack {

namespace {

// Every entry carries this fixed time (2000-01-01 00:00 local), so a rebuild gives the same bytes.
time_t FixedTime() {
  // mktime reads these fields as local time, so the stamp depends on the TZ in force; main sets it
  // to UTC so every machine gets the same value.
  std::tm t{};
  t.tm_year = 100;
  t.tm_mon = 0;
  t.tm_mday = 1;
  t.tm_isdst = 0;
  return std::mktime(&t);
}

[[noreturn]] void Fail(zip_t* za, const std::string& path, const std::string& what) {
  // The libzip error text is taken before zip_discard releases the handle; with a null handle only
  // the given reason is reported.
  std::string why = za != nullptr ? zip_strerror(za) : "";
  if (za != nullptr) zip_discard(za);
  std::remove(path.c_str());
  throw RecipeError("cannot write " + path + ": " + what + (why.empty() ? "" : ": " + why));
}

void AddEntry(zip_t* za, const std::string& path, const std::string& name,
              const std::vector<uint8_t>& data, bool deflate) {
  // With freep 0 the source only borrows the bytes, and libzip reads them when the archive is
  // closed, so data must outlive zip_close; both callers' vectors do.
  zip_source_t* src = zip_source_buffer(za, data.data(), data.size(), 0);
  if (src == nullptr) Fail(za, path, name);
  const zip_int64_t idx = zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8);
  if (idx < 0) {
    // A source that failed to be added is still owned here and must be freed.
    zip_source_free(src);
    Fail(za, path, name);
  }
  const auto i = static_cast<zip_uint64_t>(idx);
  // Level 9 matters only for deflate; mode 0100644 (regular file, rw-r--r--) goes in the upper 16
  // bits, where zip keeps Unix attributes.
  if (zip_set_file_compression(za, i, deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 9) != 0 ||
      zip_file_set_mtime(za, i, FixedTime(), 0) != 0 ||
      zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_UNIX, 0100644u << 16) != 0)
    Fail(za, path, name);
}

}  // namespace

std::string Manifest(const std::vector<RenderedPicture>& pictures) {
  std::string m =
      "# Frothwick picture archive: name, file, frame width, frame height, transparent colour\n";
  for (const auto& p : pictures)
    m += p.name + "\t" + p.file + "\t" + std::to_string(p.frameW) + "\t" +
         std::to_string(p.frameH) + "\t" + p.transparent + "\n";
  return m;
}

void WriteArchive(const std::string& path, const std::vector<RenderedPicture>& pictures) {
  // A stale temporary file from an earlier run is removed first; the existing archive is untouched
  // until the final rename.
  const std::string tmp = path + ".tmp";
  std::remove(tmp.c_str());
  int err = 0;
  zip_t* za = zip_open(tmp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (za == nullptr) Fail(nullptr, tmp, "cannot create");
  const std::string m = Manifest(pictures);
  const std::vector<uint8_t> manifest(m.begin(), m.end());
  AddEntry(za, tmp, "manifest.tsv", manifest, true);
  // PNG data is compressed already: stored as it is.
  for (const auto& p : pictures) AddEntry(za, tmp, p.file, p.png, false);
  if (zip_close(za) != 0) Fail(za, tmp, "closing");
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    throw RecipeError("cannot replace " + path);
  }
}

}  // namespace artpack
