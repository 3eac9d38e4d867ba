/*
 * Brings the local rows in line with what the sync service answered. outboxPage supplies the
 * entries to send, applyPushResults takes the answers to those same entries in the same order, and
 * applyPulled merges changes made elsewhere. They meet in the object tables, in sync_outbox with
 * the waiting changes, and in sync_synced with the hash last agreed for an object; a row whose
 * hash differs from that one holds an edit still to be sent. A batch is applied in one write
 * transaction, so rows, hashes and outbox change together.
 */
#include "store/sync_store.hpp"

#include "store/object_rows.hpp"
#include "store/object_storage.hpp"

#include <algorithm>

namespace pf::store {

namespace {

constexpr const char* SYNCED = "sync_synced";
constexpr const char* MOVED_ID = "sync_moved";
constexpr std::size_t MOVED_KEPT = 500;

std::string keyOf(const std::string& kind, const std::string& id) {
  return kind + ":" + id;
}

std::optional<std::int64_t> wholeNumber(const Json& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end() || !it->is_number()) return std::nullopt;
  // A float passes only with a whole value: 3.0 gives 3, 3.5 gives nullopt.
  if (it->is_number_float()) {
    double d = it->get<double>();
    if (d != static_cast<double>(static_cast<std::int64_t>(d))) return std::nullopt;
    return static_cast<std::int64_t>(d);
  }
  return it->get<std::int64_t>();
}

std::string textMember(const Json& o, const char* key) {
  auto it = o.find(key);
  return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool flag(const Json& o, const char* key) {
  auto it = o.find(key);
  return it != o.end() && it->is_boolean() && it->get<bool>();
}

// The stored copy of a record as the service now has it.
Json storedCopy(Json record, const std::string& id, std::int64_t rev, bool conflict) {
  Json copy = ObjectStorage::publicForm(record);
  copy["id"] = id;
  copy.erase("sync_conflict");
  if (conflict) copy["sync_conflict"] = true;
  copy["__syncRev"] = rev;
  // The hash is taken after the id is set, because the id is part of the hashed content.
  copy["__localHash"] = ObjectStorage::localHash(copy);
  return copy;
}

void markSynced(Database& db, const std::string& kind, const Json& copy) {
  Json base{{"id", keyOf(kind, idText(copy["id"]))},
            {"hash", copy.value("__localHash", std::string())},
            {"rev", syncRevOf(copy)}};
  putDoc(db, SYNCED, base["id"].get<std::string>(), base.dump());
}

std::optional<std::string> syncedHash(Database& db, const std::string& kind, const std::string& id) {
  auto base = getDoc(db, SYNCED, keyOf(kind, id));
  if (!base) return std::nullopt;
  return textMember(*base, "hash");
}

bool differsFromSynced(Database& db, const std::string& kind, const Json& stored) {
  auto hash = syncedHash(db, kind, idText(stored["id"]));
  // Without a sync_synced row there is no agreed version, so the object counts as different.
  return !hash || *hash != stored.value("__localHash", std::string());
}

std::set<std::string> pendingKeys(Database& db) {
  std::set<std::string> out;
  auto s = db.prepare("SELECT id FROM sync_outbox");
  while (s.step())
    out.insert(s.text(0));
  return out;
}

void rememberMoved(Database& db, const std::string& key) {
  auto doc = getDoc(db, "meta", MOVED_ID).value_or(Json{{"id", MOVED_ID}, {"ids", Json::array()}});
  Json& ids = doc["ids"];
  if (!ids.is_array()) ids = Json::array();
  ids.push_back(key);
  // New keys are appended, so the front holds the oldest, and those go first once there are more
  // than 500.
  while (ids.size() > MOVED_KEPT)
    ids.erase(ids.begin());
  putDoc(db, "meta", MOVED_ID, doc.dump());
}

bool sameEntry(const Json& a, const Json& b) {
  std::string ca = textMember(a, "change_id"), cb = textMember(b, "change_id");
  // A change_id on either side decides alone, so an entry with one never equals an entry without.
  // Time and payload are compared only when both lack it.
  if (!ca.empty() || !cb.empty()) return ca == cb;
  return wholeNumber(a, "created_at") == wholeNumber(b, "created_at") &&
         a.value("payload", Json()).dump() == b.value("payload", Json()).dump();
}

} // namespace

SyncStore::SyncStore(Database& db, Clock clock) : db_(db), clock_(std::move(clock)) {}

std::vector<Json> SyncStore::outboxPage(std::size_t limit) {
  std::vector<Json> all;
  db_.read([&] {
    auto s = db_.prepare("SELECT id, doc FROM sync_outbox");
    while (s.step())
      all.push_back(parseDoc("sync_outbox", s.text(0), s.text(1)));
  });
  // Sorting comes before the cut, so a limit of 2 yields the two oldest entries. An entry without
  // created_at counts as 0.
  std::stable_sort(all.begin(), all.end(), [](const Json& a, const Json& b) {
    return wholeNumber(a, "created_at").value_or(0) < wholeNumber(b, "created_at").value_or(0);
  });
  if (all.size() > limit) all.resize(limit);
  return all;
}

PushApplied SyncStore::applyPushResults(const std::vector<Json>& sent, const Json& results) {
  PushApplied out;
  if (!results.is_array()) return out;
  db_.write([&] {
    // Answers are matched to entries by position. Entries past the end of a short answer list stay
    // queued and untouched.
    std::size_t n = std::min(sent.size(), results.size());
    for (std::size_t i = 0; i < n; ++i) {
      const Json& a = sent[i];
      const Json& o = results[i];
      ++out.results;
      auto rev = o.is_object() ? wholeNumber(o, "rev") : std::nullopt;
      if (!rev) {
        // Not an acknowledgement: the entry stays queued and the run fails.
        out.malformed = true;
        continue;
      }
      bool conflict = flag(o, "conflict");
      if (conflict) ++out.conflicts;
      const std::string kind = textMember(a, "kind");
      const std::string id = textMember(a, "record_id");
      const std::string entryId = textMember(a, "id");
      const std::string& table = tableOfKind(kind);
      auto current = getDoc(db_, "sync_outbox", entryId);
      // The outbox now holds a different change for this object than the one that was sent, so the
      // answer must not remove it.
      bool superseded = current && !sameEntry(*current, a);
      if (superseded) {
        // The newer change is rebased on the accepted version: if the sent one had base 4 and was
        // acknowledged as 5, this one now waits with base_rev 5. On a conflict it keeps its old
        // base.
        if (!conflict) {
          (*current)["base_rev"] = *rev;
          putDoc(db_, "sync_outbox", entryId, current->dump());
        }
      } else if (current) {
        deleteDoc(db_, "sync_outbox", entryId);
      }
      std::string storedId = textMember(o, "stored_id");
      const std::string newId = storedId.empty() ? id : storedId;
      if (flag(a, "deleted")) {
        if (!superseded) deleteDoc(db_, SYNCED, keyOf(kind, id));
        continue;
      }
      // remove queues no deletion for a row at revision 0, so a new record pushed and then deleted
      // before its answer arrives leaves neither row nor entry. If that answer gives revision 1, a
      // deletion with base_rev 1 is queued below.
      auto stored = getDoc(db_, table, id);
      if (!stored) {
        // Deleted here while its push was in flight: the service has it now, so its deletion is sent too,
        // or the next pull would bring it back.
        if (!superseded && !getDoc(db_, "sync_outbox", keyOf(kind, newId))) {
          Json e = outboxEntry(kind, newId, nullptr, *rev, true, clock_());
          putDoc(db_, "sync_outbox", keyOf(kind, newId), e.dump());
        }
        continue;
      }
      // The row already holds newer content, so only its revision is advanced and no hash is
      // marked as synced: that content is still unsent.
      if (superseded) {
        if (!conflict) {
          (*stored)["__syncRev"] = *rev;
          putDoc(db_, table, id, stored->dump());
        }
        continue;
      }
      Json copy = storedCopy(*stored, newId, *rev, conflict);
      // Under a new id the old row and its agreed hash go away, and the old key is remembered so
      // that mirrorList ignores snapshots that still carry it.
      if (newId != id) {
        deleteDoc(db_, table, id);
        deleteDoc(db_, SYNCED, keyOf(kind, id));
        rememberMoved(db_, keyOf(kind, id));
      }
      putDoc(db_, table, newId, copy.dump());
      markSynced(db_, kind, copy);
    }
  });
  return out;
}

PullApplied SyncStore::applyPulled(const Json& changes) {
  PullApplied out;
  std::int64_t& lowest = out.lowestSkipped;
  if (!changes.is_array()) return out;
  db_.write([&] {
    std::set<std::string> pending = pendingKeys(db_);
    auto skip = [&](const Json& c) {
      auto cur = wholeNumber(c, "cursor");
      // The lowest skipped cursor is reported so that the caller can fetch these changes again; a
      // missing, zero or negative cursor has no effect.
      if (cur && *cur > 0) lowest = std::min(lowest, *cur);
    };
    for (const auto& c : changes) {
      if (!c.is_object()) continue;
      const std::string kind = textMember(c, "kind");
      if (kind != "record" && kind != "template") continue;
      std::string id = c.contains("id") ? idText(c["id"]) : std::string();
      if (id.empty()) continue;
      const std::string key = keyOf(kind, id);
      if (pending.count(key)) {
        skip(c);
        continue;
      }
      const std::string& table = tableOfKind(kind);
      std::int64_t rev = wholeNumber(c, "rev").value_or(0);
      auto local = getDoc(db_, table, id);
      // An equal revision passes and is applied again; a missing rev counts as 0.
      if (local && rev < syncRevOf(*local)) continue; // older than what this copy already has
      if (local && differsFromSynced(db_, kind, *local)) {
        // A local edit that was never sent: it is queued now and the remote version waits for its answer,
        // so both survive (the service keeps the later one as a conflict copy).
        Json e =
            outboxEntry(kind, id, ObjectStorage::payloadForm(*local), syncRevOf(*local), false, clock_());
        putDoc(db_, "sync_outbox", key, e.dump());
        // A second change to the same object later in this batch must be skipped as well.
        pending.insert(key);
        skip(c);
        continue;
      }
      if (flag(c, "deleted")) {
        deleteDoc(db_, table, id);
        deleteDoc(db_, SYNCED, key);
        if (local) out.removed.push_back(key);
        continue;
      }
      auto payload = c.find("payload");
      if (payload == c.end() || !payload->is_object()) continue;
      // A pulled object is flagged as a conflict copy by its id alone, for example "7:conflict:2";
      // a flag inside the payload is dropped.
      Json copy = storedCopy(*payload, id, rev, id.find(":conflict:") != std::string::npos);
      putDoc(db_, table, id, copy.dump());
      markSynced(db_, kind, copy);
    }
  });
  return out;
}

CursorState SyncStore::cursor() {
  CursorState out;
  db_.read([&] {
    if (auto o = getDoc(db_, "meta", "sync_cursor")) {
      out.cursor = wholeNumber(*o, "value").value_or(0);
      out.account = textMember(*o, "account");
    }
  });
  return out;
}

void SyncStore::setCursor(std::int64_t cursor, const std::string& account) {
  Json o{{"id", "sync_cursor"}, {"value", cursor}, {"updated_at", clock_()}, {"account", account}};
  db_.write([&] { putDoc(db_, "meta", "sync_cursor", o.dump()); });
}

bool SyncStore::bindAccount(const std::string& account) {
  bool reset = false;
  db_.write([&] {
    auto o = getDoc(db_, "meta", "sync_cursor");
    std::string bound = o ? textMember(*o, "account") : std::string();
    // The return ends only the lambda, so an account that is already bound leaves everything as it
    // is.
    if (bound == account) return;
    // A first binding keeps queue, hashes and cursor. Only a change from one account to another
    // resets them, because they describe an exchange with the earlier account.
    if (!bound.empty()) {
      reset = true;
      db_.exec("DELETE FROM sync_outbox");
      db_.exec("DELETE FROM sync_synced");
      db_.exec("DELETE FROM meta WHERE id = 'sync_moved'");
      for (const char* kind : {"record", "template"}) {
        const std::string& table = tableOfKind(kind);
        // Rows are collected before any is written back, so the table does not change under its
        // own running SELECT.
        std::vector<Json> rows;
        auto s = db_.prepare("SELECT id, doc FROM " + table);
        while (s.step())
          rows.push_back(parseDoc(table, s.text(0), s.text(1)));
        for (auto& r : rows) {
          r["__syncRev"] = 0;
          putDoc(db_, table, idText(r["id"]), r.dump());
          // Marked as synced at revision 0, the existing rows are not picked up by queueUnsynced
          // for the new account; an edit that changes the hash makes them count as unsent again.
          markSynced(db_, kind, r);
        }
      }
    }
    std::int64_t cursor = reset || !o ? 0 : wholeNumber(*o, "value").value_or(0);
    Json next{{"id", "sync_cursor"}, {"value", cursor}, {"updated_at", clock_()}, {"account", account}};
    putDoc(db_, "meta", "sync_cursor", next.dump());
  });
  return reset;
}

int SyncStore::queueUnsynced() {
  int queued = 0;
  db_.write([&] {
    std::set<std::string> pending = pendingKeys(db_);
    for (const char* kind : {"record", "template"}) {
      const std::string& table = tableOfKind(kind);
      std::vector<Json> rows;
      auto s = db_.prepare("SELECT id, doc FROM " + table);
      while (s.step())
        rows.push_back(parseDoc(table, s.text(0), s.text(1)));
      for (const auto& r : rows) {
        std::string id = idText(r["id"]);
        // Waiting entries are left as they are, so their change_id survives; a row with the agreed
        // hash has nothing to send.
        if (pending.count(keyOf(kind, id)) || !differsFromSynced(db_, kind, r)) continue;
        Json e = outboxEntry(kind, id, ObjectStorage::payloadForm(r), syncRevOf(r), false, clock_());
        putDoc(db_, "sync_outbox", keyOf(kind, id), e.dump());
        ++queued;
      }
    }
  });
  return queued;
}

std::set<std::string> SyncStore::movedIds(const std::string& kind) {
  std::set<std::string> out;
  db_.read([&] {
    auto doc = getDoc(db_, "meta", MOVED_ID);
    if (!doc || !(*doc)["ids"].is_array()) return;
    // The prefix is cut off by length, so for records "record:7:conflict:2" yields "7:conflict:2",
    // while "template:7" is passed over.
    const std::string prefix = kind + ":";
    for (const auto& k : (*doc)["ids"])
      if (k.is_string() && k.get<std::string>().rfind(prefix, 0) == 0)
        out.insert(k.get<std::string>().substr(prefix.size()));
  });
  return out;
}

} // namespace pf::store
