/*
 * Builds the job a machine program is made from out of a layout, handing it the nesting overlap
 * check as a callback with its findings converted to the job's own type.
 */
#include "nesting/machine_overlap.hpp"

#include "nesting/overlap_report.hpp"

namespace pf::nest {

OverlapReport machineOverlapReport() {
  return [](const std::vector<geo::Path>& paths, bool allowSharedEdges) {
    OverlapOptions o;
    o.allowSharedEdges = allowSharedEdges;
    std::vector<OverlapFinding> out;
    for (const auto& f : overlapReport(paths, o))
      out.push_back(OverlapFinding{f.partA, f.partB, f.kind && *f.kind == "open"});
    return out;
  };
}

MachineJob layoutMachineJob(const NestingLayout& layout, const MachineConfig& fallback) {
  MachineJob job{layout.machine() ? *layout.machine() : fallback,
                 layout.commonEdge(),
                 {},
                 std::nullopt,
                 machineOverlapReport()};
  // Without an order in the layout, the job's default cut order stays.
  if (layout.cutOrder()) job.cutOrder.manual = *layout.cutOrder();
  job.sheet = SheetSize{layout.stock().width, layout.stock().height};
  return job;
}

} // namespace pf::nest
