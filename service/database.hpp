#pragma once
// The one storage interface of the service: a connection that runs parameterised SQL and a pool of them.
// Statements are written once for both engines: parameters are "$1", "$2", … (SQLite reads them as named
// parameters, PostgreSQL as positional ones), flags are 0/1 integers and ids come back through RETURNING.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

namespace pf::service {

// A parameter: SQL NULL, a whole number or a text.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, std::string>;

// One result row; every column arrives as text (or nothing for NULL) and is converted where it is read.
class SqlRow {
public:
  explicit SqlRow(std::vector<std::optional<std::string>> cells) : cells_(std::move(cells)) {}
  bool isNull(std::size_t i) const { return !cells_.at(i).has_value(); }
  const std::string& text(std::size_t i) const;
  std::int64_t integer(std::size_t i) const;

private:
  std::vector<std::optional<std::string>> cells_;
};

using SqlRows = std::vector<SqlRow>;

enum class Dialect { sqlite, postgres };

// One statement of a batch, with its parameters.
struct Statement {
  std::string sql;
  std::vector<SqlValue> params;
};

class Connection {
public:
  virtual ~Connection() = default;
  virtual Dialect dialect() const = 0;
  // Runs one statement; rows for a query (or RETURNING), nothing otherwise.
  virtual SqlRows query(std::string_view sql, const std::vector<SqlValue>& params = {}) = 0;
  // Runs one statement and returns the number of rows it changed.
  virtual std::int64_t execute(std::string_view sql, const std::vector<SqlValue>& params = {}) = 0;
  // Runs the statements in order and answers the rows of each (none for a statement without rows). On
  // PostgreSQL they reach the server together, one round trip for all (pipeline mode). The first failure is
  // thrown, and nothing after it has run.
  virtual std::vector<SqlRows> batch(const std::vector<Statement>& statements);
  // Runs a statement whose answer nobody reads. In a PostgreSQL transaction it goes to the server with the
  // next statement or the commit, and its failure is thrown there; otherwise it runs at once.
  virtual void defer(std::string_view sql, const std::vector<SqlValue>& params = {});
  // A write transaction takes the writer's lock at its start (SQLite) so two writers never deadlock.
  virtual void begin(bool write) = 0;
  virtual void commit() = 0;
  virtual void rollback() noexcept = 0;
  // False once the connection is known to be broken; the pool then drops it.
  virtual bool healthy() const = 0;
};

// Commits when commit() is called, rolls back when left without it (an exception, an early return).
class Transaction {
public:
  Transaction(Connection& c, bool write) : c_(c) { c_.begin(write); }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction() {
    if (open_) c_.rollback();
  }
  void commit() {
    c_.commit();
    open_ = false;
  }

private:
  Connection& c_;
  bool open_ = true;
};

// Opens a connection from the --db text: "sqlite:PATH" or a "postgresql://" (or "postgres://") address.
// Throws UserError with a sentence when the text is neither or the database cannot be opened.
std::unique_ptr<Connection> openConnection(const std::string& dbUrl);

// A fixed number of connections shared by the request threads; lease() waits for a free one.
class ConnectionPool {
public:
  ConnectionPool(std::string dbUrl, std::size_t size);

  class Lease {
  public:
    Lease(ConnectionPool& pool, std::unique_ptr<Connection> c) : pool_(&pool), c_(std::move(c)) {}
    Lease(Lease&& o) noexcept = default;
    Lease& operator=(Lease&&) = delete;
    Lease(const Lease&) = delete;
    ~Lease() {
      if (c_) pool_->giveBack(std::move(c_));
    }
    Connection& operator*() const { return *c_; }
    Connection* operator->() const { return c_.get(); }

  private:
    ConnectionPool* pool_;
    std::unique_ptr<Connection> c_;
  };

  Lease lease();
  Dialect dialect() const { return dialect_; }

  // Runs `work` in a write transaction and returns once it is committed; an exception from `work` undoes
  // its changes only and is thrown here. On SQLite, where commits are one at a time and each waits for the
  // disk, the writes of all requests waiting at that moment share one transaction and one flush (each in a
  // savepoint of its own); on PostgreSQL each runs in its own transaction on a pooled connection.
  void write(const std::function<void(Connection&)>& work);

  ~ConnectionPool();
  ConnectionPool(const ConnectionPool&) = delete;
  ConnectionPool& operator=(const ConnectionPool&) = delete;

private:
  void giveBack(std::unique_ptr<Connection> c);
  void writerLoop();

  struct WriteJob;

  std::string dbUrl_;
  std::size_t size_;
  Dialect dialect_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<std::unique_ptr<Connection>> idle_;
  std::size_t open_ = 0;

  // The SQLite writer: its own connection and thread, and the jobs waiting for the next transaction.
  std::unique_ptr<Connection> writer_;
  std::mutex writeMutex_;
  std::condition_variable jobQueued_; // only the writer waits on it; each job has its own for its end
  std::vector<WriteJob*> writeQueue_;
  bool stopping_ = false;
  std::thread writerThread_;
};

} // namespace pf::service
