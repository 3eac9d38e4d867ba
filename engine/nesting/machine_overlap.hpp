#pragma once
// The nesting overlap report in the form machine jobs take it, so that a program or sheet DXF of a
// nested layout is refused when parts overlap, not only when they leave the sheet.
#include "machine/machine_paths.hpp"
#include "nesting/nesting_layout.hpp"

namespace pf::nest {

OverlapReport machineOverlapReport();

// The machine job of a layout: its configuration (or `fallback` when it has none), common-edge switch,
// manual cut order, sheet and overlap report.
MachineJob layoutMachineJob(const NestingLayout& layout, const MachineConfig& fallback);

} // namespace pf::nest
