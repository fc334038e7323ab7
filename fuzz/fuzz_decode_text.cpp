// Arbitrary bytes as base-32 text, and as plain text: the direct codec must agree with the
// bit-string steps, and a decoded text must come back from its encoding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "persist/base32_codec.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace frothwick;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const std::string decoded = DecodeText(bytes);
  Check(decoded == BitsToText(Base32ToBits(bytes)));
  size_t alphabetChars = 0;
  for (char c : bytes)
    if (Base32Value(c) >= 0) ++alphabetChars;
  Check(decoded.size() == (alphabetChars * 5 + 7) / 8);

  const std::string encoded = EncodeText(bytes);
  Check(encoded == BitsToBase32(TextToBits(bytes)));
  Check(encoded.size() == (size * 8 + 4) / 5);
  const std::string back = DecodeText(encoded);
  Check(size % 5 == 0 ? back == bytes
                      : back.size() == size + 1 && back[0] == '\0' &&
                            std::string_view(back).substr(1) == bytes);
  return 0;
}
