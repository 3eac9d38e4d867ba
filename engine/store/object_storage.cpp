/*
 * Keeps a row-per-object copy of the application snapshot and decides, by comparing content texts,
 * which objects must be queued for sync. mirrorSnapshot feeds both lists through mirrorList, which
 * writes the rows and outbox entries of one list in one transaction; remove and restore form an
 * undo pair over the same tables. The manufacturing documents live apart from this in the table
 * meta: loadManufacturing must succeed before they can be read or committed, and documents_ holds
 * their last known texts.
 */
#include "store/object_storage.hpp"

#include <map>
#include <set>

#include "store/object_rows.hpp"
#include "store/sync_store.hpp"
#include "store/uuid.hpp"

namespace pf::store {

namespace {

// Table names never come from outside: every one is checked against the fixed store list.
const std::string& checkedTable(const std::string& store) {
  static const std::string NAMES[] = {"settings", "records", "templates", "sync_outbox", "meta"};
  for (const auto& n : NAMES)
    if (n == store) return n;
  throw StoreError("Unknown object store \"" + store + "\".");
}

// A null result doubles as the test for an unknown kind. Every kind listed in MANUFACTURING_KINDS
// must have an id here, since loading turns the result straight into text.
const char* metaIdOf(const std::string& kind) {
  if (kind == "workgroups") return "manufacturing_workgroups_current";
  if (kind == "draft") return "manufacturing_draft_current";
  // One draft per job source, so that opening a job of one source never replaces another's draft.
  if (kind == "draft:current-project") return "manufacturing_draft_current_project";
  if (kind == "draft:external-import") return "manufacturing_draft_external_import";
  return nullptr;
}

const std::string MANUFACTURING_KINDS[] = {"workgroups", "draft", "draft:current-project",
                                           "draft:external-import"};

// Null, false, 0 and the empty string are false; the text "0", an empty array and an empty object
// count as true.
bool truthy(const Json& v) {
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) return v.get<double>() != 0;
  if (v.is_string()) return !v.get<std::string>().empty();
  return !v.is_null();
}

Json valueOr(const Json& snapshot, const char* key, Json fallback) {
  auto it = snapshot.find(key);
  if (it == snapshot.end() || it->is_null()) return fallback;
  return *it;
}

} // namespace

void validateRawJsonOnly(const std::string& kind, const std::string& text) {
  const char* name = kind == "workgroups" ? "Workgroups" : metaIdOf(kind) ? "Nesting project" : nullptr;
  if (!name) throw pf::UserError("Invalid manufacturing data type");
  if (!Json::accept(text)) throw pf::UserError(std::string(name) + " data is corrupted");
}

ObjectStorage::ObjectStorage(Database& db, Clock clock)
    : db_(db), clock_(std::move(clock)), validator_(validateRawJsonOnly) {}

Json ObjectStorage::publicForm(const Json& stored) {
  Json out = Json::object();
  // rfind with start 0 can match only at the beginning, so "__syncRev" is dropped while "a__b"
  // stays.
  for (auto it = stored.begin(); it != stored.end(); ++it)
    if (it.key().rfind("__", 0) != 0) out[it.key()] = it.value();
  return out;
}

Json ObjectStorage::payloadForm(const Json& stored) {
  Json out = publicForm(stored);
  out.erase("sync_conflict");
  return out;
}

std::string ObjectStorage::localHash(const Json& record) {
  // The whole text serves as the hash, with no digest taken, so contents compare equal only when
  // their texts do. The revision and the conflict flag do not count.
  return payloadForm(record).dump();
}

