#include "postgres_connection.hpp"

#include "base/error.hpp"

#include <libpq-fe.h>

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
    Result r = run(sql, params);
    SqlRows rows;
    int n = PQntuples(r.get()), m = PQnfields(r.get());
    rows.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      std::vector<std::optional<std::string>> cells;
      cells.reserve(static_cast<std::size_t>(m));
      for (int j = 0; j < m; ++j) {
        if (PQgetisnull(r.get(), i, j))
          cells.emplace_back(std::nullopt);
        else
          cells.emplace_back(
              std::string(PQgetvalue(r.get(), i, j), static_cast<std::size_t>(PQgetlength(r.get(), i, j))));
      }
      rows.emplace_back(std::move(cells));
    }
    return rows;
  }

  std::int64_t execute(std::string_view sql, const std::vector<SqlValue>& params) override {
    Result r = run(sql, params);
    const char* t = PQcmdTuples(r.get());
    return (t && *t) ? std::stoll(t) : 0;
  }

  void begin(bool) override { execute("BEGIN", {}); }
  void commit() override { execute("COMMIT", {}); }
  void rollback() noexcept override {
    if (PQtransactionStatus(conn_.get()) != PQTRANS_IDLE) PQclear(PQexec(conn_.get(), "ROLLBACK"));
  }
  bool healthy() const override { return PQstatus(conn_.get()) == CONNECTION_OK; }

private:
  Result run(std::string_view sql, const std::vector<SqlValue>& params) {
    std::vector<std::string> texts(params.size());
    std::vector<const char*> values(params.size(), nullptr);
    for (std::size_t i = 0; i < params.size(); ++i) {
      if (auto* x = std::get_if<std::int64_t>(&params[i])) {
        texts[i] = std::to_string(*x);
        values[i] = texts[i].c_str();
      } else if (auto* t = std::get_if<std::string>(&params[i])) {
        values[i] = t->c_str();
      }
    }
    std::string text(sql);
    Result r(nullptr);
    // Statements that run again and again are parsed and planned once per connection.
    const bool preparable = text.rfind("SELECT", 0) == 0 || text.rfind("INSERT", 0) == 0 ||
                            text.rfind("UPDATE", 0) == 0 || text.rfind("DELETE", 0) == 0;
    if (preparable) {
      auto it = prepared_.find(text);
      if (it == prepared_.end()) {
        const std::string name = "s" + std::to_string(prepared_.size());
        Result made(
            PQprepare(conn_.get(), name.c_str(), text.c_str(), static_cast<int>(params.size()), nullptr));
        if (!made || PQresultStatus(made.get()) != PGRES_COMMAND_OK)
          throw std::runtime_error("PostgreSQL could not prepare (" + firstLine(PQerrorMessage(conn_.get())) +
                                   ") in: " + text.substr(0, 80));
        it = prepared_.emplace(text, name).first;
      }
      r.reset(PQexecPrepared(conn_.get(), it->second.c_str(), static_cast<int>(params.size()), values.data(),
                             nullptr, nullptr, 0));
    } else {
      r.reset(PQexecParams(conn_.get(), text.c_str(), static_cast<int>(params.size()), nullptr, values.data(),
                           nullptr, nullptr, 0));
    }
    ExecStatusType st = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
      throw std::runtime_error("PostgreSQL failed (" + firstLine(PQerrorMessage(conn_.get())) +
                               ") in: " + text.substr(0, 80));
    return r;
  }

  std::unique_ptr<PGconn, ConnCloser> conn_;
  std::map<std::string, std::string, std::less<>> prepared_; // statement text -> prepared name
};

} // namespace

std::unique_ptr<Connection> openPostgres(const std::string& url) {
  return std::make_unique<PostgresConnection>(url);
}

} // namespace pf::service
