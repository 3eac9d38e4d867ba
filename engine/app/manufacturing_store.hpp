#pragma once
// The two kinds of manufacturing documents — the workgroups and the nesting drafts (one per job source) — as
// validated JSON texts in the local object database, and the selected workgroup in the key-value store.
#include "app/nesting_session.hpp"
#include "base/json.hpp"
#include "store/object_storage.hpp"

#include <optional>
#include <string>

namespace pf::app {

inline constexpr const char* SELECTED_GROUP_KEY = "pf_nest_group_selected";

// The check the object database runs on every stored text when it loads and before it writes: the
// workgroups document, or a draft ("draft" or "draft:" + its tag, whose tag must match).
void validateManufacturingRaw(const std::string& kind, const std::string& text);

class ManufacturingStore : public DraftRepository {
public:
  // Throws when there is no object database ("Nesting storage is not available").
  explicit ManufacturingStore(store::ObjectStorage* storage);

  // The list of workgroups; the empty list when none is stored. A corrupt document raises its message.
  Json readWorkgroups();
  void writeWorkgroups(const Json& groups);

  std::optional<Json> readDraft(const std::string& tag) override;
  // The draft of the state, made, checked and committed before this returns.
  void writeDraft(const SessionState& state, const std::string& tag, std::int64_t at, Settled done) override;
  void writeDraftJson(const Json& draft, Settled done);
  // Reads the stored documents again (another connection wrote them).
  void reload();

  std::string readSelectedGroup();
  void writeSelectedGroup(const std::string& id);

private:
  // The stored documents loaded and checked; a failed check is tried again here (the other running copy may
  // have mended it) and otherwise refuses with "Nesting storage check failed: " and its reason.
  void ensureLoaded();
  store::ObjectStorage& storage_;
};

} // namespace pf::app
