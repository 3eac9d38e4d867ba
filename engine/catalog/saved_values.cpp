/*
 * Picks one component's values out of the shared id-to-value map and merges saved ones back in.
 * Taking them out goes by the field lists of the modes, with the id prefixes as fallback; putting
 * them back goes by prefix alone.
 */
#include "catalog/saved_values.hpp"

#include "catalog/component_registry.hpp"
#include "catalog/compute.hpp"
#include "catalog/pages.hpp"

#include <set>

namespace pf {

std::vector<std::string> valuePrefixes(std::string_view key) {
  if (const ComponentType* t = componentType(key)) return t->valuePrefixes;
  return {std::string(key) + "_"};
}

namespace {
bool hasPrefix(const std::string& id, const std::vector<std::string>& prefixes) {
  // Only a match at position 0 counts: "s1_L" has the prefix "s1_", "xs1_L" does not.
  for (const auto& p : prefixes)
    if (id.rfind(p, 0) == 0) return true;
  return false;
}
} // namespace

Values valsOf(std::string_view key, const CalcInput& in) {
  const Values& vals = in.vals;
  Values out;
  const std::string modeId = std::string(key) + "_mode";
  if (auto it = vals.find(modeId); it != vals.end()) out[modeId] = it->second;
  const PageInfo* page = pageOf(key);
  // A key without a page still gets one try, with the empty mode id.
  const std::vector<std::string> modes = page ? modeIds(*page) : std::vector<std::string>{""};
  bool known = false;
  std::set<std::string> ids;
  for (const auto& m : modes) {
    try {
      if (auto fields = fieldsOfMode(key, m, in)) {
        // One mode that yields a list is enough, even an empty one: from then on ids decide and
        // the prefixes are ignored.
        known = true;
        for (const auto& f : *fields)
          ids.insert(f.id);
      }
    } catch (const std::exception&) {
      // a list that cannot be built from the current values contributes nothing
    }
  }
  const auto prefixes = valuePrefixes(key);
  for (const auto& [id, v] : vals) {
    if (v.is_null()) continue;
    if (known ? ids.count(id) > 0 : hasPrefix(id, prefixes)) out[id] = v;
  }
  return out;
}

Values applySavedVals(std::string_view key, const Values& current, const Values& saved) {
  const auto prefixes = valuePrefixes(key);
  Values out;
  for (const auto& [id, v] : current)
    if (!hasPrefix(id, prefixes)) out[id] = v;
  for (const auto& [id, v] : saved)
    if (hasPrefix(id, prefixes)) out[id] = v;
  return out;
}

} // namespace pf
