#pragma once
// The values a record or template keeps for one component, and putting them back.
#include "base/values.hpp"
#include "catalog/calc_input.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace pf {

// The id prefixes that belong to a component, as its type declares them ("<key>_" unless it says more).
std::vector<std::string> valuePrefixes(std::string_view key);

// The stored <key>_mode and every stored value whose id is in the field list of any of the type's modes
// (lists built from the current values). For a type whose fields are not known yet, every stored value
// with the type's prefixes, so that nothing typed is lost.
Values valsOf(std::string_view key, const CalcInput& in);

// The values with every current value of this component removed and the saved ones of this component
// (by prefix) put in their place; other components' values are untouched, missing ids fall back to
// their defaults.
Values applySavedVals(std::string_view key, const Values& current, const Values& saved);

} // namespace pf
