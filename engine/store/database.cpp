/*
 * Wraps one SQLite connection and its prepared statements, and turns SQLite errors into
 * StoreError. Opening for writing creates the folder, sets the journal mode and then creates the
 * tables in one transaction; a read-only open skips these steps. Work passed to write or read runs
 * in a transaction that commits on return and rolls back on an exception, and nested calls join
 * the outer one. A remembered version number lets callers ask whether another connection has
 * changed the file.
 */
#include "store/database.hpp"

#include <cstdlib>
#include <sqlite3.h>
#include <system_error>

namespace pf::store {

namespace {

// The key-value store, the five object stores and what each record was when it was last synced. Every
// object row holds the object's whole JSON text under its id; nothing is ever dropped or migrated when a
// newer program opens an older file.
constexpr const char* SCHEMA =
    "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS settings (id TEXT PRIMARY KEY, doc TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS records (id TEXT PRIMARY KEY, doc TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS templates (id TEXT PRIMARY KEY, doc TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS sync_outbox (id TEXT PRIMARY KEY, doc TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS meta (id TEXT PRIMARY KEY, doc TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS sync_synced (id TEXT PRIMARY KEY, doc TEXT NOT NULL);";
// Written to user_version when the file holds a lower number; a higher one is left alone.
constexpr int SCHEMA_VERSION = 2;

// Without a connection only the result code can be turned into text.
std::string reason(sqlite3* db, int rc) {
  const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  return msg ? msg : sqlite3_errstr(rc);
}

[[noreturn]] void fail(sqlite3* db, int rc, const std::string& what) {
  throw StoreError("The local database " + what + ": " + reason(db, rc) + ".", rc);
}

} // namespace

void Statement::Finalize::operator()(sqlite3_stmt* s) const {
  sqlite3_finalize(s);
}
// close_v2 waits for statements that are still open, so a Statement may be destroyed after its
// Database.
void Database::Close::operator()(sqlite3* db) const {
  sqlite3_close_v2(db);
}

Statement::Statement(sqlite3* db, const std::string& sql) : db_(db) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr);
  stmt_.reset(raw);
  if (rc != SQLITE_OK) fail(db, rc, "could not prepare a query");
}

// SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string may go away before step.
// Indexes start at 1.
Statement& Statement::bind(int index, const std::string& text) {
  int rc =
      sqlite3_bind_text(stmt_.get(), index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) fail(db_, rc, "could not prepare a query");
  return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
  int rc = sqlite3_bind_int64(stmt_.get(), index, value);
  if (rc != SQLITE_OK) fail(db_, rc, "could not prepare a query");
  return *this;
}

Statement& Statement::bindNull(int index) {
  int rc = sqlite3_bind_null(stmt_.get(), index);
  if (rc != SQLITE_OK) fail(db_, rc, "could not prepare a query");
  return *this;
}

// True while a row is ready to read, false at the end; anything else, including a lock that
// outlasts the busy timeout, throws.
bool Statement::step() {
  int rc = sqlite3_step(stmt_.get());
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail(db_, rc, "transaction failed");
}

// The text is fetched before its length, because fetching may convert the value and change the
// byte count. NULL reads as an empty string; isNull tells them apart.
std::string Statement::text(int column) const {
  const auto* p = sqlite3_column_text(stmt_.get(), column);
  int n = sqlite3_column_bytes(stmt_.get(), column);
  return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string();
}

std::int64_t Statement::integer(int column) const {
  return sqlite3_column_int64(stmt_.get(), column);
}
bool Statement::isNull(int column) const {
  return sqlite3_column_type(stmt_.get(), column) == SQLITE_NULL;
}

// sqlite3_reset keeps the bound values, so they are cleared separately; a parameter not bound
// again is then NULL.
void Statement::reset() {
  sqlite3_reset(stmt_.get());
  sqlite3_clear_bindings(stmt_.get());
}

Database::Database(const std::filesystem::path& file) : Database(file, Options{}) {}

