#pragma once
// The pipe-and-insulation quick fill applied to a field of the open component.
#include "base/quick_fill.hpp"
#include "catalog/calc_input.hpp"

#include <string>
#include <vector>

namespace pf {

// The value for a target field: the jacketing circumference, or the total OD itself where the field's type
// says so for the current values (a circle computed by its diameter).
QuickFill quickFillFor(const std::string& fieldId, double pipeOdIn, double insulationIn, const CalcInput& in);

} // namespace pf
