#pragma once
// The computations of the component types: each family supplies, per key, its field list and its run.
// A type whose family is not built yet has no entry; the driver then reports that it cannot be
// calculated, and its field list is unknown.
#include "base/field.hpp"
#include "catalog/calc_input.hpp"
#include "catalog/result.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

struct ComponentEntry {
  // The field list for a mode ("" for a type without modes); may depend on the current values and unit.
  std::function<std::vector<Field>(const std::string& mode, const CalcInput& in)> fields;
  // The computation; reports invalid input as an error result and may throw for a failure (the driver
  // maps it). It never changes the values.
  std::function<Result(const std::string& mode, const CalcInput& in)> run;
  // Mode ids not offered at present (optional).
  std::function<std::vector<std::string>(const CalcInput& in)> hideModes;
};

// The entry of a component key, or nullptr when its family is not built.
const ComponentEntry* entryOf(std::string_view key);

// One function per family, defined in the family's catalog file; the table in entries.cpp names them.
ComponentEntry teeEntry(std::string_view key);

} // namespace pf
