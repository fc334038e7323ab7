// The composer's text helpers: words of a line, comments, numbers, bars; and its input error.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace xmcompose {

// A mistake in a score or an instrument file; the message names the file and the line.
class ScoreError : public std::runtime_error {
 public:
  explicit ScoreError(const std::string& what) : std::runtime_error(what) {}
};

// The words of a line; a "|" is a word of its own even without blanks around it.
std::vector<std::string> Words(const std::string& line);
// A comment starts with "#" at the start of a line or after a space ("f#4" is a note).
std::string StripComment(std::string line);
// Reads a whole finite number; false for anything else.
bool ToNumber(const std::string& s, double& v);
// Splits a line's words at "|" into bars, dropping the empty ends.
std::vector<std::vector<std::string>> Bars(const std::vector<std::string>& words, size_t from);

}  // namespace xmcompose
