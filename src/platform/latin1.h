// The game's texts are single-byte Latin-1 (names, countries, captions); fonts and JSON take UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace frothwick {

// Each byte as the character of that code, in UTF-8.
std::string Latin1ToUtf8(std::string_view latin1);

}  // namespace frothwick
