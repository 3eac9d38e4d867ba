// Sync: pushes against per-record revisions, conflict copies, tombstones and the per-account change stream.
#include "crypto.hpp"
#include "service.hpp"

#include <algorithm>

namespace pf::service {
namespace {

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

Json Service::push(const Json& body, const Caller& who) {
  const PushRequest req = readPush(body);
  auto c = pool_.lease();
  const Account a = authenticate(*c, who);
  Transaction t(*c, true);
  // Taking the account row first puts pushes of one account in a line (PostgreSQL row lock; SQLite has
  // one writer anyway), so change positions become visible in the order they are handed out.
  c->execute("UPDATE accounts SET seq = seq WHERE id = $1", {a.id});
  std::int64_t seq = c->query("SELECT seq FROM accounts WHERE id = $1", {a.id}).at(0).integer(0);
  const std::int64_t seqBefore = seq;
  Json results = Json::array();
  for (const SyncChange& ch : req.changes) {
    const std::string fp = fingerprintOf(ch);
    auto before = c->query(
        "SELECT rev, conflict, stored_id FROM push_answers WHERE account_id = $1 AND fingerprint = $2",
        {a.id, fp});
    if (!before.empty()) {
      results.push_back(answer(before[0].integer(0), before[0].integer(1) != 0,
                               before[0].isNull(2) ? std::string() : before[0].text(2)));
      continue;
    }
    auto stored = c->query("SELECT rev, deleted FROM records WHERE account_id = $1 AND kind = $2 AND id = $3",
                           {a.id, ch.kind, ch.id});
    const std::int64_t storedRev = stored.empty() ? 0 : stored[0].integer(0);
    const bool storedDeleted = !stored.empty() && stored[0].integer(1) != 0;
    std::int64_t rev = 0;
    bool conflict = false;
    std::string storedId;
    if (!stored.empty() && ch.baseRev < storedRev) {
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
        while (!c->query("SELECT 1 FROM records WHERE account_id = $1 AND kind = $2 AND id = $3",
                         {a.id, ch.kind, storedId})
                    .empty())
          storedId += "." + randomToken(3);
        ++seq;
        c->execute("INSERT INTO records (account_id, kind, id, rev, cursor, deleted, payload) VALUES ($1, "
                   "$2, $3, 1, "
                   "$4, 0, $5)",
                   {a.id, ch.kind, storedId, seq, ch.payload});
      }
    } else {
      rev = std::max(storedRev, ch.baseRev) + 1;
      ++seq;
      c->execute(
          "INSERT INTO records (account_id, kind, id, rev, cursor, deleted, payload) VALUES ($1, $2, $3, $4, "
          "$5, $6, $7) ON CONFLICT (account_id, kind, id) DO UPDATE SET rev = excluded.rev, cursor = "
          "excluded.cursor, deleted = excluded.deleted, payload = excluded.payload",
          {a.id, ch.kind, ch.id, rev, seq, std::int64_t{ch.deleted ? 1 : 0},
           ch.deleted ? SqlValue(nullptr) : SqlValue(ch.payload)});
    }
    c->execute("INSERT INTO push_answers (account_id, fingerprint, rev, conflict, stored_id) VALUES ($1, $2, "
               "$3, $4, "
               "$5) ON CONFLICT (account_id, fingerprint) DO NOTHING",
               {a.id, fp, rev, std::int64_t{conflict ? 1 : 0},
                storedId.empty() ? SqlValue(nullptr) : SqlValue(storedId)});
    results.push_back(answer(rev, conflict, storedId));
  }
  if (seq != seqBefore) c->execute("UPDATE accounts SET seq = $2 WHERE id = $1", {a.id, seq});
  t.commit();
  return {{"results", std::move(results)}};
}

std::string Service::pull(const PullQuery& q, const Caller& who) {
  auto c = pool_.lease();
  const Account a = authenticate(*c, who);
  auto rows = c->query(
      "SELECT kind, id, rev, cursor, deleted, payload FROM records WHERE account_id = $1 AND cursor > "
      "$2 ORDER BY cursor LIMIT $3",
      {a.id, q.cursor, std::int64_t{q.limit + 1}});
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
