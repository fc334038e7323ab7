// The local table of the ten best scores, entry 0 the best.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace frothwick {

// One row of the table: the name shown, empty until set, and its score, 0 until set.
struct TLocal_HighScores {
  std::string Name;
  int32_t Score = 0;
};

using HighScoreTable = std::array<TLocal_HighScores, 10>;

// Built once on the first call and shared by every caller through a const reference; its scores
// fall from 3000 to 100, so entry 0 is the best.
inline const HighScoreTable& DefaultHighScores() {
  static const HighScoreTable table = {{{"Anonymous", 3000},
                                        {"Anonymous", 2500},
                                        {"Anonymous", 2000},
                                        {"Anonymous", 1500},
                                        {"Anonymous", 1000},
                                        {"Anonymous", 500},
                                        {"Anonymous", 400},
                                        {"Anonymous", 300},
                                        {"Anonymous", 200},
                                        {"Anonymous", 100}}};
  return table;
}

}  // namespace frothwick
