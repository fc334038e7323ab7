/*
 * Implements the base-32 text form in two ways: four steps through strings of '0' and '1'
 * characters, and EncodeText and DecodeText, which stream the same bits through a small
 * accumulator. Encoding uses the alphabet directly. Decoding uses a lookup table built from the
 * alphabet at compile time and skips characters that map to -1. The static assertions stop the
 * build unless the alphabet holds 32 distinct upper-case letters and digits.
 */
#include "persist/base32_codec.h"

#include <array>
#include <cstdint>

namespace frothwick {

namespace {

// Character code -> position in the alphabet, or -1. Built once: the tables never change.
constexpr std::array<int8_t, 256> MakeValueTable() {
  std::array<int8_t, 256> table{};
  for (auto& v : table) v = -1;
  for (size_t i = 0; i < Base32Alphabet.size(); ++i)
    table[static_cast<unsigned char>(Base32Alphabet[i])] = static_cast<int8_t>(i);
  return table;
}

constexpr std::array<int8_t, 256> kValueOf = MakeValueTable();

static_assert(Base32Alphabet.size() == 32, "the alphabet has one character per 5-bit value");
static_assert(
    [] {
      for (size_t i = 0; i < 32; ++i)
        if (kValueOf[static_cast<unsigned char>(Base32Alphabet[i])] != static_cast<int8_t>(i))
          return false;  // a character appears twice
      return true;
    }(),
    "the alphabet's characters are distinct");
static_assert(
    [] {
      for (char c : Base32Alphabet)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
      return true;
    }(),
    "the alphabet holds upper-case letters and digits only");

}  // namespace

int Base32Value(char c) {
  // The unsigned char cast sends negative chars to entries 128..255, which all hold -1.
  return kValueOf[static_cast<unsigned char>(c)];
}

std::string TextToBits(std::string_view text) {
  std::string bits;
  bits.reserve(text.size() * 8);
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    for (int bit = 7; bit >= 0; --bit) bits.push_back(((byte >> bit) & 1) != 0 ? '1' : '0');
  }
  return bits;
}

std::string BitsToBase32(std::string_view bits) {
  const size_t pad = (5 - bits.size() % 5) % 5;
  std::string out;
  out.reserve((bits.size() + pad) / 5);
  unsigned value = 0;
  // Starting the count at pad makes the first group close after 5 - pad bits, as if the leading
  // zeros were there. For example, a single "1" gives the character for value 1.
  size_t taken = pad;  // the zeros put in front are already "taken" into value
  for (char c : bits) {
    value = (value << 1) | (c != '0' ? 1u : 0u);
    if (++taken == 5) {
      out.push_back(Base32Alphabet[value]);
      value = 0;
      taken = 0;
    }
  }
  return out;
}

std::string Base32ToBits(std::string_view base32) {
  std::string bits;
  bits.reserve(base32.size() * 5);
  for (char c : base32) {
    const int v = Base32Value(c);
    if (v < 0) continue;
    for (int bit = 4; bit >= 0; --bit) bits.push_back(((v >> bit) & 1) != 0 ? '1' : '0');
  }
  return bits;
}

std::string BitsToText(std::string_view bits) {
  const size_t pad = (8 - bits.size() % 8) % 8;
  std::string out;
  out.reserve((bits.size() + pad) / 8);
  unsigned value = 0;
  size_t taken = pad;
  for (char c : bits) {
    value = (value << 1) | (c == '1' ? 1u : 0u);
    if (++taken == 8) {
      out.push_back(static_cast<char>(value));
      value = 0;
      taken = 0;
    }
  }
  return out;
}

std::string EncodeText(std::string_view text) {
  // 8n bits with p zero bits in front make a whole number of 5-bit groups.
  const size_t bits = text.size() * 8;
  // For example, one byte is 8 bits, so pad is 2, making 10 bits and two characters.
  const size_t pad = (5 - bits % 5) % 5;
  std::string out;
  out.reserve((bits + pad) / 5);
  uint32_t acc = 0;
  size_t have = pad;  // bits held in acc, the leading zeros included
  for (char c : text) {
    // Fewer than 5 leftover bits plus 8 new ones stay under 13 bits, well within acc. The mask
    // after the loop drops bits already written out.
    acc = (acc << 8) | static_cast<unsigned char>(c);
    have += 8;
    while (have >= 5) {
      have -= 5;
      out.push_back(Base32Alphabet[(acc >> have) & 31u]);
    }
    acc &= (1u << have) - 1u;
  }
  return out;
}

std::string DecodeText(std::string_view base32) {
  size_t count = 0;
  for (char c : base32)
    if (Base32Value(c) >= 0) ++count;
  // 5m bits with zero bits in front make a whole number of bytes.
  const size_t bits = count * 5;
  const size_t bytes = (bits + 7) / 8;
  std::string out;
  out.reserve(bytes);
  uint32_t acc = 0;
  // The counting pass fixes how many zero bits lead. Two characters are 10 bits, so 6 zeros lead
  // and 2 bytes come out, the first holding only the top two bits of the first character.
  size_t have = bytes * 8 - bits;
  for (char c : base32) {
    const int v = Base32Value(c);
    if (v < 0) continue;
    acc = (acc << 5) | static_cast<uint32_t>(v);
    have += 5;
    // Adding 5 bits to fewer than 8 can complete at most one byte, so a single if is enough.
    if (have >= 8) {
      have -= 8;
      out.push_back(static_cast<char>((acc >> have) & 0xFFu));
    }
    acc &= (1u << have) - 1u;
  }
  return out;
}

}  // namespace frothwick
