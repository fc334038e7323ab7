// Where the score server keeps its table. SQLite is the built-in store; another database can stand
// behind the same interface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace frothwick::scored {

struct ScoreEntry {
  std::string name;
  int32_t score = 0;
  std::string country;
  int64_t time = 0;  // seconds since 1970, UTC
};

class ScoreStore {
 public:
  virtual ~ScoreStore() = default;
  // Stores one entry of a table type for good (it survives a crash once this returns); throws
  // std::runtime_error when it cannot.
  virtual void Add(int type, const ScoreEntry& entry) = 0;
  // The best `limit` entries of a table type, highest score first, the earlier first among equal
  // scores.
  virtual std::vector<ScoreEntry> Best(int type, int limit) = 0;
};

}  // namespace frothwick::scored
