#pragma once
// Typed values given on the command line as --set ID=TEXT, checked against the fitting's current fields.
#include "base/values.hpp"
#include "catalog/calc_input.hpp"
#include "catalog/pages.hpp"

#include <string>
#include <vector>

namespace pf::cli {

// Stores each ID=TEXT into vals; false (with a usage message on stderr) for a malformed entry or an id that
// is not one of the fitting's current fields.
bool applySets(const PageInfo& page, const CalcInput& in, const std::vector<std::string>& sets, Values& vals);

} // namespace pf::cli
