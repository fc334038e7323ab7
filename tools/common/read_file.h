// Reading a whole file into memory, for the host tools of the asset pipeline.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace frothwick::tools {

// The bytes of the file at `path`; raises std::runtime_error "cannot read PATH" when it cannot be
// opened or is a folder.
inline std::string ReadWholeFile(const std::string& path) {
  std::error_code ec;
  std::ifstream in(path, std::ios::binary);
  if (!in || std::filesystem::is_directory(path, ec))
    throw std::runtime_error("cannot read " + path);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace frothwick::tools
