// The base-32 text form of the settings file and the score report.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "persist/base32_codec.h"

namespace frothwick {
namespace {

using namespace std::string_literals;

std::string RandomBytes(std::mt19937& rng, size_t length) {
  std::uniform_int_distribution<int> byte(0, 255);
  std::string text(length, '\0');
  for (char& c : text) c = static_cast<char>(byte(rng));
  return text;
}

// The score server and every existing Config.cfg depend on these exact characters.
TEST(Base32Codec, EncodingsArePinned) {
  struct Case {
    std::string text, encoded;
  };
  for (const Case& c : std::vector<Case>{{"", ""},
                                         {"A", "7Q"},
                                         {"true", "Q8CM6W4"},
                                         {"false", "NPB3YLD4"},
                                         {"3000%", "TNYXHNQ4"},
                                         {"Anonymous%", "Z4GTSDAP9EGGKLP4"}}) {
    EXPECT_EQ(EncodeText(c.text), c.encoded) << c.text;
  }
}

// n bytes give (8n + p) / 5 characters; the text comes back exactly only when n is a multiple of
// 5, otherwise with one byte 0 in front.
TEST(Base32Codec, LengthsAndTheLeadingZeroByte) {
  const size_t expectedChars[] = {0, 2, 4, 5, 7, 8, 10, 12, 13, 15, 16, 18, 20, 21, 23, 24};
  std::mt19937 rng(7);
  for (size_t n = 0; n < std::size(expectedChars); ++n) {
    const std::string text = RandomBytes(rng, n);
    const std::string encoded = EncodeText(text);
    EXPECT_EQ(encoded.size(), expectedChars[n]) << n << " bytes";
    const std::string expectedBack = n % 5 == 0 ? text : "\0"s + text;
    EXPECT_EQ(DecodeText(encoded), expectedBack) << n << " bytes";
  }
  EXPECT_EQ(DecodeText(EncodeText("true")), "\0true"s);
  EXPECT_EQ(DecodeText(EncodeText("false")), "false");
  EXPECT_EQ(DecodeText(EncodeText("0123456789")), "0123456789");
}

TEST(Base32Codec, BitStringSteps) {
  EXPECT_EQ(TextToBits("A\xff"), "0100000111111111");
  EXPECT_EQ(Base32ToBits("7Q"), "0001000001");
  EXPECT_EQ(BitsToText("0001000001"), "\0A"s);
  EXPECT_EQ(BitsToBase32("0001000001"), "7Q");
  // Padding goes in front: a lone 1 bit is the value 1 in either direction.
  EXPECT_EQ(BitsToBase32("1"), std::string(1, Base32Alphabet[1]));
  EXPECT_EQ(BitsToText("1"), "\x01");
  // BitsToBase32 takes anything but '0' as a 1 bit; BitsToText takes only '1'.
  EXPECT_EQ(BitsToBase32("x0x0x"), std::string(1, Base32Alphabet[21]));
  EXPECT_EQ(BitsToText("x1x1x1x1"), "\x55");
  EXPECT_EQ(BitsToBase32(""), "");
  EXPECT_EQ(BitsToText(""), "");
}

// Lower-case letters, blanks, line ends, the four left-out characters and high bytes are skipped.
TEST(Base32Codec, CharactersOutsideTheAlphabetAreSkipped) {
  const std::string clean = EncodeText("false");
  std::string noisy = " ";
  noisy.append(clean, 0, 3).append("\r\n\tio01IO").append(clean, 3).append("z\x80\xff");
  EXPECT_EQ(DecodeText(noisy), "false");
  EXPECT_EQ(DecodeText("hqxmtczkwn"), "");
  for (char c = 'a'; c <= 'z'; ++c) EXPECT_LT(Base32Value(c), 0) << c;
  for (size_t v = 0; v < Base32Alphabet.size(); ++v)
    EXPECT_EQ(Base32Value(Base32Alphabet[v]), static_cast<int>(v));
}

// The direct EncodeText and DecodeText must give what the bit-string steps give, byte for byte.
TEST(Base32Codec, DirectCodecMatchesTheBitStringSteps) {
  std::mt19937 rng(2024);
  for (size_t n = 0; n < 64; ++n) {
    for (int round = 0; round < 20; ++round) {
      const std::string text = RandomBytes(rng, n);
      const std::string encoded = EncodeText(text);
      ASSERT_EQ(encoded, BitsToBase32(TextToBits(text)));
      // Arbitrary bytes: mostly junk, some alphabet characters.
      const std::string noisy = RandomBytes(rng, n) + encoded;
      ASSERT_EQ(DecodeText(noisy), BitsToText(Base32ToBits(noisy)));
    }
  }
}

}  // namespace
}  // namespace frothwick
