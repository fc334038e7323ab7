/*
 * Widens Latin-1 to UTF-8: bytes below 0x80 pass through unchanged, and every other byte becomes
 * two.
 */
#include "platform/latin1.h"

namespace frothwick {

std::string Latin1ToUtf8(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size());
  for (const char c : latin1) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out.push_back(c);
    } else {
      // The top two bits go into the lead byte: 0xE9 becomes 0xC3, then 0xA9.
      out.push_back(static_cast<char>(0xC0 | (b >> 6u)));
      out.push_back(static_cast<char>(0x80 | (b & 0x3Fu)));
    }
  }
  return out;
}

}  // namespace frothwick
