#pragma once
// Row access shared by the object database and its sync state: one JSON document per id in a table whose
// name is one of the fixed stores (never text from outside).
#include "base/json.hpp"
#include "store/database.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace pf::store {

// "records" for "record", "templates" for "template"; anything else is refused.
const std::string& tableOfKind(const std::string& kind);
Json parseDoc(const std::string& table, const std::string& id, const std::string& text);
std::optional<Json> getDoc(Database& db, const std::string& table, const std::string& id);
void putDoc(Database& db, const std::string& table, const std::string& id, const std::string& text);
void deleteDoc(Database& db, const std::string& table, const std::string& id);
// An id member as text ("" when it is neither text, number nor flag).
std::string idText(const Json& id);
std::int64_t syncRevOf(const Json& stored);
bool conflictOf(const Json& o);

} // namespace pf::store

namespace pf::store {

// An outbox entry of a record: a new change id, payload null for a deletion, attempts 0.
Json outboxEntry(const std::string& kind, const std::string& id, Json payload, std::int64_t baseRev,
                 bool deleted, std::int64_t createdAt);

} // namespace pf::store
