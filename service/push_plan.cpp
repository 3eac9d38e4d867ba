#include "push_plan.hpp"

#include "crypto.hpp"
#include "service.hpp"

#include <algorithm>
#include <set>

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

// "$from, $from+1, …" for a list of n parameters.
std::string placeholders(std::size_t from, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i)
    out += (i ? ", $" : "$") + std::to_string(from + i);
  return out;
}

std::string keyOf(const std::string& kind, const std::string& id) {
  return kind + "\n" + id;
}

struct Row {
  std::string kind, id;
  std::int64_t rev, cursor;
  bool deleted;
  const std::string* payload; // nullptr: none (a tombstone)
};

// One statement writing `rows` (account $1); `upsert` for rows that may already be stored.
Statement recordsWrite(std::int64_t accountId, const std::vector<const Row*>& rows, bool upsert) {
  Statement s{"INSERT INTO records (account_id, kind, id, rev, cursor, deleted, payload) VALUES ",
              {accountId}};
  for (const Row* row : rows) {
    s.sql +=
        std::string(s.params.size() == 1 ? "" : ", ") + "($1, " + placeholders(s.params.size() + 1, 6) + ")";
    s.params.insert(s.params.end(),
                    {row->kind, row->id, row->rev, row->cursor, std::int64_t{row->deleted ? 1 : 0},
                     row->payload ? SqlValue(*row->payload) : SqlValue(nullptr)});
  }
  if (upsert)
    s.sql +=
        " ON CONFLICT (account_id, kind, id) DO UPDATE SET rev = excluded.rev, cursor = excluded.cursor, "
        "deleted = excluded.deleted, payload = excluded.payload";
  return s;
}

} // namespace

PushPlanner::PushPlanner(const PushRequest& req, const Statement& token, Dialect dialect)
    : req_(req), dialect_(dialect) {
  const std::size_t n = req.changes.size();
  std::vector<SqlValue> params = {token.params[0], token.params[1]};
  for (const SyncChange& ch : req.changes) {
    fingerprints_.push_back(fingerprintOf(ch));
    params.emplace_back(fingerprints_.back());
  }
  for (const SyncChange& ch : req.changes)
    params.emplace_back(ch.id);
  // The row lock of a plain SELECT costs the server less than the UPDATE that would take the same lock: no
  // new row version, no index entry and less log. SQLite has one writer, so it needs no lock at all.
  reads_.push_back({"SELECT id, seq FROM accounts WHERE id = " + std::string(TOKEN_ACCOUNT) +
                        (dialect == Dialect::postgres ? " FOR NO KEY UPDATE" : ""),
                    {token.params[0], token.params[1]}});
  // Naming both kinds lets the records be found through their key (account, kind, id); without a kind the
  // engines read every record of the account to find the few.
  reads_.push_back(
      {"SELECT 0, fingerprint, '', rev, conflict, stored_id FROM push_answers WHERE account_id = " +
           std::string(TOKEN_ACCOUNT) + " AND fingerprint IN (" + placeholders(3, n) +
           ") UNION ALL SELECT 1, kind, id, rev, deleted, NULL FROM records WHERE account_id = " +
           TOKEN_ACCOUNT + " AND kind IN ('record', 'template') AND id IN (" + placeholders(3 + n, n) + ")",
       std::move(params)});
}

PushReading PushPlanner::reading(const std::vector<SqlRows>& rows) const {
  if (rows.at(0).empty()) throw ApiError(401, SESSION_EXPIRED);
  PushReading r;
  r.accountId = rows[0][0].integer(0);
  r.seq = rows[0][0].integer(1);
  for (const auto& row : rows.at(1)) {
    if (row.integer(0) == 0)
      r.answered[row.text(1)] =
          answer(row.integer(3), row.integer(4) != 0, row.isNull(5) ? std::string() : row.text(5));
    else
      r.stored[keyOf(row.text(1), row.text(2))] = {row.integer(3), row.integer(4) != 0};
  }
  return r;
}

