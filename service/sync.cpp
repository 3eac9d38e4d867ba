// Sync: pushes against per-record revisions, conflict copies, tombstones and the per-account change stream.
#include "crypto.hpp"
#include "service.hpp"

#include <algorithm>
#include <map>

namespace pf::service {
namespace {

constexpr std::int64_t PUSH_ANSWER_DAYS = 30;

// What identifies a change when it is sent again after a lost answer: the client sends no change id.
std::string fingerprintOf(const SyncChange& ch) {
  return sha256Hex(ch.kind + "\n" + ch.id + "\n" + std::to_string(ch.baseRev) + "\n" +
                   (ch.deleted ? "1" : "0") + "\n" + ch.payload);
}

Json answer(std::int64_t rev, bool conflict, const std::string& storedId) {
  Json o = {{"rev", rev}, {"conflict", conflict}};
  if (!storedId.empty()) o["stored_id"] = storedId;
  return o;
}

} // namespace

namespace {

// "$from, $from+1, …" for a list of n parameters.
std::string placeholders(std::size_t from, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i)
    out += (i ? ", $" : "$") + std::to_string(from + i);
  return out;
}

} // namespace

Json Service::push(const Json& body, const Caller& who) {
  const PushRequest req = readPush(body);
  Json results = Json::array();
  if (req.changes.empty()) {
    auto reader = pool_.lease();
    authenticate(*reader, who);
    return {{"results", std::move(results)}};
  }
  const Statement token = tokenQuery(who);
  pool_.write([&](Connection& conn) {
    Connection* c = &conn;
    results = Json::array();
    // Taking the account row first puts pushes of one account in a line (PostgreSQL row lock; SQLite has
    // one writer anyway), so change positions become visible in the order they are handed out. The row is
    // found through the access token, which checks the token in the same step.
    // What the push needs from the database is read in one exchange (with the transaction's start and the
    // account's lock), then kept up to date in memory; the rows it writes are gathered into one statement
    // per table and go with the commit, so that a push costs two round trips to the database (PostgreSQL)
    // however many changes it carries.
    struct Stored {
      std::int64_t rev;
      bool deleted;
    };
    std::vector<std::string> fingerprints;
    std::vector<SqlValue> params = {token.params[0], token.params[1]};
    for (const SyncChange& ch : req.changes) {
      fingerprints.push_back(fingerprintOf(ch));
      params.emplace_back(fingerprints.back());
    }
    for (const SyncChange& ch : req.changes)
      params.emplace_back(ch.id);
    const std::size_t n = req.changes.size();
    std::map<std::string, Json> answered; // fingerprint -> result
    std::map<std::string, Stored> stored; // kind + "\n" + id
    const std::vector<SqlRows> read = c->batch(
        {{"UPDATE accounts SET seq = seq WHERE id = " + std::string(TOKEN_ACCOUNT) + " RETURNING id, seq",
          {token.params[0], token.params[1]}},
         {"SELECT 0, fingerprint, '', rev, conflict, stored_id FROM push_answers WHERE account_id = " +
              std::string(TOKEN_ACCOUNT) + " AND fingerprint IN (" + placeholders(3, n) +
              ") UNION ALL SELECT 1, kind, id, rev, deleted, NULL FROM records WHERE account_id = " +
              TOKEN_ACCOUNT + " AND id IN (" + placeholders(3 + n, n) + ")",
          params}});
    if (read[0].empty()) throw ApiError(401, SESSION_EXPIRED);
    const Account a{read[0][0].integer(0), ""};
    std::int64_t seq = read[0][0].integer(1);
    const std::int64_t seqBefore = seq;
    for (const auto& r : read[1]) {
      if (r.integer(0) == 0)
        answered[r.text(1)] =
            answer(r.integer(3), r.integer(4) != 0, r.isNull(5) ? std::string() : r.text(5));
      else
        stored[r.text(1) + "\n" + r.text(2)] = {r.integer(3), r.integer(4) != 0};
    }

    struct Row {
      std::string kind, id;
      std::int64_t rev, cursor;
      bool deleted;
      const std::string* payload; // nullptr: none (a tombstone)
    };
    std::map<std::string, Row> rows; // kind + "\n" + id -> the row as this push leaves it
    std::string newAnswers;
    const std::int64_t nowMs = nowMillis();
    std::vector<SqlValue> answerParams = {a.id, nowMs};
    for (std::size_t i = 0; i < n; ++i) {
      const SyncChange& ch = req.changes[i];
      const std::string& fp = fingerprints[i];
      if (auto it = answered.find(fp); it != answered.end()) {
        results.push_back(it->second);
        continue;
      }
      auto found = stored.find(ch.kind + "\n" + ch.id);
      const std::int64_t storedRev = found == stored.end() ? 0 : found->second.rev;
      const bool storedDeleted = found != stored.end() && found->second.deleted;
      std::int64_t rev = 0;
      bool conflict = false;
      std::string storedId;
      if (found != stored.end() && ch.baseRev < storedRev) {
        if (ch.deleted) {
          // A deletion that meets a newer version deletes nothing; the newer version reaches the client by
          // pull.
          rev = storedRev;
          conflict = !storedDeleted;
        } else {
          // The stored version stays; the pushed one is kept beside it under a new id.
          conflict = true;
          rev = 1;
          storedId = ch.id + ":conflict:" + std::to_string(seq + 1);
          while (stored.count(ch.kind + "\n" + storedId) ||
                 !c->query("SELECT 1 FROM records WHERE account_id = $1 AND kind = $2 AND id = $3",
                           {a.id, ch.kind, storedId})
                      .empty())
            storedId += "." + randomToken(3);
          ++seq;
          rows[ch.kind + "\n" + storedId] = {ch.kind, storedId, 1, seq, false, &ch.payload};
          stored[ch.kind + "\n" + storedId] = {1, false};
        }
      } else {
        rev = std::max(storedRev, ch.baseRev) + 1;
        ++seq;
        rows[ch.kind + "\n" + ch.id] = {ch.kind, ch.id,      rev,
                                        seq,     ch.deleted, ch.deleted ? nullptr : &ch.payload};
        stored[ch.kind + "\n" + ch.id] = {rev, ch.deleted};
      }
      Json result = answer(rev, conflict, storedId);
      answered[fp] = result;
      results.push_back(std::move(result));
      const std::size_t at = answerParams.size();
      newAnswers += std::string(newAnswers.empty() ? "" : ", ") + "($1, " + placeholders(at + 1, 4) + ", $2)";
      answerParams.insert(answerParams.end(), {fp, rev, std::int64_t{conflict ? 1 : 0},
                                               storedId.empty() ? SqlValue(nullptr) : SqlValue(storedId)});
    }
    if (!rows.empty()) {
      std::string values;
      std::vector<SqlValue> rowParams = {a.id};
      for (const auto& [key, row] : rows) {
        values +=
            std::string(values.empty() ? "" : ", ") + "($1, " + placeholders(rowParams.size() + 1, 6) + ")";
        rowParams.insert(rowParams.end(),
                         {row.kind, row.id, row.rev, row.cursor, std::int64_t{row.deleted ? 1 : 0},
                          row.payload ? SqlValue(*row.payload) : SqlValue(nullptr)});
      }
      c->defer("INSERT INTO records (account_id, kind, id, rev, cursor, deleted, payload) VALUES " + values +
                   " ON CONFLICT (account_id, kind, id) DO UPDATE SET rev = excluded.rev, cursor = "
                   "excluded.cursor, deleted = excluded.deleted, payload = excluded.payload",
               rowParams);
    }
    if (!newAnswers.empty())
      c->defer(
          "INSERT INTO push_answers (account_id, fingerprint, rev, conflict, stored_id, created_at) VALUES " +
              newAnswers + " ON CONFLICT (account_id, fingerprint) DO NOTHING",
          answerParams);
    if (seq != seqBefore) c->defer("UPDATE accounts SET seq = $2 WHERE id = $1", {a.id, seq});
    // A change is sent again when its answer was lost, at the app's next sync. Answers are kept for 30
    // days and cleared about every 500 changes of the account; a resend later than that becomes a conflict
    // copy, which loses nothing.
    if (seq / 500 != seqBefore / 500)
      c->defer("DELETE FROM push_answers WHERE account_id = $1 AND created_at < $2",
               {a.id, std::int64_t{nowMs - PUSH_ANSWER_DAYS * 24 * 3600 * 1000}});
  });
  return {{"results", std::move(results)}};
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
