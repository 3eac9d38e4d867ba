#pragma once
// Cleaning a sector piece's closed outline as it is built: the points that repeat their predecessor (a lap
// column meeting the arc, a collapsed small end) and a last point that repeats the first are dropped, and
// the box of what is kept is found in the same pass. The same points and box as cutPolyline and bboxOf
// give, in one pass instead of two.
#include "kernel/geometry_helpers.hpp"
#include "kernel/p2.hpp"

#include <vector>

namespace pf {

// Points closer than the kernel tolerance are one point.
inline bool samePoint(P2 a, P2 b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy <= KERNEL_EPS * KERNEL_EPS;
}

// Cleans the closed outline in place and returns the box of the points kept.
BBox cleanClosedOutline(std::vector<P2>& pts);

} // namespace pf