PushPlan PushPlanner::plan(Connection& c, PushReading r) const {
  PushPlan out;
  std::set<std::string> inDatabase;
  for (const auto& [key, s] : r.stored)
    inDatabase.insert(key);
  std::map<std::string, Row> rows; // kind + "\n" + id -> the row as this push leaves it
  std::int64_t seq = r.seq;
  const std::int64_t nowMs = nowMillis();
  Statement answers{
      "INSERT INTO push_answers (account_id, fingerprint, rev, conflict, stored_id, created_at) VALUES ",
      {r.accountId, nowMs}};
  for (std::size_t i = 0; i < req_.changes.size(); ++i) {
    const SyncChange& ch = req_.changes[i];
    const std::string& fp = fingerprints_[i];
    if (auto it = r.answered.find(fp); it != r.answered.end()) {
      out.results.push_back(it->second);
      continue;
    }
    auto found = r.stored.find(keyOf(ch.kind, ch.id));
    const std::int64_t storedRev = found == r.stored.end() ? 0 : found->second.rev;
    const bool storedDeleted = found != r.stored.end() && found->second.deleted;
    std::int64_t rev = 0;
    bool conflict = false;
    std::string storedId;
    if (found != r.stored.end() && ch.baseRev < storedRev) {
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
        while (r.stored.count(keyOf(ch.kind, storedId)) ||
               !c.query("SELECT 1 FROM records WHERE account_id = $1 AND kind = $2 AND id = $3",
                        {r.accountId, ch.kind, storedId})
                    .empty())
          storedId += "." + randomToken(3);
        ++seq;
        rows[keyOf(ch.kind, storedId)] = {ch.kind, storedId, 1, seq, false, &ch.payload};
        r.stored[keyOf(ch.kind, storedId)] = {1, false};
      }
    } else {
      rev = std::max(storedRev, ch.baseRev) + 1;
      ++seq;
      rows[keyOf(ch.kind, ch.id)] = {ch.kind, ch.id,      rev,
                                     seq,     ch.deleted, ch.deleted ? nullptr : &ch.payload};
      r.stored[keyOf(ch.kind, ch.id)] = {rev, ch.deleted};
    }
    Json result = answer(rev, conflict, storedId);
    r.answered[fp] = result;
    out.results.push_back(std::move(result));
    answers.sql += std::string(answers.params.size() == 2 ? "" : ", ") + "($1, " +
                   placeholders(answers.params.size() + 1, 4) + ", $2)";
    answers.params.insert(answers.params.end(), {fp, rev, std::int64_t{conflict ? 1 : 0},
                                                 storedId.empty() ? SqlValue(nullptr) : SqlValue(storedId)});
  }
  // A record the push found missing is inserted plainly: the server then need not first look for a row to
  // update, which it does for every row of an upsert that finds none.
  std::vector<const Row*> fresh, known;
  for (const auto& [key, row] : rows)
    (inDatabase.count(key) ? known : fresh).push_back(&row);
  if (!fresh.empty()) out.writes.push_back(recordsWrite(r.accountId, fresh, false));
  if (!known.empty()) out.writes.push_back(recordsWrite(r.accountId, known, true));
  if (answers.params.size() > 2) {
    // Under PostgreSQL's row lock nobody else answers this account's changes meanwhile. The SQLite writer
    // only sees that the account's position has not moved, and a deletion that meets a newer version is
    // answered without moving it, so the same answer may already be there.
    if (dialect_ == Dialect::sqlite) answers.sql += " ON CONFLICT (account_id, fingerprint) DO NOTHING";
    out.writes.push_back(std::move(answers));
  }
  if (seq != r.seq) out.writes.push_back({"UPDATE accounts SET seq = $2 WHERE id = $1", {r.accountId, seq}});
  // A change is sent again when its answer was lost, at the app's next sync. Answers are kept for 30
  // days and cleared about every 500 changes of the account; a resend later than that becomes a conflict
  // copy, which loses nothing.
  if (seq / 500 != r.seq / 500)
    out.writes.push_back({"DELETE FROM push_answers WHERE account_id = $1 AND created_at < $2",
                          {r.accountId, std::int64_t{nowMs - PUSH_ANSWER_DAYS * 24 * 3600 * 1000}}});
  return out;
}

} // namespace pf::service
