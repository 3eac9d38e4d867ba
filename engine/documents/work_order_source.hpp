#pragma once
// Assembles a work order's input from a computed component: the result's key rows and cut list, the flat
// figure's callouts and drawings, and the component's current numeric inputs.
#include "base/field.hpp"
#include "catalog/calc_input.hpp"
#include "catalog/result.hpp"
#include "documents/work_order_input.hpp"

#include <string>
#include <vector>

namespace pf::documents {

struct WorkOrderRequest {
  std::string name;     // component name
  std::string modeName; // title of the current configuration, or empty
  std::string no, note;
  std::vector<Field> fields; // the component's current fields
  WorkOrderDate date;
  std::string makerWebsite = documents::makerWebsite();
  WorkOrderMake make{};
};

// The input of a computed result. A result with an error fails with its message (or "Can't calculate"),
// and so does a pending one.
WorkOrderInput workOrderInputOf(const Result& result, const CalcInput& input, const WorkOrderRequest& request,
                                std::vector<WorkOrderCallout> dims, DrawingSvg flat,
                                DrawingSvg aux = nullptr);

// The inputs printed in the box: every field but choices and free texts, as (label, current number with its
// unit, and in inches the fraction the page shows).
std::vector<std::pair<std::string, std::string>> workOrderParameters(const std::vector<Field>& fields,
                                                                     const CalcInput& input);

} // namespace pf::documents
