#pragma once
// Taking a sync run's collections into the page's lists: the most recent records and templates of the
// object database, with what was saved after the run read them kept, and never an id the sync moved to a
// conflict copy.
#include "app/app.hpp"

#include <string>
#include <vector>

namespace pf::app {

// False when the snapshot could not be written (the object database still holds everything).
// removed: "kind:id" of the records the run deleted (they stay deleted even though the state has them).
bool applyCollections(App& app, const std::vector<Json>& records, const std::vector<Json>& templates,
                      const std::vector<std::string>& removed);

} // namespace pf::app
