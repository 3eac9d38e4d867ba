#pragma once
// The local object database: the record-by-record mirror of the snapshot's project records and templates
// (with the sync revision each copy is based on), the sync outbox, the sync switch and the two nesting
// documents. Every operation is one transaction of the shared database.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/json.hpp"
#include "store/clock.hpp"
#include "store/database.hpp"

namespace pf::store {

// What a removal took away, so that an undo can put the very same object back (with its revision) and take
// the deletion entry it queued out of the outbox again.
struct Removal {
  std::string kind;
  std::string id;
  std::optional<Json> stored;       // the object as it was stored (private members included)
  std::optional<Json> pendingEntry; // the outbox entry that was pending for it, if any
  bool queuedDeletion = false;
};

struct ManufacturingCommit {
  std::string kind;
  std::int64_t updatedAt = 0;
};

class ObjectStorage {
public:
  // Checks a nesting document's text before it is loaded or stored; throws UserError with its message.
  using RawValidator = std::function<void(const std::string& kind, const std::string& text)>;

  explicit ObjectStorage(Database& db, Clock clock = nowMs);

  void setRawValidator(RawValidator validator) { validator_ = std::move(validator); }

  // Mirrors a snapshot's `log` and `tpl` into the stores `records` and `templates` and its settings into
  // `settings`; queues outbox entries for changed items while sync is on. Not a record: nothing happens.
  void mirrorSnapshot(const Json& snapshot);

  // kind is "record" or "template".
  Removal remove(const std::string& kind, const std::string& id);
  // Puts back exactly what remove() took away: the stored object and its pending outbox entry, and drops
  // the deletion entry the removal queued.
  void restore(const Removal& removal);

  bool syncEnabled();
  bool setSyncEnabled(bool flag);

  // Loads and validates the stored nesting documents (the second half of `ready`). Throws the first
  // failure, which also becomes the failure of every later commit. Kinds: "workgroups", "draft" (the one
  // draft of earlier versions), and "draft:current-project" / "draft:external-import" (a draft per source).
  void loadManufacturing();
  bool manufacturingReady() const { return loaded_; }
  std::optional<std::string> manufacturingRaw(const std::string& kind) const;
  // value: a JSON text string, or null to delete the document.
  ManufacturingCommit commitManufacturingRaw(const std::string& kind, const Json& value);

  std::vector<Json> getRecords();
  std::vector<Json> getTemplates();
  std::vector<Json> getOutbox();

  // Generic access for the sync client: one stored object of a store, or none.
  std::optional<Json> getObject(const std::string& store, const std::string& id);
  void putObject(const std::string& store, const Json& object);

  // The record without members beginning with "__" (never leave the database).
  static Json publicForm(const Json& stored);
  // The public form without `sync_conflict` (what is sent to the service).
  static Json payloadForm(const Json& stored);
  // The content text a change is judged by: the payload form as JSON text, members in their order.
  static std::string localHash(const Json& record);

  Database& database() { return db_; }

private:
  void mirrorList(const Json& list, const std::string& table, const std::string& kind, bool queue);
  std::vector<Json> all(const std::string& table);

  // What the last mirror knew of each stored object, checked against the stored text on every mirror (so a
  // change by another copy is always seen): an item equal to the one mirrored last, over an unchanged stored
  // text, needs no new hash, no write and no outbox entry.
  struct Mirrored {
    std::string docText;
    Json item; // the list item as given to the last mirror (null when the row was only read)
    std::string hash;
    std::int64_t rev = 0;
    bool conflict = false;
  };
  std::map<std::string, std::map<std::string, Mirrored>> mirrored_;
  static std::optional<std::string> idGivenBefore(const std::map<std::string, Mirrored>& stored,
                                                  const Json& item);

  Database& db_;
  Clock clock_;
  RawValidator validator_;
  bool loaded_ = false;
  std::optional<std::string> loadFailure_;
  std::map<std::string, std::optional<std::string>> documents_; // by kind
};

// The check applied to nesting documents until the nesting layer installs its own: the text must be
// well-formed JSON ("Workgroups data is corrupted" / "Nesting project data is corrupted").
void validateRawJsonOnly(const std::string& kind, const std::string& text);

} // namespace pf::store
