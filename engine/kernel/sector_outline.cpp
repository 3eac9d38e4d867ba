#include "kernel/sector_outline.hpp"

#include <algorithm>

namespace pf {

BBox cleanClosedOutline(std::vector<P2>& pts) {
  const size_t n = pts.size();
  if (n == 0) return {};
  // A kept point joins the box once the next one is kept, so that a last point dropped as a repeat of the
  // first never counts; the extremes are taken in the points' order, as bboxOf takes them. The extremes and
  // the last point kept stay in locals, which the compiler keeps in registers.
  P2* p = pts.data();
  P2 last = p[0];
  double x0 = last.x, x1 = x0, y0 = last.y, y1 = y0;
  size_t kept = 1;
  for (size_t i = 1; i < n; ++i) {
    const P2 q = p[i];
    if (samePoint(q, last)) continue;
    x0 = std::min(x0, last.x);
    x1 = std::max(x1, last.x);
    y0 = std::min(y0, last.y);
    y1 = std::max(y1, last.y);
    p[kept++] = q;
    last = q;
  }
  if (kept > 1 && samePoint(last, p[0])) {
    --kept;
  } else {
    x0 = std::min(x0, last.x);
    x1 = std::max(x1, last.x);
    y0 = std::min(y0, last.y);
    y1 = std::max(y1, last.y);
  }
  pts.resize(kept);
  return {x0, y0, x1, y1, x1 - x0, y1 - y0};
}

} // namespace pf
