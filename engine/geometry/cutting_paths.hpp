#pragma once
// Breaking a layout's entities into connected runs of segments, with common-edge removal: a stretch of cut
// outline that an earlier part (or the same part) already cuts is left out of the later one.
#include "geometry/layout.hpp"
#include "geometry/types.hpp"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace pf::geo {

// Nesting positions lie on a 0.0001 mm grid, so edges that nominally touch may differ by a few microns.
inline constexpr double COMMON_EDGE_TOLERANCE = 1e-4;
// Two path ends closer than this are the same point.
inline constexpr double POINT_TOLERANCE = 1e-6;

using Range = std::array<double, 2>; // [lo, hi] parameters on a segment

struct CuttingConfig {
  bool commonEdge = false;
  std::optional<double> commonEdgeTolerance; // default COMMON_EDGE_TOLERANCE
  std::vector<std::string> partOrder;        // part ids; parts not listed go last, in layout order
};

std::vector<Path> cuttingPaths(const Layout& layout, const CuttingConfig& config = {});

// The parameter ranges of `a` that lie on `b` (collinear lines or concentric arcs of equal radius).
std::vector<Range> overlappingRanges(const Segment& a, const Segment& b, double tol = POINT_TOLERANCE);
std::optional<Range> lineOverlap(const Segment& a, const Segment& b, double tol = POINT_TOLERANCE);

bool samePoint(Point a, Point b);

} // namespace pf::geo
