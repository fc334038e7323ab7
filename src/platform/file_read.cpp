/*
 * Reads a regular file into memory under a size cap. It opens without blocking, then checks the
 * type and size of the open descriptor with fstat, so the checks and the read concern the same
 * file. It then reads in chunks until end of file, or until one byte past the limit shows the file
 * is longer.
 */
#include "platform/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace frothwick {

namespace {

std::string ErrnoText(int err) {
  return std::generic_category().message(err);
}

// Closes its descriptor when it goes out of scope, on every return path; copying is deleted so the
// descriptor is closed once.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

bool ReadRegularFile(const std::string& path, size_t limit, std::string& bytes, std::string& error,
                     OverLimit over, bool* missing) {
  // Cleared first so that any later failure, other than a missing file, reads as not missing.
  if (missing != nullptr) *missing = false;
  // Non-blocking, so that opening a pipe with no writer returns at once; it is refused below.
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.get() < 0) {
    const int err = errno;
    if (missing != nullptr) *missing = err == ENOENT;
    error = "cannot open " + path + ": " + ErrnoText(err);
    return false;
  }
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) {
    error = "cannot read " + path + ": " + ErrnoText(errno);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    error = path + " is a folder";
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = path + " is not a regular file";
    return false;
  }
  // Clamped at 0 before the unsigned conversion.
  const auto declared = static_cast<unsigned long long>(std::max<off_t>(st.st_size, 0));
  if (over == OverLimit::Refuse && declared > limit) {
    error = path + " is larger than " + std::to_string(limit) + " bytes";
    return false;
  }
  ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);

  // The size is only a hint: the file may grow or shrink while it is read.
  std::string out;
  out.reserve(static_cast<size_t>(std::min<unsigned long long>(declared, limit)));
  char buffer[65536];
  for (;;) {
    // One byte past the limit shows whether the file is longer.
    const size_t room = limit - out.size();
    // Example with a limit of 100000: the first read asks for 65536; with 65536 held, room is
    // 34464 and the read asks for 34465, one byte beyond the limit.
    const size_t want = room >= sizeof buffer ? sizeof buffer : room + 1;
    const ssize_t got = ::read(file.get(), buffer, want);
    if (got < 0) {
      if (errno == EINTR) continue;
      error = "cannot read " + path + ": " + ErrnoText(errno);
      return false;
    }
    if (got == 0) break;
    out.append(buffer, static_cast<size_t>(got));
    if (out.size() > limit) {
      if (over == OverLimit::Refuse) {
        error = path + " is larger than " + std::to_string(limit) + " bytes";
        return false;
      }
      // With ReadPrefix the byte past the limit is dropped, leaving exactly `limit` bytes.
      out.resize(limit);
      break;
    }
  }
  bytes = std::move(out);
  return true;
}

}  // namespace frothwick
