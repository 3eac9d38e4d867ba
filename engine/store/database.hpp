#pragma once
// One SQLite connection with the settings every store of the application relies on: WAL journal (readers
// never block the writer of another running copy), a busy timeout (two copies queue for the write lock
// instead of failing), and write transactions that take the lock up front (BEGIN IMMEDIATE), so a
// read-modify-write done inside one is never interleaved with the other copy's.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/error.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace pf::store {

// A failure of the local database (cannot open, disk full, read-only, corrupt). The sentence is complete.
class StoreError : public pf::UserError {
public:
  explicit StoreError(const std::string& sentence, int code = 0) : pf::UserError(sentence), code_(code) {}
  int code() const { return code_; }

private:
  int code_;
};

class Statement {
public:
  Statement(sqlite3* db, const std::string& sql);
  Statement& bind(int index, const std::string& text);
  Statement& bind(int index, std::int64_t value);
  Statement& bindNull(int index);
  // Advances one row; false when done. Throws StoreError on failure.
  bool step();
  std::string text(int column) const;
  std::int64_t integer(int column) const;
  bool isNull(int column) const;
  void reset();

private:
  struct Finalize {
    void operator()(sqlite3_stmt* s) const;
  };
  sqlite3* db_;
  std::unique_ptr<sqlite3_stmt, Finalize> stmt_;
};

class Database {
public:
  struct Options {
    bool readOnly = false;
    int busyTimeoutMs = 5000;
  };

  // Opens (and, unless read-only, creates) the database file and its tables.
  explicit Database(const std::filesystem::path& file);
  Database(const std::filesystem::path& file, Options options);

  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  const std::filesystem::path& path() const { return path_; }

  void exec(const std::string& sql);
  Statement prepare(const std::string& sql);

  // Runs fn inside one transaction: committed when fn returns, rolled back when it throws (the exception
  // goes on to the caller). Nested calls join the outer transaction.
  void write(const std::function<void()>& fn);
  void read(const std::function<void()>& fn);

  // True once after another connection (another running copy) committed a change since the last call.
  bool changedElsewhere();

private:
  void transaction(const char* begin, const std::function<void()>& fn);
  std::int64_t dataVersion();

  struct Close {
    void operator()(sqlite3* db) const;
  };
  std::filesystem::path path_;
  std::unique_ptr<sqlite3, Close> db_;
  int depth_ = 0;
  std::int64_t seenVersion_ = 0;
};

// Where the user's database lives: $PLYFORGE_DATA_DIR when set, else $XDG_DATA_HOME/plyforge, else
// ~/.local/share/plyforge. An explicit folder (a --data-dir option) wins over all of them.
std::filesystem::path dataDir(const std::optional<std::filesystem::path>& overrideDir = std::nullopt);
std::filesystem::path databasePath(const std::optional<std::filesystem::path>& overrideDir = std::nullopt);

} // namespace pf::store