void ObjectStorage::mirrorSnapshot(const Json& snapshot) {
  if (!snapshot.is_object()) return;
  bool queue = syncEnabled();
  Json value = Json::object();
  value["unit"] = valueOr(snapshot, "unit", nullptr);
  value["big"] = valueOr(snapshot, "big", nullptr);
  value["theme"] = valueOr(snapshot, "theme", nullptr);
  value["vals"] = valueOr(snapshot, "vals", Json::object());
  value["manufacturingMode"] = valueOr(snapshot, "manufacturingMode", nullptr);
  value["modeChosen"] = truthy(valueOr(snapshot, "modeChosen", false));
  value["projectName"] = valueOr(snapshot, "projectName", "");
  value["material"] = valueOr(snapshot, "material", "");
  value["machine"] = valueOr(snapshot, "machine", nullptr);
  value["machineTemplates"] = valueOr(snapshot, "machineTemplates", Json::array());
  value["done"] = valueOr(snapshot, "done", Json::object());
  value["wo"] = valueOr(snapshot, "wo", nullptr);
  value["rot"] = valueOr(snapshot, "rot", nullptr);
  Json settings = {{"id", "app"}, {"value", std::move(value)}, {"updated_at", clock_()}};
  db_.write([&] { putDoc(db_, "settings", "app", settings.dump()); });

  static const Json EMPTY = Json::array();
  auto log = snapshot.find("log");
  auto tpl = snapshot.find("tpl");
  // A missing list is mirrored as an empty one, which leaves the stored rows alone: mirroring adds
  // and updates but deletes nothing.
  mirrorList(log != snapshot.end() ? *log : EMPTY, "records", "record", queue);
  mirrorList(tpl != snapshot.end() ? *tpl : EMPTY, "templates", "template", queue);
}

// An item without an id is stored under a random one the first time; every later mirror finds that copy by
// its content, so saving the same item again neither adds a copy nor queues another upload.
std::optional<std::string> ObjectStorage::idGivenBefore(const std::map<std::string, Mirrored>& stored,
                                                        const Json& item) {
  Json content = publicForm(item);
  content.erase("id");
  content.erase("sync_conflict");
  // Rows added earlier in the same mirror are searched too, so two identical items without ids in
  // one list end up as a single row.
  for (const auto& [id, m] : stored) {
    Json doc = Json::parse(m.docText, nullptr, false);
    if (!doc.is_object()) continue;
    Json other = publicForm(doc);
    other.erase("id");
    other.erase("sync_conflict");
    if (other == content) return id;
  }
  return std::nullopt;
}

void ObjectStorage::mirrorList(const Json& list, const std::string& table, const std::string& kind,
                               bool queue) {
  if (!list.is_array()) return;
  db_.write([&] {
    auto& cache = mirrored_[table];
    std::map<std::string, Mirrored> stored;
    auto s = db_.prepare("SELECT id, doc FROM " + table);
    while (s.step()) {
      auto id = s.text(0);
      auto text = s.text(1);
      auto c = cache.find(id);
      // A row whose text is the one remembered keeps its cached entry without being parsed; a row
      // changed by another writer misses here and is read afresh.
      if (c != cache.end() && c->second.docText == text) {
        stored.emplace(id, std::move(c->second));
        continue;
      }
      Json doc = parseDoc(table, id, text);
      // With item null the quick comparison below cannot match, so an item over a freshly read row
      // is judged by its hash.
      stored.emplace(id, Mirrored{std::move(text), nullptr, doc.value("__localHash", std::string()),
                                  syncRevOf(doc), conflictOf(doc)});
    }
    const std::set<std::string> moved = SyncStore(db_, clock_).movedIds(kind);
    std::vector<std::pair<std::string, const std::string*>> copies;
    std::vector<Json> entries;
    for (const auto& item : list) {
      if (!item.is_object()) continue;
      std::string id = item.contains("id") ? idText(item["id"]) : std::string();
      if (id.empty()) id = idGivenBefore(stored, item).value_or(randomUuid());
      auto old = stored.find(id);
      if (old != stored.end() && old->second.item == item) continue; // mirrored as it is, nothing changed
      // A sync moved this id to a conflict copy; a snapshot saved before the lists were refreshed still
      // carries it and must not bring it back as a new record.
      if (old == stored.end() && moved.count(id)) continue;
      Json copy = publicForm(item);
      copy["id"] = id;
      // The revision comes from the stored row, not from the snapshot, whose "__" members
      // publicForm has dropped; a new item starts at 0.
      std::int64_t rev = old != stored.end() ? old->second.rev : 0;
      // Once set on either side the flag stays. It is erased and added again below so that it is
      // present only as true.
      bool conflict = conflictOf(item) || (old != stored.end() && old->second.conflict);
      copy.erase("sync_conflict");
      if (conflict) copy["sync_conflict"] = true;
      copy["__syncRev"] = rev;
      std::string hash = localHash(copy);
      // Only payload content counts: a row at revision 4 whose conflict flag alone differs is
      // rewritten, but its hash is equal and nothing is queued.
      bool changed = old == stored.end() || old->second.hash != hash;
      copy["__localHash"] = hash;
      if (queue && changed) {
        entries.push_back(outboxEntry(kind, id, payloadForm(copy), rev, false, clock_()));
      }
      std::string text = copy.dump();
      bool rewrite = old == stored.end() || old->second.docText != text;
      // The pointer kept in copies stays valid because inserting into a std::map moves no existing
      // element. If an id occurs twice in the list, both pointers lead to the same text, so the
      // later item wins.
      auto& m = stored[id];
      m = Mirrored{std::move(text), item, std::move(hash), rev, conflict};
      // A copy identical to the stored text is left alone: the mirror runs after every save.
      if (rewrite) copies.emplace_back(id, &m.docText);
    }
    for (const auto& [id, text] : copies)
      putDoc(db_, table, id, *text);
    for (const auto& e : entries)
      putDoc(db_, "sync_outbox", e["id"].get<std::string>(), e.dump());
    // Rows gone from the table drop out of the cache here. Should the commit then fail, the text
    // comparison at the next mirror rejects the stale entries.
    cache = std::move(stored);
  });
}

