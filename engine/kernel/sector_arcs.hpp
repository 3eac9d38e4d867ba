#pragma once
// The true arcs of a sector piece's cut outline: the runs of points on the circles about the apex that a
// piece of constant radii follows along its large and small end, and the box those arcs really reach.
#include "kernel/draw_prim.hpp"
#include "kernel/geometry_helpers.hpp"
#include "kernel/p2.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace pf {

// Which of the circles of radius hi (1) and lo (2) about the apex (the drawing's origin) a point lies on, or
// 0; the directions are carried from column to column to within 1e-12 radians.
struct CircleTest {
  double hi2, hiTol, lo2, loTol;
  CircleTest(double hi, double lo)
      : hi2(hi * hi), hiTol(2e-9 * hi * std::max(1.0, hi)), lo2(lo * lo),
        loTol(lo > KERNEL_EPS ? 2e-9 * lo * std::max(1.0, lo) : -1) {}
  char of(P2 p) const {
    const double r2 = p.x * p.x + p.y * p.y;
    return std::fabs(r2 - hi2) <= hiTol ? 1 : std::fabs(r2 - lo2) <= loTol ? 2 : 0;
  }
};

// Where a closed outline of at least three points, its points' circles given, is turned to start so that
// no run wraps past its last point: where the large-end run starts, when the first and last point lie on
// one circle; else 0.
size_t largeEndRunStart(const char* circle, size_t n);

// The runs of an outline (turned as above) on the circles of radius hi and lo, as arc spans; circle holds
// the circle of each of its points.
std::vector<ArcSpan> arcRuns(const std::vector<P2>& pts, const char* circle, double hi, double lo);

// A piece of constant radii's cleaned outline: its arcs, and the box of its points widened by the arcs' true
// extent.
struct ConstantOutline {
  std::vector<ArcSpan> arcs;
  BBox box;
};

// Cleans the closed outline of a piece of constant radii hi and lo and finds its arcs: drops the points
// that repeat their predecessor and a last point that repeats the first (as cutPolyline does), finding the
// box of the points kept on the way, turns the outline as above so that every arc is one run of indices,
// and returns the runs as arc spans with the box. Room for twice its points spares the turn a copy.
ConstantOutline cleanConstantOutline(std::vector<P2>& pts, double hi, double lo);

// The box widened to take in the point (x, y); its width and height are left to the caller.
inline void widen(BBox& b, double x, double y) {
  b.x0 = std::min(b.x0, x);
  b.x1 = std::max(b.x1, x);
  b.y0 = std::min(b.y0, y);
  b.y1 = std::max(b.y1, y);
}

// A box widened by each arc span's true extent: where an arc passes a quarter direction between its points,
// the circle reaches beyond them.
BBox withArcExtents(BBox b, const std::vector<ArcSpan>& arcs);

} // namespace pf
