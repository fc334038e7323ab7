/*
 * Keeps the score table in one SQLite file. The constructor opens or creates the file, switches on
 * the write-ahead log with full syncing, and creates the table and its index when user_version is
 * below 1. Add and Best each take the mutex and run one prepared Statement with bound parameters,
 * and any SQLite failure becomes std::runtime_error.
 */
#include "sqlite_store.h"

#include <sqlite3.h>

#include <stdexcept>

namespace frothwick::scored {

namespace {

// A prepared statement that finalizes itself.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string("the score database: ") + sqlite3_errmsg(db));
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() { return stmt_; }
  // Steps once; true while a row is there.
  bool Step() {
    // Any result other than a row or the end, such as busy after the timeout, becomes an
    // exception, so callers only ever see true or false.
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw std::runtime_error(std::string("the score database: ") + sqlite3_errmsg(db_));
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

std::string Text(sqlite3_stmt* s, int column) {
  const unsigned char* t = sqlite3_column_text(s, column);
  // A NULL column gives a null pointer, which is read as an empty string.
  return t != nullptr ? std::string(reinterpret_cast<const char*>(t)) : std::string();
}

}  // namespace

SqliteScoreStore::SqliteScoreStore(const std::string& path) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    // SQLite normally returns a handle even when opening fails, so that its message can be read,
    // and that handle must still be closed. A null handle means no handle could be allocated.
    const std::string why = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("cannot open the score database " + path + ": " + why);
  }
  try {
    sqlite3_busy_timeout(db_, 5000);
    Exec("PRAGMA journal_mode=WAL");
    // WAL with FULL sync makes each committed insert durable once Add returns, as ScoreStore
    // promises.
    Exec("PRAGMA synchronous=FULL");
    int version = 0;
    {
      Statement s(db_, "PRAGMA user_version");
      if (s.Step()) version = sqlite3_column_int(s.get(), 0);
    }
    // A file stamped by a newer schema is refused rather than read with tables this code does not
    // know.
    if (version > kSchemaVersion)
      throw std::runtime_error("the score database " + path + " has schema version " +
                               std::to_string(version) + ", newer than this server knows");
    // The table, the index and the version stamp are made in one immediate transaction, so a crash
    // leaves either none or all of them.
    if (version < 1) {
      Exec("BEGIN IMMEDIATE");
      Exec(
          "CREATE TABLE IF NOT EXISTS scores ("
          " id INTEGER PRIMARY KEY,"
          " type INTEGER NOT NULL,"
          " name TEXT NOT NULL,"
          " score INTEGER NOT NULL,"
          " country TEXT NOT NULL,"
          " created_at INTEGER NOT NULL)");
      // The index follows Best's ORDER BY within one type, so the best rows come out already in
      // order.
      Exec("CREATE INDEX IF NOT EXISTS scores_best ON scores (type, score DESC, id)");
      Exec("PRAGMA user_version=1");
      Exec("COMMIT");
    }
  } catch (...) {
    // The handle is closed before rethrowing, because a destructor does not run for a constructor
    // that throws.
    sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
}

SqliteScoreStore::~SqliteScoreStore() {
  sqlite3_close(db_);
}

void SqliteScoreStore::Exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string why = error != nullptr ? error : "unknown error";
    sqlite3_free(error);
    // This ends the schema transaction if a statement inside it failed. Outside a transaction the
    // ROLLBACK simply fails and is ignored.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw std::runtime_error("the score database: " + why);
  }
}

void SqliteScoreStore::Add(int type, const ScoreEntry& entry) {
  std::lock_guard<std::mutex> lock(mutex_);
  Statement s(db_,
              "INSERT INTO scores (type, name, score, country, created_at) VALUES (?, ?, ?, ?, ?)");
  sqlite3_bind_int(s.get(), 1, type);
  // SQLITE_TRANSIENT makes SQLite copy the text at once, so the binding does not depend on entry
  // staying alive.
  sqlite3_bind_text(s.get(), 2, entry.name.c_str(), static_cast<int>(entry.name.size()),
                    SQLITE_TRANSIENT);
  sqlite3_bind_int(s.get(), 3, entry.score);
  sqlite3_bind_text(s.get(), 4, entry.country.c_str(), static_cast<int>(entry.country.size()),
                    SQLITE_TRANSIENT);
  sqlite3_bind_int64(s.get(), 5, entry.time);
  s.Step();  // one statement outside a transaction is its own transaction
}

std::vector<ScoreEntry> SqliteScoreStore::Best(int type, int limit) {
  std::lock_guard<std::mutex> lock(mutex_);
  Statement s(db_,
              "SELECT name, score, country, created_at FROM scores WHERE type = ?"
              " ORDER BY score DESC, id ASC LIMIT ?");
  sqlite3_bind_int(s.get(), 1, type);
  sqlite3_bind_int(s.get(), 2, limit);
  std::vector<ScoreEntry> out;
  while (s.Step()) {
    ScoreEntry e;
    e.name = Text(s.get(), 0);
    e.score = sqlite3_column_int(s.get(), 1);
    e.country = Text(s.get(), 2);
    e.time = sqlite3_column_int64(s.get(), 3);
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace frothwick::scored
