// Loading a song with libxmp, shared by the real and the virtual music library.
#pragma once

#include <xmp.h>

#include <cstddef>
#include <string>

namespace frothwick {

// The largest song file read: the game's songs are a few hundred kilobytes.
inline constexpr size_t kSongFileLimit = 64u << 20;

// Reads an XM module file into a new libxmp context and starts its player at `rate` Hz; nullptr
// when the file is missing, is not a regular file of at most kSongFileLimit bytes, cannot be read,
// or is not a module the player can start.
xmp_context LoadXmpModule(const std::string& path, int rate);

}  // namespace frothwick
