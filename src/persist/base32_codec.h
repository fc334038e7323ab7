// The game's base-32 text form: the bytes of a text written out as bits, regrouped into 5-bit
// values, each shown as one character of Base32Alphabet. Every line of "Config.cfg" and the score
// report sent to the score server use it. There is no key and no error: characters outside the
// alphabet are skipped when decoding.
//
// The bit-string steps (TextToBits, BitsToBase32, Base32ToBits, BitsToText) work on texts of the
// characters '0' and '1', most significant bit first. EncodeText and DecodeText give exactly what
// chaining those steps gives, without building the bit strings.
#pragma once

#include <string>
#include <string_view>

namespace frothwick {

// Entry v stands for the 5-bit value v. The score server decodes with the same table, so it never
// changes: a file written with one table reads only with that table. No I, O, 0 or 1.
inline constexpr std::string_view Base32Alphabet = "HQ7XM4TCZ2KWN9RFB5JAVE3GYP8DL6SU";

// Each byte as its 8-character bit string, in order.
std::string TextToBits(std::string_view text);
// Zeros in front up to a multiple of 5 bits, then one alphabet character per 5 bits (any character
// other than '0' counts as a 1 bit).
std::string BitsToBase32(std::string_view bits);
// Each alphabet character as its 5-character bit string; other characters give nothing.
std::string Base32ToBits(std::string_view base32);
// Zeros in front up to a multiple of 8 bits, then one byte per 8 bits (only '1' counts as a 1 bit).
std::string BitsToText(std::string_view bits);

// BitsToBase32(TextToBits(text)). A text of n bytes gives (8n + p) / 5 characters, where
// p = (5 - 8n mod 5) mod 5 zero bits were put in front.
std::string EncodeText(std::string_view text);
// BitsToText(Base32ToBits(base32)). A text whose length is not a multiple of 5 comes back with one
// byte 0 in front of it, so callers that need it exactly pad it first.
std::string DecodeText(std::string_view base32);

// The 5-bit value of an alphabet character, or -1 for any other character.
int Base32Value(char c);

}  // namespace frothwick
