#include "database.hpp"

#include "base/error.hpp"
#include "postgres_connection.hpp"
#include "sqlite_connection.hpp"

#include <charconv>
#include <stdexcept>

namespace pf::service {

const std::string& SqlRow::text(std::size_t i) const {
  const auto& c = cells_.at(i);
  if (!c) throw std::runtime_error("A NULL column was read as text.");
  return *c;
}

std::int64_t SqlRow::integer(std::size_t i) const {
  const std::string& t = text(i);
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || end != t.data() + t.size())
    throw std::runtime_error("A column that should hold a whole number holds \"" + t + "\".");
  return v;
}

std::vector<SqlRows> Connection::batch(const std::vector<Statement>& statements) {
  std::vector<SqlRows> out;
  for (const Statement& s : statements)
    out.push_back(query(s.sql, s.params));
  return out;
}

void Connection::defer(std::string_view sql, const std::vector<SqlValue>& params) {
  execute(sql, params);
}

std::unique_ptr<Connection> openConnection(const std::string& dbUrl) {
  if (dbUrl.rfind("sqlite:", 0) == 0) {
    std::string path = dbUrl.substr(7);
    if (path.empty()) throw UserError("The --db option sqlite:PATH needs a file path after \"sqlite:\".");
    return openSqlite(path);
  }
  if (dbUrl.rfind("postgresql://", 0) == 0 || dbUrl.rfind("postgres://", 0) == 0) return openPostgres(dbUrl);
  throw UserError("The --db option must be sqlite:PATH or a postgresql:// address.");
}

struct ConnectionPool::WriteJob {
  const std::function<void(Connection&)>* work;
  std::exception_ptr failure;
  bool done = false;
  std::condition_variable finished;
};

ConnectionPool::ConnectionPool(std::string dbUrl, std::size_t size)
    : dbUrl_(std::move(dbUrl)), size_(size == 0 ? 1 : size) {
  // The first connection is opened at once so that a wrong address fails at start-up, not on a request.
  auto first = openConnection(dbUrl_);
  dialect_ = first->dialect();
  idle_.push_back(std::move(first));
  open_ = 1;
  // The others are opened now too: opened on demand, they would all be opened at the first burst of
  // requests, each of which then waits for a new server process (PostgreSQL) or for the lock that
  // switching on write-ahead logging takes (SQLite). A database that refuses more connections now is
  // asked again when one is needed, and that request then fails with its reason.
  while (open_ < size_) {
    try {
      idle_.push_back(openConnection(dbUrl_));
    } catch (const std::exception&) {
      break;
    }
    ++open_;
  }
  if (dialect_ == Dialect::sqlite) {
    writer_ = openConnection(dbUrl_);
    writerThread_ = std::thread([this] { writerLoop(); });
  }
}

ConnectionPool::~ConnectionPool() {
  if (writerThread_.joinable()) {
    {
      std::lock_guard lock(writeMutex_);
      stopping_ = true;
    }
    jobQueued_.notify_one();
    writerThread_.join();
  }
}

void ConnectionPool::write(const std::function<void(Connection&)>& work) {
  if (!writer_) {
    auto c = lease();
    Transaction t(*c, true);
    work(*c);
    t.commit();
    return;
  }
  // One condition per job and one for the writer: with a single shared one, every push queued and every
  // batch ended would wake every waiting request thread, and on a busy machine those wake-ups came to
  // cost more time than the batches.
  WriteJob job{&work, nullptr, false, {}};
  std::unique_lock lock(writeMutex_);
  writeQueue_.push_back(&job);
  jobQueued_.notify_one();
  job.finished.wait(lock, [&] { return job.done; });
  if (job.failure) std::rethrow_exception(job.failure);
}

void ConnectionPool::writerLoop() {
  for (;;) {
    std::vector<WriteJob*> batch;
    {
      std::unique_lock lock(writeMutex_);
      jobQueued_.wait(lock, [&] { return stopping_ || !writeQueue_.empty(); });
      if (writeQueue_.empty()) return;
      batch.swap(writeQueue_);
    }
    Connection& c = *writer_;
    try {
      Transaction t(c, true);
      for (WriteJob* job : batch) {
        c.execute("SAVEPOINT job", {});
        try {
          (*job->work)(c);
          c.execute("RELEASE job", {});
        } catch (...) {
          job->failure = std::current_exception();
          c.execute("ROLLBACK TO job", {});
          c.execute("RELEASE job", {});
        }
      }
      t.commit();
    } catch (...) {
      // Nothing of the batch was committed: every job fails, its own failure first.
      for (WriteJob* job : batch)
        if (!job->failure) job->failure = std::current_exception();
    }
    // Notified under the lock: a job lives on its request thread's stack, which cannot leave write() (and
    // end the job) before the lock is free again.
    std::lock_guard lock(writeMutex_);
    for (WriteJob* job : batch) {
      job->done = true;
      job->finished.notify_one();
    }
  }
}

ConnectionPool::Lease ConnectionPool::lease() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!idle_.empty()) {
      auto c = std::move(idle_.back());
      idle_.pop_back();
      return Lease(*this, std::move(c));
    }
    if (open_ < size_) {
      ++open_;
      lock.unlock();
      try {
        return Lease(*this, openConnection(dbUrl_));
      } catch (...) {
        lock.lock();
        --open_;
        freed_.notify_one();
        throw;
      }
    }
    freed_.wait(lock);
  }
}

void ConnectionPool::giveBack(std::unique_ptr<Connection> c) {
  std::lock_guard lock(mutex_);
  if (c->healthy())
    idle_.push_back(std::move(c));
  else
    --open_;
  freed_.notify_one();
}

} // namespace pf::service
