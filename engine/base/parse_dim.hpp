#pragma once
// Reading a typed dimension: "12 3/8", "12-3/8", "12.375in", "12 3/8\"", "-2 1/2", "3/8", "1.5e2".
#include "base/json.hpp"

#include <string_view>

namespace pf {

// The number a typed text stands for, or NaN when it is not one (empty, "1,5", "3/0", "12abc").
double parseDim(std::string_view raw);
// A stored value: a finite JSON number is taken as is, a string is parsed, anything else is NaN.
double parseDim(const Json& raw);

} // namespace pf
