// Loading a song with libxmp, shared by the real and the virtual music library.
#pragma once

#include <xmp.h>

#include <string>

namespace frothwick {

// Reads an XM module file into a new libxmp context and starts its player at `rate` Hz; nullptr
// when the file is missing or is not a module the player can start.
xmp_context LoadXmpModule(const std::string& path, int rate);

}  // namespace frothwick
