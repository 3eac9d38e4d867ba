/*
 * Runs SQL on one SQLite file through a single database handle. query and execute both go through
 * prepare, which keeps compiled statements by their SQL text and binds the new parameters. Each
 * statement is reset after it finishes or fails, so it does not hold its read snapshot open. The
 * handle is opened without SQLite's own mutex, so a connection must be used by one thread at a
 * time.
 */
#include "sqlite_connection.hpp"

#include "base/error.hpp"

#include <sqlite3.h>

#include <charconv>
#include <map>
#include <stdexcept>
#include <vector>

namespace pf::service {
namespace {

struct StatementCloser {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
struct DbCloser {
  void operator()(sqlite3* d) const { sqlite3_close_v2(d); }
};
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementCloser>;

class SqliteConnection final : public Connection {
public:
  explicit SqliteConnection(const std::string& path) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Taken over before the result is checked, because a failed open usually still yields a handle
    // that must be closed.
    db_.reset(raw);
    if (rc != SQLITE_OK)
      throw UserError("The SQLite database " + path +
                      " could not be opened: " + (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)) + ".");
    sqlite3_busy_timeout(db_.get(), 15000);
    // WAL lets readers run beside the one writer; FULL makes an answered push survive a power cut too.
    auto mode = query("PRAGMA journal_mode=WAL", {});
    if (mode.empty() || mode[0].isNull(0) || mode[0].text(0) != "wal")
      throw UserError("The SQLite database " + path + " cannot use write-ahead logging.");
    execute("PRAGMA synchronous=FULL", {});
    // This setting and synchronous belong to the connection, not to the file, so each new
    // connection sets them again.
    execute("PRAGMA foreign_keys=ON", {});
  }

  Dialect dialect() const override { return Dialect::sqlite; }

  SqlRows query(std::string_view sql, const std::vector<SqlValue>& params) override {
    sqlite3_stmt* s = prepare(sql, params);
    SqlRows rows;
    for (;;) {
      int rc = sqlite3_step(s);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) fail(s, sql);
      int n = sqlite3_column_count(s);
      std::vector<std::optional<std::string>> cells;
      cells.reserve(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) {
        if (sqlite3_column_type(s, i) == SQLITE_NULL) {
          cells.emplace_back(std::nullopt);
        } else {
          // The text is fetched before its length because the first call may convert the value:
          // the number 42 becomes "42" with length 2. The length is asked for since text may
          // contain zero bytes.
          const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
          cells.emplace_back(std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(s, i))));
        }
      }
      rows.emplace_back(std::move(cells));
    }
    sqlite3_reset(s);
    return rows;
  }

  std::int64_t execute(std::string_view sql, const std::vector<SqlValue>& params) override {
    sqlite3_stmt* s = prepare(sql, params);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) fail(s, sql);
    sqlite3_reset(s);
    return sqlite3_changes64(db_.get());
  }

  // IMMEDIATE takes the write lock at the start. A plain BEGIN that reads first and writes later
  // can fail at once if another connection has written in between.
  void begin(bool write) override { execute(write ? "BEGIN IMMEDIATE" : "BEGIN", {}); }
  void commit() override { execute("COMMIT", {}); }
  // Does nothing when no transaction is open, for instance after SQLite has rolled back by itself
  // on an error.
  void rollback() noexcept override {
    if (!sqlite3_get_autocommit(db_.get())) sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
  bool healthy() const override { return true; }

private:
  // The returned statement stays owned by the cache. Entries last as long as the connection, so
  // values belong in `params`: written into the SQL, each would add another entry.
  sqlite3_stmt* prepare(std::string_view sql, const std::vector<SqlValue>& params) {
    auto it = cache_.find(sql);
    if (it == cache_.end()) {
      std::string key(sql);
      sqlite3_stmt* raw = nullptr;
      if (sqlite3_prepare_v2(db_.get(), key.c_str(), static_cast<int>(key.size()), &raw, nullptr) !=
          SQLITE_OK)
        throw std::runtime_error(std::string("SQLite could not prepare a statement: ") +
                                 sqlite3_errmsg(db_.get()));
      Prepared made{StatementHandle(raw), {}};
      // Which parameter each slot takes is read once: looking a slot's name up walks a list, so doing it
      // on every run would cost the square of the parameter count.
      const int count = sqlite3_bind_parameter_count(raw);
      for (int i = 1; i <= count; ++i) {
        const char* name = sqlite3_bind_parameter_name(raw, i);
        std::size_t n = 0;
        if (!name || name[0] != '$' ||
            std::from_chars(name + 1, name + std::char_traits<char>::length(name), n).ec != std::errc() ||
            n < 1)
          throw std::runtime_error("A statement names a parameter that is not $1, $2, ….");
        // SQLite numbers slots by first appearance, and a repeated name shares its slot. "$2, $1,
        // $2" therefore has two slots, stored as {1, 0}.
        made.slots.push_back(n - 1);
      }
      it = cache_.emplace(std::move(key), std::move(made)).first;
    }
    sqlite3_stmt* s = it->second.statement.get();
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    const auto& slots = it->second.slots;
    for (std::size_t i = 0; i < slots.size(); ++i) {
      if (slots[i] >= params.size())
        throw std::runtime_error("A statement names a parameter that was not given.");
      const SqlValue& v = params[slots[i]];
      const int slot = static_cast<int>(i + 1);
      int rc = SQLITE_OK;
      if (std::holds_alternative<std::nullptr_t>(v))
        rc = sqlite3_bind_null(s, slot);
      else if (auto* x = std::get_if<std::int64_t>(&v))
        rc = sqlite3_bind_int64(s, slot, *x);
      else {
        const auto& t = std::get<std::string>(v);
        // SQLITE_TRANSIENT makes SQLite copy the text, since the binding can outlive the caller's
        // `params`.
        rc = sqlite3_bind_text64(s, slot, t.data(), t.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      }
      if (rc != SQLITE_OK) throw std::runtime_error("SQLite could not bind a parameter.");
    }
    return s;
  }

  [[noreturn]] void fail(sqlite3_stmt* s, std::string_view sql) {
    // Copied before the reset, as later calls may replace the message.
    std::string msg = sqlite3_errmsg(db_.get());
    sqlite3_reset(s);
    throw std::runtime_error("SQLite failed (" + msg + ") in: " + std::string(sql.substr(0, 80)));
  }

  // Declared before the cache so that it is destroyed after it: statements are finalized first,
  // then the database is closed.
  std::unique_ptr<sqlite3, DbCloser> db_;
  struct Prepared {
    StatementHandle statement;
    std::vector<std::size_t> slots; // per bind slot (from 1): the index of its parameter
  };
  // std::less<> lets find take a string_view without building a string for each lookup.
  std::map<std::string, Prepared, std::less<>> cache_;
};

} // namespace

std::unique_ptr<Connection> openSqlite(const std::string& path) {
  return std::make_unique<SqliteConnection>(path);
}

} // namespace pf::service
