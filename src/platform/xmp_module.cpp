#include "platform/xmp_module.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace frothwick {

xmp_context LoadXmpModule(const std::string& path, int rate) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
  xmp_context ctx = xmp_create_context();
  if (ctx == nullptr) return nullptr;
  if (xmp_load_module_from_memory(ctx, bytes.data(), static_cast<long>(bytes.size())) != 0) {
    xmp_free_context(ctx);
    return nullptr;
  }
  if (xmp_start_player(ctx, rate, 0) != 0) {
    xmp_release_module(ctx);
    xmp_free_context(ctx);
    return nullptr;
  }
  return ctx;
}

}  // namespace frothwick
