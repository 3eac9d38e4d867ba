#pragma once
// JSON everywhere in the engine keeps the insertion order of object members: stored documents (the snapshot,
// records, nesting files) are written with their fields in a fixed order, and hashes are taken over the text.
#include <nlohmann/json.hpp>

namespace pf {

using Json = nlohmann::ordered_json;

} // namespace pf
