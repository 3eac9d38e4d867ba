#pragma once
// The snapshot in the key-value store and the merge of two running copies' lists. Every copy keeps its own
// state and writes whole snapshots; reconciling on every write keeps both copies' additions and makes a
// deletion in one copy stick in the other.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.hpp"
#include "app/notice.hpp"
#include "base/json.hpp"
#include "store/clock.hpp"
#include "store/kv_store.hpp"
#include "store/object_storage.hpp"

namespace pf::app {

inline constexpr const char* SNAPSHOT_KEY = "pf10";

// What this copy last read or wrote of one list: id -> the item as it was then (owned by the caller).
using KnownItems = std::map<std::string, const Json*>;

// The item's id as text ("" when it has none).
std::string itemId(const Json& item);
// Age of an item for ordering: its `at`, else the creation time in its id ("r"/"t" + at least 10 digits).
double itemAge(const Json& item);

// Merges this copy's list with the stored one. An item this copy knows but the store no longer has was
// deleted elsewhere and is dropped; an item this copy has not changed since it last saw it takes the stored
// copy (an edit made elsewhere wins over a stale copy); stored items missing here are added; the result is
// ordered newest first and cut to cap.
Json reconcileList(Json mine, const Json& saved, const KnownItems& known, std::size_t cap);

// Gives every record (prefix 'r') or template ('t') without an id a permanent one; true when one was given.
bool giveIds(std::vector<Json>& list, char prefix);

struct Written {
  Json snapshot;                            // what was stored
  std::optional<std::string> mirrorFailure; // the object database mirror failed (the save did not)
};

class AppStore {
public:
  AppStore(store::KvStore& kv, store::ObjectStorage* objects, store::Clock clock = store::nowMs);

  // The stored snapshot record, or nothing (absent, not JSON, not a record).
  std::optional<Json> read();
  // Copies the stored snapshot into the state and remembers its lists as known. A stored text that cannot
  // be read is first kept under a backup key, and a notice says so; it is never overwritten silently.
  std::vector<Notice> hydrate(AppState& state);
  // Stores a snapshot (reconciled with the stored one unless replace) and mirrors it into the object
  // database. Throws store::StoreError when the key-value store refuses the write.
  Written write(Json snapshot, bool replace);
  // Merges another copy's changes of the lists into the state. Returns whether a list changed.
  bool refreshCollections(AppState& state);

  // Backs up an unreadable stored snapshot text; returns the backup key, or nothing when none was needed.
  std::optional<std::string> preserveUnreadable();

private:
  void remember(Json snapshot, std::string text);

  store::KvStore& kv_;
  store::ObjectStorage* objects_;
  store::Clock clock_;
  KnownItems knownLog_, knownTpl_;
  // The last snapshot this copy wrote, as text and as parsed: while the store still holds exactly that
  // text (no other copy wrote since), the next write needs no parse of it.
  std::string lastText_;
  Json lastSnapshot_;
};

} // namespace pf::app
