#pragma once
// A closed cutting path as one integer polygon: arcs sampled so that no chord strays more than the tolerance,
// checked exactly for self-intersection, oriented counterclockwise.
#include "geometry/types.hpp"
#include "nesting/grid.hpp"

namespace pf::nest {

inline constexpr std::size_t CONTOUR_POINT_LIMIT = 20000;

// Throws pf::UserError "Contour is too complex or kerf is too small", "Contour coordinates are out of valid
// range" or "Cutting requires closed contours without self-intersections".
Polygon contourPolygon(const geo::Path& path, double tolerance = NEST_TOL);

// Whether two edges of the closed polygon cross, touch away from their shared corner, or retrace each other.
bool selfIntersects(const Polygon& poly);

} // namespace pf::nest
