/*
 * Turns a song file into a started libxmp context: the file is read whole under kSongFileLimit,
 * loaded from memory and started, and a failing step frees what the earlier steps made before
 * returning nullptr.
 */
#include "platform/xmp_module.h"

#include <iostream>

#include "platform/file_read.h"

namespace frothwick {

xmp_context LoadXmpModule(const std::string& path, int rate) {
  std::string bytes;
  std::string error;
  bool missing = false;
  if (!ReadRegularFile(path, kSongFileLimit, bytes, error, OverLimit::Refuse, &missing)) {
    // A missing song is simply not played; anything else is worth a word.
    if (!missing) std::cerr << "Frothwick: the song is not played (" << error << ").\n";
    return nullptr;
  }
  xmp_context ctx = xmp_create_context();
  if (ctx == nullptr) return nullptr;
  if (xmp_load_module_from_memory(ctx, bytes.data(), static_cast<long>(bytes.size())) != 0) {
    xmp_free_context(ctx);
    return nullptr;
  }
  if (xmp_start_player(ctx, rate, 0) != 0) {
    // The module is loaded by this point, so it is released before its context is freed.
    xmp_release_module(ctx);
    xmp_free_context(ctx);
    return nullptr;
  }
  return ctx;
}

}  // namespace frothwick
