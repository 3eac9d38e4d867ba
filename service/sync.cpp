// Sync: pushes against per-record revisions, conflict copies, tombstones and the per-account change stream.
#include "push_plan.hpp"
#include "service.hpp"

namespace pf::service {

Json Service::push(const Json& body, const Caller& who) {
  const PushRequest req = readPush(body);
  if (req.changes.empty()) {
    auto reader = pool_.lease();
    authenticate(*reader, who);
    return {{"results", Json::array()}};
  }
  const PushPlanner planner(req, tokenQuery(who), pool_.dialect());
  PushPlan plan;
  if (pool_.dialect() == Dialect::postgres) {
    // What the push needs is read in one exchange with the transaction's start and the account's lock, and
    // its writes go with the commit: two round trips to the database however many changes it carries.
    pool_.write([&](Connection& c) {
      plan = planner.plan(c, planner.reading(c.batch(planner.reads())));
      for (const Statement& w : plan.writes)
        c.defer(w.sql, w.params);
    });
    return {{"results", std::move(plan.results)}};
  }
  // SQLite has one writer for every push of the process, so what the push can do without it (checking the
  // token, reading, deciding the answers) is done on a reader connection first, in one snapshot. The writer
  // then writes, unless another push of the account was stored meanwhile (every stored change moves the
  // account's position): then it reads and decides again itself.
  PushReading seen;
  {
    auto reader = pool_.lease();
    Transaction t(*reader, false);
    seen = planner.reading(reader->batch(planner.reads()));
    plan = planner.plan(*reader, seen);
    t.commit();
  }
  pool_.write([&](Connection& c) {
    const SqlRows now = c.query("SELECT seq FROM accounts WHERE id = $1", {seen.accountId});
    if (now.empty()) throw ApiError(401, SESSION_EXPIRED);
    if (now[0].integer(0) != seen.seq) plan = planner.plan(c, planner.reading(c.batch(planner.reads())));
    for (const Statement& w : plan.writes)
      c.execute(w.sql, w.params);
  });
  return {{"results", std::move(plan.results)}};
}

std::string Service::pull(const PullQuery& q, const Caller& who) {
  auto c = pool_.lease();
  // The token's account and the page are read in one exchange; the page names its account through the same
  // token, so it is empty for a token that opens none (and that request is refused below).
  const Statement token = tokenQuery(who);
  std::vector<SqlRows> read =
      c->batch({token,
                {"SELECT kind, id, rev, cursor, deleted, payload FROM records WHERE account_id = " +
                     std::string(TOKEN_ACCOUNT) + " AND cursor > $3 ORDER BY cursor LIMIT $4",
                 {token.params[0], token.params[1], q.cursor, std::int64_t{q.limit + 1}}}});
  accountOf(read[0]);
  SqlRows& rows = read[1];
  const bool hasMore = rows.size() > static_cast<std::size_t>(q.limit);
  if (hasMore) rows.pop_back();
  std::string out = "{\"changes\":[";
  std::int64_t cursor = q.cursor;
  bool first = true;
  for (const SqlRow& r : rows) {
    if (!first) out += ',';
    first = false;
    cursor = r.integer(3);
    const bool deleted = r.integer(4) != 0;
    out += "{\"id\":" + Json(r.text(1)).dump() + ",\"kind\":" + Json(r.text(0)).dump() +
           ",\"rev\":" + std::to_string(r.integer(2)) + ",\"cursor\":" + std::to_string(cursor) +
           ",\"deleted\":" + (deleted ? "true" : "false") + ",\"payload\":";
    // Stored payloads were written by this service from parsed JSON, so the text goes in as it is.
    out += deleted || r.isNull(5) ? std::string("null") : r.text(5);
    out += '}';
  }
  out += "],\"cursor\":" + std::to_string(cursor) + ",\"has_more\":" + (hasMore ? "true" : "false") + "}";
  return out;
}

} // namespace pf::service
