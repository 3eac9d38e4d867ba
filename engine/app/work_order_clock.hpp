#pragma once
// The moment a work order is dated with: the local wall clock of the machine that writes it.
#include "documents/work_order_input.hpp"

namespace pf::app {

// The local date and time now, to the minute.
documents::WorkOrderDate workOrderNow();

} // namespace pf::app
