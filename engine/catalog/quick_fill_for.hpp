#pragma once
// The pipe-and-insulation quick fill applied to a field of the open component.
#include "base/quick_fill.hpp"
#include "catalog/calc_input.hpp"

#include <string>

namespace pf {

// The circle's value field h2_v receives the total OD itself while its method h2_by is "By diameter";
// every other target the jacketing circumference.
QuickFill quickFillFor(const std::string& fieldId, double pipeOdIn, double insulationIn, const CalcInput& in);

} // namespace pf
