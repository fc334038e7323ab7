// Reading a file that someone other than the game may have put in place: only a regular file is
// read. A folder, a pipe, a socket or a device is refused at once, without waiting on it (a pipe
// with no writer would otherwise block for ever), and nothing larger than the caller's limit is
// ever held in memory.
#pragma once

#include <cstddef>
#include <string>

namespace frothwick {

enum class OverLimit {
  Refuse,     // a larger file is an error
  ReadPrefix  // a larger file gives its first `limit` bytes
};

// Reads the file at `path` into `bytes`. False, with `error` naming the file and the reason, when
// it is missing, not a regular file, unreadable, or (with OverLimit::Refuse) larger than `limit`
// bytes. `missing` (when given) tells a file that does not exist from one that cannot be read.
bool ReadRegularFile(const std::string& path, size_t limit, std::string& bytes, std::string& error,
                     OverLimit over = OverLimit::Refuse, bool* missing = nullptr);

}  // namespace frothwick
