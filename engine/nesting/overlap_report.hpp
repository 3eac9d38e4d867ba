#pragma once
// The strict check of a set of assembled cutting paths before they go to a machine: duplicate cut edges in
// one part, overlapping or duplicated contours within a part, overlapping parts, and open cut lines that run
// into another part.
#include "geometry/types.hpp"

#include <optional>
#include <string>
#include <vector>

namespace pf::nest {

struct Overlap {
  std::string partA, partB;
  double area = 0;                 // mm²; 0 for an open line
  std::optional<std::string> kind; // "open" for an open line
  double length = 0;               // mm of the open line inside the other part
};

struct OverlapOptions {
  bool allowSharedEdges = false; // with common-edge cutting, seams shared by two closed paths are cut once
};

// Within-part overlaps, then overlaps between parts, then open-line intrusions. Throws "Duplicate cut edges
// in the same group: " + part id, and the sampling errors.
std::vector<Overlap> overlapReport(const std::vector<geo::Path>& paths, const OverlapOptions& options = {});

} // namespace pf::nest
