/*
 * Cleans point lists and answers small geometry questions for flat patterns, such as area,
 * bounding box, triangulated points, notches and a flat-to-space map. The cleaning functions share
 * one distance test, and both cutPolyline versions remove repeats before they look at the closing
 * point. Nothing is kept between calls.
 */
#include "kernel/geometry_helpers.hpp"

#include <algorithm>
#include <cmath>

namespace pf {

double polyArea(const std::vector<P2>& pts) {
  double a = 0;
  const size_t n = pts.size();
  for (size_t i = 0; i < n; ++i) {
    const P2& p = pts[i];
    const P2& q = pts[(i + 1) % n];
    a += p.x * q.y - q.x * p.y;
  }
  return a / 2;
}

BBox bboxOf(const std::vector<P2>& pts) {
  BBox b;
  if (pts.empty()) return b;
  // The extremes in locals: the compiler keeps them in registers through the loop.
  double x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0;
  for (const P2& p : pts) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  b.x0 = x0;
  b.x1 = x1;
  b.y0 = y0;
  b.y1 = y1;
  b.w = x1 - x0;
  b.h = y1 - y0;
  return b;
}

namespace {
bool near(P2 a, P2 b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy <= KERNEL_EPS * KERNEL_EPS;
}
} // namespace

size_t dedupeInPlace(std::vector<P2>& pts) {
  // Nothing moves up to the first repeat.
  size_t i = 1;
  while (i < pts.size() && !near(pts[i], pts[i - 1]))
    ++i;
  if (i >= pts.size()) return pts.size();
  // From here pts[kept - 1] is the last point retained. Comparing with it, not with the direct
  // predecessor, stops a run of tiny steps from vanishing: at x = 0, 0.6e-9 and 1.2e-9 the middle
  // point goes and the third stays. Entries beyond the returned count are leftovers that the
  // caller must cut off.
  size_t kept = i;
  for (++i; i < pts.size(); ++i)
    if (!near(pts[i], pts[kept - 1])) pts[kept++] = pts[i];
  return kept;
}

std::vector<P2> dedupe(const std::vector<P2>& pts) {
  std::vector<P2> out;
  out.reserve(pts.size());
  for (const P2& p : pts)
    if (out.empty() || !near(p, out.back())) out.push_back(p);
  return out;
}

std::vector<P2> cutPolyline(const std::vector<P2>& pts, bool closed) {
  std::vector<P2> out = dedupe(pts);
  // The size check protects a list reduced to one point, which would match itself and leave
  // nothing.
  if (closed && out.size() > 1 && near(out.back(), out.front())) out.pop_back();
  return out;
}

std::vector<P2> cutPolyline(std::vector<P2>&& pts, bool closed) {
  pts.resize(dedupeInPlace(pts));
  if (closed && pts.size() > 1 && near(pts.back(), pts.front())) pts.pop_back();
  return std::move(pts);
}

P2 placeTri(P2 p1, P2 p2, double l1, double l2, std::optional<P2> prev) {
  const double dx = p2.x - p1.x, dy = p2.y - p1.y;
  double d = std::hypot(dx, dy);
  // With coincident base points dx and dy are 0, so dividing by 1 makes the result p1.
  if (d == 0) d = 1;
  // The foot of the new point lies a along the base from p1, and h is its height. A base of 4 with
  // l1 = 3 and l2 = 5 gives a = (9 - 25 + 16) / 8 = 0 and h = 3. Lengths that cannot close a
  // triangle are clamped to h = 0, which puts the point on the base line.
  const double a = (l1 * l1 - l2 * l2 + d * d) / (2 * d);
  const double h = std::sqrt(std::max(0.0, l1 * l1 - a * a));
  double s = 1;
  if (prev) {
    const double side = (dx * (prev->y - p1.y) - dy * (prev->x - p1.x)) / d;
    if (std::fabs(side) > KERNEL_EPS) s = side > 0 ? -1 : 1;
  }
  return {p1.x + (dx * a - dy * h * s) / d, p1.y + (dy * a + dx * h * s) / d};
}

std::array<P2, 3> vMark(P2 a, P2 b, double s, P2 nIn, double depth, double angleDeg) {
  const P2 t = v2::unit(v2::sub(b, a));
  const P2 x = v2::add(a, v2::mul(t, s));
  // Half the notch opening: 90 degrees at depth 5 gives 5 to each side of x.
  const double w = depth * std::tan(angleDeg * RAD / 2);
  return {v2::sub(x, v2::mul(t, w)), v2::add(x, v2::mul(nIn, depth)), v2::add(x, v2::mul(t, w))};
}

std::function<P3(P2)> affMap(P2 a, P2 b, P2 c, P3 A, P3 B, P3 C) {
  const P2 e1 = v2::sub(b, a), e2 = v2::sub(c, a);
  const double det = v2::cross(e1, e2);
  if (std::fabs(det) < 1e-12) return [A](P2) { return A; };
  // Here u and v are the shares of p along a->b and a->c, so b gives (1, 0) and c gives (0, 1).
  // The captures are copies, so the map can outlive the arguments.
  return [=](P2 p) {
    const P2 q = v2::sub(p, a);
    const double u = v2::cross(q, e2) / det;
    const double v = v2::cross(e1, q) / det;
    return P3{A.x + u * (B.x - A.x) + v * (C.x - A.x), A.y + u * (B.y - A.y) + v * (C.y - A.y),
              A.z + u * (B.z - A.z) + v * (C.z - A.z)};
  };
}

} // namespace pf
