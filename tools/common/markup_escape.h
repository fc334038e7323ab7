// Text put into HTML or SVG (element text or a quoted attribute): the five characters that markup
// gives a meaning are written as entities. Shared by the art tool and the score server.
#pragma once

#include <string>
#include <string_view>

namespace frothwick::tools {

inline std::string EscapeMarkup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace frothwick::tools
