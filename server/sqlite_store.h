// The score table in one SQLite file: write-ahead log, every entry in its own transaction, bound
// parameters only, and a schema version kept in the file.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "score_store.h"

struct sqlite3;

namespace frothwick::scored {

class SqliteScoreStore final : public ScoreStore {
 public:
  // Opens or creates the file and brings its schema up to date; throws std::runtime_error.
  explicit SqliteScoreStore(const std::string& path);
  ~SqliteScoreStore() override;
  SqliteScoreStore(const SqliteScoreStore&) = delete;
  SqliteScoreStore& operator=(const SqliteScoreStore&) = delete;

  void Add(int type, const ScoreEntry& entry) override;
  std::vector<ScoreEntry> Best(int type, int limit) override;

  static constexpr int kSchemaVersion = 1;

 private:
  void Exec(const char* sql);
  std::mutex mutex_;
  sqlite3* db_ = nullptr;
};

}  // namespace frothwick::scored
