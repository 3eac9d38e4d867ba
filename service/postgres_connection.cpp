#include "postgres_connection.hpp"

#include "base/error.hpp"

#include <libpq-fe.h>

#include <iterator>
#include <map>
#include <stdexcept>

namespace pf::service {
namespace {

struct ConnCloser {
  void operator()(PGconn* c) const { PQfinish(c); }
};
struct ResultCloser {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultCloser>;

void ignoreNotice(void*, const char*) {}

std::string firstLine(const char* text) {
  std::string s = text ? text : "";
  if (auto nl = s.find('\n'); nl != std::string::npos) s.resize(nl);
  return s;
}

// Statements that run again and again are parsed and planned once per connection.
bool preparable(const std::string& sql) {
  return sql.rfind("SELECT", 0) == 0 || sql.rfind("INSERT", 0) == 0 || sql.rfind("UPDATE", 0) == 0 ||
         sql.rfind("DELETE", 0) == 0;
}

// The parameters as libpq takes them: texts, or a null pointer for NULL.
struct ParamTexts {
  explicit ParamTexts(const std::vector<SqlValue>& params) : texts(params.size()), values(params.size()) {
    for (std::size_t i = 0; i < params.size(); ++i) {
      if (auto* x = std::get_if<std::int64_t>(&params[i])) {
        texts[i] = std::to_string(*x);
        values[i] = texts[i].c_str();
      } else if (auto* t = std::get_if<std::string>(&params[i])) {
        values[i] = t->c_str();
      }
    }
  }
  std::vector<std::string> texts;
  std::vector<const char*> values;
};

class PostgresConnection final : public Connection {
public:
  explicit PostgresConnection(const std::string& url) : conn_(PQconnectdb(url.c_str())) {
    if (!conn_ || PQstatus(conn_.get()) != CONNECTION_OK)
      // The address may carry a password, so only the server's reason is named.
      throw UserError("The PostgreSQL database could not be opened: " +
                      firstLine(conn_ ? PQerrorMessage(conn_.get()) : "out of memory") + ".");
    PQsetNoticeProcessor(conn_.get(), ignoreNotice, nullptr);
  }

  Dialect dialect() const override { return Dialect::postgres; }

  SqlRows query(std::string_view sql, const std::vector<SqlValue>& params) override {
    return rowsOf(exchange({{std::string(sql), params}}).at(0).get());
  }

  std::int64_t execute(std::string_view sql, const std::vector<SqlValue>& params) override {
    Result r = std::move(exchange({{std::string(sql), params}}).at(0));
    const char* t = PQcmdTuples(r.get());
    return (t && *t) ? std::stoll(t) : 0;
  }

  std::vector<SqlRows> batch(const std::vector<Statement>& statements) override {
    std::vector<SqlRows> out;
    for (const Result& r : exchange(statements))
      out.push_back(rowsOf(r.get()));
    return out;
  }

  void defer(std::string_view sql, const std::vector<SqlValue>& params) override {
    if (!inTransaction_) {
      execute(sql, params);
      return;
    }
    pending_.push_back({std::string(sql), params});
  }

  // BEGIN waits for the transaction's first statement and the deferred writes for COMMIT, so that a
  // transaction costs a round trip to the server only where it needs an answer.
  void begin(bool) override {
    pending_.push_back({"BEGIN", {}});
    inTransaction_ = true;
  }
  void commit() override {
    pending_.push_back({"COMMIT", {}});
    inTransaction_ = false;
    exchange({});
  }
  void rollback() noexcept override {
    pending_.clear();
    inTransaction_ = false;
    if (PQtransactionStatus(conn_.get()) != PQTRANS_IDLE) PQclear(PQexec(conn_.get(), "ROLLBACK"));
  }
  bool healthy() const override { return !broken_ && PQstatus(conn_.get()) == CONNECTION_OK; }

private:
  static SqlRows rowsOf(const PGresult* r) {
    SqlRows rows;
    if (!r) return rows;
    int n = PQntuples(r), m = PQnfields(r);
    rows.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      std::vector<std::optional<std::string>> cells;
      cells.reserve(static_cast<std::size_t>(m));
      for (int j = 0; j < m; ++j) {
        if (PQgetisnull(r, i, j))
          cells.emplace_back(std::nullopt);
        else
          cells.emplace_back(
              std::string(PQgetvalue(r, i, j), static_cast<std::size_t>(PQgetlength(r, i, j))));
      }
      rows.emplace_back(std::move(cells));
    }
    return rows;
  }

