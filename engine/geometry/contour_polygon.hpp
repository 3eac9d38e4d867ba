#pragma once
// Closed cutting paths as integer polygons on the 0.0001 mm grid, the form every polygon operation (kerf
// offsetting, overlap tests, nesting) works on. Arcs are sampled so that no chord strays more than the
// tolerance from the true arc.
#include "geometry/types.hpp"

#include <cstdint>
#include <vector>

namespace pf::geo {

// 1 grid unit = 1 / GRID_SCALE mm.
inline constexpr double GRID_SCALE = 10000;
// Default chord tolerance of arc sampling, mm.
inline constexpr double CONTOUR_TOLERANCE = 0.002;
// Most points one contour polygon may have.
inline constexpr std::size_t CONTOUR_POINT_LIMIT = 20000;

struct GridPoint {
  std::int64_t x = 0;
  std::int64_t y = 0;
  friend bool operator==(const GridPoint&, const GridPoint&) = default;
};

using GridPolygon = std::vector<GridPoint>;

// The polygon of a closed path, oriented counterclockwise (non-negative area). Refuses too many samples
// ("Contour is too complex or kerf is too small"), out-of-range points ("Contour coordinates are out of
// valid range") and a degenerate or self-intersecting loop, touching included ("Cutting requires closed
// contours without self-intersections").
GridPolygon contourPolygon(const Path& path, double tolerance = CONTOUR_TOLERANCE);

// Twice the signed area, in grid units squared (positive counterclockwise).
double doubleArea(const GridPolygon& poly);

} // namespace pf::geo