Removal ObjectStorage::remove(const std::string& kind, const std::string& id) {
  const auto& table = tableOfKind(kind);
  Removal r{kind, id, std::nullopt, std::nullopt, false};
  const std::string entryId = kind + ":" + id;
  db_.write([&] {
    // Both copies are taken before the deletes, as they are all that restore has to work with.
    r.stored = getDoc(db_, table, id);
    r.pendingEntry = getDoc(db_, "sync_outbox", entryId);
    deleteDoc(db_, table, id);
    deleteDoc(db_, "sync_outbox", entryId);
    std::int64_t rev = r.stored ? syncRevOf(*r.stored) : 0;
    // At revision 0 no acknowledged version is on record, so dropping the waiting entry is enough.
    // At revision 3 a deletion with base_rev 3 is queued, even with sync off, because
    // queueUnsynced looks at existing rows and could not find this one later.
    if (rev > 0) {
      Json e = outboxEntry(kind, id, nullptr, rev, true, clock_());
      putDoc(db_, "sync_outbox", entryId, e.dump());
      r.queuedDeletion = true;
    }
  });
  return r;
}

void ObjectStorage::restore(const Removal& removal) {
  const auto& table = tableOfKind(removal.kind);
  const std::string entryId = removal.kind + ":" + removal.id;
  db_.write([&] {
    if (removal.stored) putDoc(db_, table, removal.id, removal.stored->dump());
    // This must come before the pending entry is put back, since both use the same key.
    deleteDoc(db_, "sync_outbox", entryId);
    if (removal.pendingEntry) putDoc(db_, "sync_outbox", entryId, removal.pendingEntry->dump());
  });
}

bool ObjectStorage::syncEnabled() {
  std::optional<Json> o;
  db_.read([&] { o = getDoc(db_, "meta", "sync_enabled"); });
  if (!o) return false;
  auto it = o->find("value");
  // Anything but a stored boolean true, a missing row included, counts as off.
  return it != o->end() && it->is_boolean() && it->get<bool>();
}

bool ObjectStorage::setSyncEnabled(bool flag) {
  Json o{{"id", "sync_enabled"}, {"value", flag}, {"updated_at", clock_()}};
  db_.write([&] {
    putDoc(db_, "meta", "sync_enabled", o.dump());
    // What changed while sync was off is sent too, not only what changes from now on.
    if (flag) SyncStore(db_, clock_).queueUnsynced();
  });
  return flag;
}

