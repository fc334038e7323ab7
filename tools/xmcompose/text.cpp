/*
 * Turns score lines into words, strips comments, reads numbers and groups words into bars. Words
 * pads each "|" with blanks so that Bars can split on it as a whole word.
 */
#include "text.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace xmcompose {

std::vector<std::string> Words(const std::string& line) {
  std::string spaced;
  for (char c : line) {
    if (c == '|') {
      spaced += " | ";
    } else {
      spaced += c;
    }
  }
  std::istringstream in(spaced);
  std::vector<std::string> out;
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

std::string StripComment(std::string line) {
  for (size_t i = 0; i < line.size(); ++i) {
    // The "#" must follow a space or tab, not just any character, so a sharp inside a word
    // survives.
    if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
      line.resize(i);
      break;
    }
  }
  return line;
}

bool ToNumber(const std::string& s, double& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  // strtod stops at the first character it cannot read, so trailing text such as "3x" fails, and
  // inf or nan are rejected too.
  return *end == '\0' && std::isfinite(v);
}

std::vector<std::vector<std::string>> Bars(const std::vector<std::string>& words, size_t from) {
  std::vector<std::vector<std::string>> bars;
  std::vector<std::string> cur;
  bool open = false;
  for (size_t i = from; i < words.size(); ++i) {
    if (words[i] == "|") {
      // Once a bar line has been seen, an empty bar is kept: "| a | | b |" gives [a], [], [b],
      // dropping only the empty ends.
      if (open || !cur.empty()) bars.push_back(cur);
      cur.clear();
      open = true;
    } else {
      cur.push_back(words[i]);
    }
  }
  if (!cur.empty()) bars.push_back(cur);
  return bars;
}

}  // namespace xmcompose
