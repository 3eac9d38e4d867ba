/*
 * Keeps the application snapshot in the key-value store and merges the log and template lists of
 * several running copies. hydrate loads the state at start, write stores a snapshot, and
 * refreshCollections pulls in what other copies stored. All three end by calling remember, whose
 * record of the last seen lists lets reconcileList tell an item deleted elsewhere from one newly
 * added here. That record holds pointers into lastSnapshot_, so the two must change together.
 */
#include "app/app_store.hpp"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <set>

#include "store/uuid.hpp"

namespace pf::app {

namespace {

// Parsing runs with exceptions turned off, so malformed text comes back as a discarded value.
// Valid JSON that is not an object, such as [] or 3, is rejected as well.
std::optional<Json> parseSnapshot(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  Json j = Json::parse(*text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  return j;
}

// Absent text is not unreadable: a first start has nothing to back up.
bool unreadable(const std::optional<std::string>& text) {
  return text && !parseSnapshot(text);
}

// The reference leads into the snapshot or to a shared empty array, so the snapshot must outlive
// its use.
const Json& listOf(const Json& snapshot, const char* key) {
  static const Json EMPTY = Json::array();
  if (!snapshot.is_object()) return EMPTY;
  auto it = snapshot.find(key);
  return it != snapshot.end() && it->is_array() ? *it : EMPTY;
}

// The map points into the list, which must neither move nor change while the map is used. With
// duplicate ids the first item counts.
KnownItems knownOf(const Json& list) {
  KnownItems k;
  for (const auto& item : list)
    if (auto id = itemId(item); !id.empty()) k.emplace(id, &item);
  return k;
}

void giveIdsJson(Json& list, char prefix) {
  if (!list.is_array()) return;
  for (auto& item : list)
    if (item.is_object() && itemId(item).empty()) item["id"] = std::string(1, prefix) + store::randomUuid();
}

} // namespace

// A record without an id would be stored under a new id by every mirror: it gets a permanent one here.
bool giveIds(std::vector<Json>& list, char prefix) {
  bool given = false;
  for (auto& item : list)
    if (item.is_object() && itemId(item).empty()) {
      item["id"] = std::string(1, prefix) + store::randomUuid();
      given = true;
    }
  return given;
}

std::string itemId(const Json& item) {
  if (!item.is_object()) return {};
  auto it = item.find("id");
  if (it == item.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  // A numeric id becomes its JSON text, so 17 and "17" name the same item.
  if (it->is_number()) return it->dump();
  return {};
}

// For "r1700000000000" without a numeric `at`, the 13 digits after the letter give 1700000000000.
// An id such as "t12ab" has too few digits and gives 0, which sorts as oldest.
double itemAge(const Json& item) {
  if (auto at = item.find("at"); at != item.end() && at->is_number()) return at->get<double>();
  std::string id = itemId(item);
  if (id.size() > 1 && (id[0] == 'r' || id[0] == 't')) {
    std::size_t n = 1;
    while (n < id.size() && std::isdigit(static_cast<unsigned char>(id[n])))
      ++n;
    if (n - 1 >= 10) return std::stod(id.substr(1, n - 1));
  }
  return 0;
}

// Example: this copy knew a and b and now holds a, b and c, while the store holds an edited a and
// a new d. The unchanged a takes the stored edit, b is dropped, c stays and d is added. An item
// without an id is left out, so ids must be given beforehand.
Json reconcileList(Json mine, const Json& saved, const KnownItems& known, std::size_t cap) {
  std::map<std::string, const Json*> live;
  for (const auto& item : saved)
    if (auto id = itemId(item); !id.empty()) live.emplace(id, &item);
  Json out = Json::array();
  std::set<std::string> ids;
  for (auto& item : mine) {
    std::string id = itemId(item);
    if (id.empty()) continue;
    auto k = known.find(id);
    auto s = live.find(id);
    if (k != known.end() && s == live.end()) continue; // deleted elsewhere
    // A known item that reaches this line is also in the store, because the check above skipped
    // the others; that makes s valid to dereference.
    if (k != known.end() && *k->second == item)
      out.push_back(*s->second);
    else
      out.push_back(std::move(item));
    ids.insert(id);
  }
  Json extra = Json::array();
  // Inserting into ids while testing lets only the first of several stored items with the same id
  // through.
  for (const auto& item : saved)
    if (auto id = itemId(item); !id.empty() && !ids.count(id) && ids.insert(id).second) extra.push_back(item);
  if (extra.empty()) return out;
  for (auto& e : extra)
    out.push_back(std::move(e));
  std::vector<Json> v(out.begin(), out.end());
  // Sorting and cutting happen only after stored items were added; otherwise this copy's own order
  // stands. Stability keeps items of equal age in place, this copy's before the added ones.
  std::stable_sort(v.begin(), v.end(), [](const Json& a, const Json& b) { return itemAge(a) > itemAge(b); });
  if (v.size() > cap) v.resize(cap);
  return Json(v);
}

AppStore::AppStore(store::KvStore& kv, store::ObjectStorage* objects, store::Clock clock)
    : kv_(kv), objects_(objects), clock_(std::move(clock)) {}

std::optional<Json> AppStore::read() {
  return parseSnapshot(kv_.get(SNAPSHOT_KEY));
}

std::optional<std::string> AppStore::preserveUnreadable() {
  // Read first: a readable snapshot (the usual case) needs no write, so a read-only file still starts.
  if (!unreadable(kv_.get(SNAPSHOT_KEY))) return std::nullopt;
  std::optional<std::string> key;
  kv_.database().write([&] {
    // The text is read again inside the write, since another copy may have replaced it after the
    // first check.
    auto text = kv_.get(SNAPSHOT_KEY);
    if (!unreadable(text)) return;
    key = std::string(SNAPSHOT_KEY) + "_unreadable_" + std::to_string(clock_());
    kv_.set(*key, *text);
    kv_.remove(SNAPSHOT_KEY);
  });
  return key;
}

std::vector<Notice> AppStore::hydrate(AppState& state) {
  std::vector<Notice> notices;
  // This comes before read() because it removes the unreadable text; read() then finds nothing and
  // the defaults stay.
  if (auto key = preserveUnreadable())
    notices.push_back(
        Notice::failure("The saved application data could not be read, so the defaults are in use; "
                        "its text was kept under the key " +
                        *key + "."));
  auto snap = read();
  if (!snap) return notices;
  auto more = hydrateState(state, *snap);
  notices.insert(notices.end(), more.begin(), more.end());
  // The empty text makes the next write parse the store instead of relying on lastSnapshot_.
  remember(std::move(*snap), {});
  return notices;
}

void AppStore::remember(Json snapshot, std::string text) {
  lastSnapshot_ = std::move(snapshot);
  lastText_ = std::move(text);
  // The known lists are built after the move, as they must point into lastSnapshot_ and not into
  // the parameter.
  knownLog_ = knownOf(listOf(lastSnapshot_, "log"));
  knownTpl_ = knownOf(listOf(lastSnapshot_, "tpl"));
}

Written AppStore::write(Json snapshot, bool replace) {
  Json next = std::move(snapshot);
  // Ids are given first because reconcileList drops items that have none.
  if (next.contains("log")) giveIdsJson(next["log"], 'r');
  if (next.contains("tpl")) giveIdsJson(next["tpl"], 't');
  std::string written;
  // Merging inside the update callback bases the result on the text that is being replaced, not on
  // an earlier read.
  kv_.update(SNAPSHOT_KEY, [&](const std::optional<std::string>& text) -> std::optional<std::string> {
    // While the store holds exactly what this copy wrote last, that snapshot is the previous one.
    bool mine = text && !lastText_.empty() && *text == lastText_;
    std::optional<Json> parsed;
    if (!mine && text) {
      parsed = parseSnapshot(text);
      // A stored text that cannot be read is kept aside in the same transaction before it is replaced.
      if (!parsed) kv_.set(std::string(SNAPSHOT_KEY) + "_unreadable_" + std::to_string(clock_()), *text);
    }
    if (!replace) {
      static const Json EMPTY = Json::object();
      const Json& prev = mine ? lastSnapshot_ : parsed ? *parsed : EMPTY;
      Json log = next.contains("log") ? std::move(next["log"]) : Json::array();
      Json tpl = next.contains("tpl") ? std::move(next["tpl"]) : Json::array();
      next["log"] = reconcileList(log.is_array() ? std::move(log) : Json::array(), listOf(prev, "log"),
                                  knownLog_, LOG_CAP);
      next["tpl"] = reconcileList(tpl.is_array() ? std::move(tpl) : Json::array(), listOf(prev, "tpl"),
                                  knownTpl_, TPL_CAP);
    }
    written = next.dump();
    return written;
  });
  // This runs only after the update has returned, so a refused write leaves the known lists as
  // they were.
  remember(std::move(next), std::move(written));
  Written w{lastSnapshot_, std::nullopt};
  if (objects_) {
    try {
      objects_->mirrorSnapshot(lastSnapshot_);
    } catch (const std::exception& e) {
      // A mirror failure never fails the save: the snapshot is the primary copy.
      w.mirrorFailure = e.what();
      std::cerr << "warning: the object database mirror failed: " << e.what() << "\n";
    }
  }
  return w;
}

bool AppStore::refreshCollections(AppState& state) {
  auto snap = read();
  Json stored = snap ? *snap : Json::object();
  // Both merges still need the old known lists, so remember must come after them.
  Json log = reconcileList(Json(state.log), listOf(stored, "log"), knownLog_, LOG_CAP);
  Json tpl = reconcileList(Json(state.tpl), listOf(stored, "tpl"), knownTpl_, TPL_CAP);
  bool changed = log != Json(state.log) || tpl != Json(state.tpl);
  state.log.assign(log.begin(), log.end());
  state.tpl.assign(tpl.begin(), tpl.end());
  remember(std::move(stored), {});
  return changed;
}

} // namespace pf::app
