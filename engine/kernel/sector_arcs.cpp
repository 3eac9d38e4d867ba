#include "kernel/sector_arcs.hpp"

#include <algorithm>
#include <cmath>

namespace pf {
namespace {

double angleAt(P2 p) {
  return std::atan2(p.y, p.x);
}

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

} // namespace

std::vector<ArcSpan> constantRadiusArcs(std::vector<P2>& pts, double hi, double lo) {
  const size_t n = pts.size();
  if (n < 3) return {};
  const CircleTest test(hi, lo);
  std::vector<char> circle(n);
  for (size_t i = 0; i < n; ++i)
    circle[i] = test.of(pts[i]);
  if (circle[0] != 0 && circle[0] == circle[n - 1]) {
    size_t start = 0;
    for (size_t i = 0; i < n; ++i)
      if (circle[i] == 1 && circle[(i + n - 1) % n] != 1) {
        start = i;
        break;
      }
    std::rotate(pts.begin(), pts.begin() + static_cast<std::ptrdiff_t>(start), pts.end());
    std::rotate(circle.begin(), circle.begin() + static_cast<std::ptrdiff_t>(start), circle.end());
  }
  std::vector<ArcSpan> arcs;
  for (size_t i = 0; i < n;) {
    const int c = circle[i];
    size_t j = i;
    while (c != 0 && j + 1 < n && circle[j + 1] == c)
      ++j;
    if (j > i) {
      // Every edge of a run turns the same way about the apex, short of a full turn.
      const double a0 = angleAt(pts[i]);
      double sweep = angleAt(pts[j]) - a0;
      const bool ccw = v2::cross(pts[i], pts[i + 1]) > 0;
      if (ccw && sweep <= 0) sweep += 2 * PI;
      if (!ccw && sweep >= 0) sweep -= 2 * PI;
      arcs.push_back({{0, 0}, c == 1 ? hi : lo, a0, a0 + sweep, static_cast<int>(i), static_cast<int>(j)});
    }
    i = j + 1;
  }
  return arcs;
}

BBox boxWithArcs(const std::vector<P2>& pts, const std::vector<ArcSpan>& arcs) {
  BBox b = bboxOf(pts);
  for (const auto& a : arcs) {
    const double lo = std::min(a.a0, a.a1), hi = std::max(a.a0, a.a1);
    for (double q = std::ceil(lo / (PI / 2)) * (PI / 2); q <= hi; q += PI / 2) {
      const double x = a.r * std::cos(q), y = a.r * std::sin(q);
      b.x0 = std::min(b.x0, x);
      b.x1 = std::max(b.x1, x);
      b.y0 = std::min(b.y0, y);
      b.y1 = std::max(b.y1, y);
    }
  }
  b.w = b.x1 - b.x0;
  b.h = b.y1 - b.y0;
  return b;
}

} // namespace pf
