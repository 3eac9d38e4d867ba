/*
 * Reads and writes JSON documents as rows of id and doc, and builds the entries of the sync
 * outbox. Table names are joined into the SQL text because SQLite cannot bind them, so they must
 * come from a fixed list; ids and documents are bound. Nothing here opens a transaction: a caller
 * whose steps must hold together wraps them in Database::write.
 */
#include "store/object_rows.hpp"

namespace pf::store {

const std::string& tableOfKind(const std::string& kind) {
  static const std::string RECORDS = "records", TEMPLATES = "templates";
  if (kind == "record") return RECORDS;
  if (kind == "template") return TEMPLATES;
  throw StoreError("Unknown object kind \"" + kind + "\": only record and template can be stored.");
}

Json parseDoc(const std::string& table, const std::string& id, const std::string& text) {
  // Parsing with exceptions off turns bad text into a discarded value, so it ends in the same
  // StoreError as valid JSON that is no object.
  Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object())
    throw StoreError("The stored object " + id + " in the store " + table +
                     " of the local database is corrupt and was not read.");
  return doc;
}

std::optional<Json> getDoc(Database& db, const std::string& table, const std::string& id) {
  auto s = db.prepare("SELECT doc FROM " + table + " WHERE id = ?1");
  s.bind(1, id);
  if (!s.step()) return std::nullopt;
  return parseDoc(table, id, s.text(0));
}

void putDoc(Database& db, const std::string& table, const std::string& id, const std::string& text) {
  auto s = db.prepare("INSERT INTO " + table +
                      " (id, doc) VALUES (?1, ?2) "
                      "ON CONFLICT(id) DO UPDATE SET doc = excluded.doc");
  s.bind(1, id).bind(2, text);
  s.step();
}

void deleteDoc(Database& db, const std::string& table, const std::string& id) {
  auto s = db.prepare("DELETE FROM " + table + " WHERE id = ?1");
  s.bind(1, id);
  s.step();
}

std::string idText(const Json& id) {
  if (id.is_string()) return id.get<std::string>();
  // The number 7 and the text "7" both give "7" and so name the same row.
  if (id.is_number() || id.is_boolean()) return id.dump();
  return {};
}

std::int64_t syncRevOf(const Json& stored) {
  auto it = stored.find("__syncRev");
  if (it == stored.end() || !it->is_number()) return 0;
  return it->get<std::int64_t>();
}

bool conflictOf(const Json& o) {
  auto it = o.find("sync_conflict");
  return it != o.end() && it->is_boolean() && it->get<bool>();
}

} // namespace pf::store

#include "store/uuid.hpp"

namespace pf::store {

Json outboxEntry(const std::string& kind, const std::string& id, Json payload, std::int64_t baseRev,
                 bool deleted, std::int64_t createdAt) {
  // The id, such as "record:7", is the row key, so a newer entry for an object replaces the
  // waiting one; the fresh change_id tells the two apart.
  return Json{{"id", kind + ":" + id}, {"change_id", randomUuid()},     {"record_id", id},
              {"kind", kind},          {"payload", std::move(payload)}, {"base_rev", baseRev},
              {"deleted", deleted},    {"created_at", createdAt},       {"attempts", 0}};
}

} // namespace pf::store