void ObjectStorage::loadManufacturing() {
  try {
    // The texts gather in a local map and replace documents_ only when all kinds have passed, so a
    // failed reload keeps the earlier texts readable.
    std::map<std::string, std::optional<std::string>> loaded;
    db_.read([&] {
      for (const auto& kind : MANUFACTURING_KINDS) {
        auto o = getDoc(db_, "meta", metaIdOf(kind));
        if (!o) {
          // An absent document is still entered, so that manufacturingRaw can return nullopt for
          // it instead of refusing the kind.
          loaded[kind] = std::nullopt;
          continue;
        }
        auto raw = o->find("raw");
        if (raw == o->end() || !raw->is_string())
          throw pf::UserError("Invalid manufacturing data structure: " + kind);
        validator_(kind, raw->get<std::string>());
        loaded[kind] = raw->get<std::string>();
      }
    });
    documents_ = std::move(loaded);
    loadFailure_.reset();
    loaded_ = true;
  } catch (const std::exception& e) {
    // Commits are refused with this message until a later load succeeds, so a damaged document is
    // not overwritten.
    loadFailure_ = e.what();
    throw;
  }
}

std::optional<std::string> ObjectStorage::manufacturingRaw(const std::string& kind) const {
  if (!loaded_) throw pf::UserError("Manufacturing data has not finished loading");
  auto it = documents_.find(kind);
  if (!metaIdOf(kind) || it == documents_.end()) throw pf::UserError("Invalid manufacturing data type");
  return it->second;
}

ManufacturingCommit ObjectStorage::commitManufacturingRaw(const std::string& kind, const Json& value) {
  const char* metaId = metaIdOf(kind);
  if (!metaId || !(value.is_string() || value.is_null()))
    throw pf::UserError("Invalid manufacturing data write parameters");
  if (loadFailure_) throw pf::UserError(*loadFailure_);
  if (!loaded_) throw pf::UserError("Manufacturing data has not finished loading");
  std::optional<std::string> text;
  if (value.is_string()) {
    text = value.get<std::string>();
    validator_(kind, *text);
  }
  std::int64_t at = clock_();
  db_.write([&] {
    if (text) {
      Json o{{"id", metaId}, {"schemaVersion", 1}, {"raw", *text}, {"updatedAt", at}};
      putDoc(db_, "meta", metaId, o.dump());
    } else {
      deleteDoc(db_, "meta", metaId);
    }
  });
  // The row is read again and compared before documents_ changes; after a deletion both sides are
  // nullopt. A write by another copy between the two transactions can also show up as a mismatch.
  std::optional<std::string> back;
  db_.read([&] {
    auto o = getDoc(db_, "meta", metaId);
    if (o && o->contains("raw") && (*o)["raw"].is_string()) back = (*o)["raw"].get<std::string>();
  });
  if (back != text) throw pf::UserError("Manufacturing data read-back mismatch after save: " + kind);
  documents_[kind] = text;
  return {kind, at};
}

std::vector<Json> ObjectStorage::all(const std::string& table) {
  std::vector<Json> out;
  db_.read([&] {
    auto s = db_.prepare("SELECT id, doc FROM " + checkedTable(table) + " ORDER BY id");
    while (s.step())
      out.push_back(parseDoc(table, s.text(0), s.text(1)));
  });
  return out;
}

std::vector<Json> ObjectStorage::getRecords() {
  auto v = all("records");
  for (auto& r : v)
    r = publicForm(r);
  return v;
}

std::vector<Json> ObjectStorage::getTemplates() {
  auto v = all("templates");
  for (auto& r : v)
    r = publicForm(r);
  return v;
}

std::vector<Json> ObjectStorage::getOutbox() {
  return all("sync_outbox");
}

std::optional<Json> ObjectStorage::getObject(const std::string& store, const std::string& id) {
  std::optional<Json> o;
  const auto& table = checkedTable(store);
  db_.read([&] { o = getDoc(db_, table, id); });
  return o;
}

void ObjectStorage::putObject(const std::string& store, const Json& object) {
  const auto& table = checkedTable(store);
  if (!object.is_object() || !object.contains("id") || idText(object["id"]).empty())
    throw StoreError("An object without an id cannot be stored.");
  // The object is stored as given: __syncRev and __localHash are not recomputed, though later
  // change checks rely on them.
  db_.write([&] { putDoc(db_, table, idText(object["id"]), object.dump()); });
}

} // namespace pf::store
