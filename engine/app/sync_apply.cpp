/*
 * Merges what a sync run read with the lists the app state holds now, then saves. applyCollections
 * first has gone collect the ids that must not come back, and merged filters the local entries by
 * that set.
 */
#include "app/sync_apply.hpp"

#include "app/app_store.hpp"
#include "store/sync_store.hpp"

#include <algorithm>
#include <set>

namespace pf::app {

namespace {

std::vector<Json> merged(const std::vector<Json>& synced, const std::vector<Json>& current,
                         const std::set<std::string>& moved, std::size_t cap) {
  // Synced entries go in first, so on a shared id they win over the local copy.
  std::vector<Json> out(synced.begin(), synced.end());
  std::set<std::string> ids;
  for (const auto& r : out)
    ids.insert(itemId(r));
  for (const auto& item : current) {
    std::string id = itemId(item);
    if (id.empty() || ids.count(id) || moved.count(id)) continue;
    out.push_back(item);
    ids.insert(id);
  }
  // Largest itemAge first, so the cut below drops the other end; on ties synced entries stay
  // ahead.
  std::stable_sort(out.begin(), out.end(),
                   [](const Json& a, const Json& b) { return itemAge(a) > itemAge(b); });
  if (out.size() > cap) out.resize(cap);
  return out;
}

std::set<std::string> gone(store::SyncStore& sync, const std::string& kind,
                           const std::vector<std::string>& removed) {
  std::set<std::string> out = sync.movedIds(kind);
  const std::string prefix = kind + ":";
  // For kind "record", the key "record:17" yields "17", while "template:17" is passed over.
  for (const auto& key : removed)
    if (key.rfind(prefix, 0) == 0) out.insert(key.substr(prefix.size()));
  return out;
}

} // namespace

bool applyCollections(App& app, const std::vector<Json>& records, const std::vector<Json>& templates,
                      const std::vector<std::string>& removed) {
  if (!app.database()) return false;
  store::SyncStore sync(*app.database());
  AppState& s = app.state();
  s.log = merged(records, s.log, gone(sync, "record", removed), LOG_CAP);
  s.tpl = merged(templates, s.tpl, gone(sync, "template", removed), TPL_CAP);
  return app.save(true);
}

} // namespace pf::app
