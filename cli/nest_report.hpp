#pragma once
// What `plyforge nest` and `plyforge nest-check` print about a layout, as text and as JSON.
#include "base/json.hpp"
#include "nesting/nesting_layout.hpp"
#include "nesting/overlap_report.hpp"

#include <ostream>
#include <string>
#include <vector>

namespace pf::cli {

// "Nested 61 pcs, utilization 78.0%; could not fit 11 pcs; left in the unplaced tray below"
std::string nestNotice(const nest::NestResult& r);

Json utilizationJson(const nest::Utilization& u);
// Per sheet part: id, label, source, angle, mirrorX, mirrorY, dx, dy, bounds.
Json placementsJson(const nest::NestingLayout& l);
Json trayJson(const nest::NestingLayout& l);
Json overlapsJson(const std::vector<nest::Overlap>& overlaps);

// Sheet parts whose placed box leaves the sheet by more than 0.001 mm.
std::vector<std::string> outsideParts(const nest::NestingLayout& l);

void printPlacements(std::ostream& out, const nest::NestingLayout& l);
void printOverlaps(std::ostream& out, const std::vector<nest::Overlap>& overlaps);

} // namespace pf::cli