Database::Database(const std::filesystem::path& file, Options options) : path_(file) {
  if (!options.readOnly && file.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec)
      throw StoreError("The local database could not be opened: the folder " + file.parent_path().string() +
                       " could not be created (" + ec.message() + ").");
  }
  int flags = options.readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  // SQLite usually hands out a connection even when opening fails. Owning it before the check gets
  // it closed, and its message can still be read.
  db_.reset(raw);
  if (rc != SQLITE_OK) fail(raw, rc, "could not be opened");
  sqlite3_extended_result_codes(raw, 1);
  // Set before the first statement, so that setup also waits for another process holding the lock.
  sqlite3_busy_timeout(raw, options.busyTimeoutMs);
  if (!options.readOnly) {
    // WAL survives a killed process without losing a committed transaction; NORMAL syncs at checkpoints,
    // which keeps the file consistent on power loss and costs no fsync per save.
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=NORMAL");
    write([&] {
      exec(SCHEMA);
      Statement v(db_.get(), "PRAGMA user_version");
      v.step();
      if (v.integer(0) < SCHEMA_VERSION) exec("PRAGMA user_version=" + std::to_string(SCHEMA_VERSION));
    });
  }
  // Integrity check of the header: a file that is not a database fails here, not at the first save.
  Statement probe(db_.get(), "SELECT count(*) FROM sqlite_master");
  probe.step();
  seenVersion_ = dataVersion();
}

void Database::exec(const std::string& sql) {
  char* err = nullptr;
  int rc = sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, &err);
  // Frees SQLite's message even when fail throws.
  std::unique_ptr<char, decltype(&sqlite3_free)> guard(err, &sqlite3_free);
  if (rc != SQLITE_OK) fail(db_.get(), rc, "transaction failed");
}

Statement Database::prepare(const std::string& sql) {
  return Statement(db_.get(), sql);
}

void Database::transaction(const char* begin, const std::function<void()>& fn) {
  // An inner call has no commit of its own: its changes stand or fall with the outer transaction,
  // and its begin mode is ignored.
  if (depth_ > 0) {
    fn();
    return;
  }
  // Begun before the depth is raised, so a failed BEGIN leaves no transaction marked as open.
  exec(begin);
  ++depth_;
  try {
    fn();
    --depth_;
    exec("COMMIT");
  } catch (...) {
    depth_ = 0;
    // SQLite may already have rolled back by itself, and a second ROLLBACK would fail. The direct
    // call ignores its own errors, so the first exception reaches the caller.
    if (!sqlite3_get_autocommit(db_.get())) sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

// IMMEDIATE takes the write lock at the start, so waiting happens before fn runs and not halfway
// through it.
void Database::write(const std::function<void()>& fn) {
  transaction("BEGIN IMMEDIATE", fn);
}
// Queries inside fn see one state of the file, even if another connection commits in between.
void Database::read(const std::function<void()>& fn) {
  transaction("BEGIN", fn);
}

// This number changes when another connection commits, not on this connection's own commits.
std::int64_t Database::dataVersion() {
  Statement s(db_.get(), "PRAGMA data_version");
  s.step();
  return s.integer(0);
}

// Asking uses up the change: a second call returns false until there is another foreign commit.
bool Database::changedElsewhere() {
  auto v = dataVersion();
  if (v == seenVersion_) return false;
  seenVersion_ = v;
  return true;
}

// The first non-empty choice wins: the override, PLYFORGE_DATA_DIR, XDG_DATA_HOME, then HOME. The
// first two are used as they are, the others get subfolders; without HOME the path starts at the
// working directory.
std::filesystem::path dataDir(const std::optional<std::filesystem::path>& overrideDir) {
  if (overrideDir && !overrideDir->empty()) return *overrideDir;
  if (const char* d = std::getenv("PLYFORGE_DATA_DIR"); d && *d) return d;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::filesystem::path(x) / "plyforge";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : ".") / ".local" / "share" / "plyforge";
}

std::filesystem::path databasePath(const std::optional<std::filesystem::path>& overrideDir) {
  return dataDir(overrideDir) / "plyforge.sqlite3";
}

} // namespace pf::store
