#pragma once
// The work order of one component, end to end: compute it, capture its flat figure (and its auxiliary view)
// as millimetre sheets, lay the pages out and write the PDF.
#include "catalog/calc_input.hpp"
#include "documents/work_order_input.hpp"

#include <string>
#include <string_view>

namespace pf::documents {

struct ComponentWorkOrderOptions {
  std::string no, note;
  WorkOrderDate date;
  std::string makerWebsite = documents::makerWebsite();
  WorkOrderMake make{};
};

struct ComponentWorkOrder {
  std::string pdf;   // the file's bytes
  std::string title; // "<name> cut work order <no>"
  size_t pages = 0;
};

// Fails with the component's error message (or "Can't calculate"), "Invalid flat pattern geometry for work
// order" when the flat figure cannot be composed, "Failed to rasterize drawing", or a PDF writer error.
ComponentWorkOrder componentWorkOrder(std::string_view key, const CalcInput& in,
                                      const ComponentWorkOrderOptions& options);

} // namespace pf::documents