  // Sends the deferred statements and then `statements` in one pipeline: one round trip for all of them.
  // Answers the results of `statements`; throws the first failure (nothing after it has run).
  std::vector<Result> exchange(const std::vector<Statement>& statements) {
    std::vector<Statement> all = std::move(pending_);
    pending_.clear();
    const std::size_t skip = all.size();
    all.insert(all.end(), statements.begin(), statements.end());
    std::vector<Result> results = pipeline(all);
    return {std::make_move_iterator(results.begin() + static_cast<std::ptrdiff_t>(skip)),
            std::make_move_iterator(results.end())};
  }

  // Only the last statement of a batch has a large answer (a page of payloads), so the server never
  // waits for this side to read while this side still sends: blocking mode is safe here.
  std::vector<Result> pipeline(const std::vector<Statement>& all) {
    PGconn* c = conn_.get();
    if (PQenterPipelineMode(c) != 1) {
      broken_ = true;
      throw std::runtime_error("PostgreSQL could not take a pipeline (" + firstLine(PQerrorMessage(c)) +
                               ").");
    }
    struct Sent {
      std::size_t statement;
      bool prepare;
      std::string name;
    };
    std::vector<Sent> sent;
    std::map<std::string, std::string, std::less<>> preparing; // statement text -> name, this pipeline
    bool sending = true;
    for (std::size_t i = 0; i < all.size() && sending; ++i) {
      const Statement& s = all[i];
      const ParamTexts p(s.params);
      const int n = static_cast<int>(s.params.size());
      if (!preparable(s.sql)) {
        sending = PQsendQueryParams(c, s.sql.c_str(), n, nullptr, p.values.data(), nullptr, nullptr, 0) == 1;
        if (sending) sent.push_back({i, false, {}});
        continue;
      }
      std::string name;
      if (auto it = prepared_.find(s.sql); it != prepared_.end())
        name = it->second;
      else if (auto jt = preparing.find(s.sql); jt != preparing.end())
        name = jt->second;
      else {
        name = "s" + std::to_string(nextName_++);
        sending = PQsendPrepare(c, name.c_str(), s.sql.c_str(), n, nullptr) == 1;
        if (!sending) break;
        sent.push_back({i, true, name});
        preparing.emplace(s.sql, name);
      }
      sending = PQsendQueryPrepared(c, name.c_str(), n, p.values.data(), nullptr, nullptr, 0) == 1;
      if (sending) sent.push_back({i, false, {}});
    }
    if (!sending || PQpipelineSync(c) != 1) {
      // What the server has seen of this pipeline is unknown: the connection is not used again.
      broken_ = true;
      throw std::runtime_error("PostgreSQL could not take the statements (" + firstLine(PQerrorMessage(c)) +
                               ").");
    }

    std::vector<Result> out(all.size());
    std::string failure;
    for (const Sent& item : sent) {
      Result r(PQgetResult(c));
      if (!r) {
        broken_ = true;
        break;
      }
      const ExecStatusType st = PQresultStatus(r.get());
      const bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
      if (ok && item.prepare)
        prepared_.emplace(all[item.statement].sql, item.name);
      else if (ok)
        out[item.statement] = std::move(r);
      else if (st != PGRES_PIPELINE_ABORTED && failure.empty())
        failure = std::string("PostgreSQL ") + (item.prepare ? "could not prepare (" : "failed (") +
                  firstLine(PQresultErrorMessage(r.get())) + ") in: " + all[item.statement].sql.substr(0, 80);
      // Each statement's results end with a null.
      while (PGresult* rest = PQgetResult(c))
        PQclear(rest);
    }
    if (!broken_) {
      Result sync(PQgetResult(c));
      broken_ = !sync || PQresultStatus(sync.get()) != PGRES_PIPELINE_SYNC;
    }
    if (PQexitPipelineMode(c) != 1) broken_ = true;
    if (failure.empty() && broken_)
      failure = "PostgreSQL broke off the connection (" + firstLine(PQerrorMessage(c)) + ").";
    if (!failure.empty()) throw std::runtime_error(failure);
    return out;
  }

  std::unique_ptr<PGconn, ConnCloser> conn_;
  std::map<std::string, std::string, std::less<>> prepared_; // statement text -> prepared name
  int nextName_ = 0;
  std::vector<Statement> pending_; // BEGIN and deferred writes, sent with the next exchange
  bool inTransaction_ = false;
  bool broken_ = false;
};

} // namespace

std::unique_ptr<Connection> openPostgres(const std::string& url) {
  return std::make_unique<PostgresConnection>(url);
}

} // namespace pf::service
