#pragma once
// A push in three steps: reading what it needs (the account's change position, earlier answers to the same
// changes, the stored revisions of the records it names), deciding each change's answer and the rows that
// follow, and writing those rows. The steps are apart so that on SQLite the reading and deciding run on a
// reader connection beside the one writer, which then only checks that the account has not moved on and
// writes; on PostgreSQL all three run in one transaction under the account's row lock.
#include "database.hpp"
#include "request_reader.hpp"

#include "base/json.hpp"

#include <map>
#include <string>
#include <vector>

namespace pf::service {

struct PushReading {
  struct Stored {
    std::int64_t rev;
    bool deleted;
  };
  std::int64_t accountId = 0;
  std::int64_t seq = 0;                 // the account's change position
  std::map<std::string, Json> answered; // fingerprint -> the answer given when it was first pushed
  std::map<std::string, Stored> stored; // kind + "\n" + id -> the stored record
};

struct PushPlan {
  Json results = Json::array();  // one answer per change, in their order
  std::vector<Statement> writes; // in order; none when the push stores nothing
};

class PushPlanner {
public:
  // `token` is the access token's query (Service::tokenQuery): its two parameters name the account. The
  // request must outlive the planner.
  PushPlanner(const PushRequest& req, const Statement& token, Dialect dialect);

  // The statements that read what the push needs, to be run together in one transaction. On PostgreSQL the
  // first locks the account's row, which puts the pushes of one account in a line.
  const std::vector<Statement>& reads() const { return reads_; }
  // What the rows of reads() say; 401 when the token opens no account.
  PushReading reading(const std::vector<SqlRows>& rows) const;
  // The answers and the writes that follow from `r`. `c` is the connection `r` was read on: it is asked
  // whether the id chosen for a conflict copy is taken.
  PushPlan plan(Connection& c, PushReading r) const;

private:
  const PushRequest& req_;
  Dialect dialect_;
  std::vector<std::string> fingerprints_;
  std::vector<Statement> reads_;
};

} // namespace pf::service
