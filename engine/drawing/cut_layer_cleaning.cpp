/*
 * Filters the open cut lines of a drawing against its closed cut contours. clean gathers the
 * contours and their joint box, derives a tolerance from the box's diagonal and hands each open
 * cut line to keepOpenCut, which samples it and counts the samples on, inside and outside the
 * outline. Without a contour there is nothing to compare with, and the input comes back unchanged.
 */
#include "drawing/cut_layer_cleaning.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pf::drawing::adapter {
namespace {

constexpr int SAMPLES = 25;

bool finite(P2 p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

bool isContour(const DrawPrim& g) {
  return g.layer == LayerKey::Cut && g.closed && g.points.size() >= 3;
}

double distToSegment(P2 p, P2 a, P2 b) {
  const P2 d = v2::sub(b, a);
  const double l2 = v2::dot(d, d);
  // t is the foot of the perpendicular as a fraction of a->b, clamped so that points beyond an end
  // measure to that end. A segment of no length uses t = 0, its point a.
  double t = l2 > 0 ? v2::dot(v2::sub(p, a), d) / l2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return v2::len(v2::sub(p, v2::add(a, v2::mul(d, t))));
}

// The edges of a closed contour: (p[i], p[i+1 mod n]).
template <class F> void forEachEdge(const DrawPrim& contour, F&& f) {
  const auto& p = contour.points;
  for (std::size_t i = 0; i < p.size(); ++i)
    f(p[i], p[(i + 1) % p.size()]);
}

bool onBoundary(P2 q, const std::vector<const DrawPrim*>& contours, double tol) {
  for (const auto* c : contours) {
    bool hit = false;
    forEachEdge(*c, [&](P2 a, P2 b) { hit = hit || distToSegment(q, a, b) <= tol; });
    if (hit) return true;
  }
  return false;
}

// Even-odd over all contours together, so a point in a hole counts as outside the piece.
bool inside(P2 q, const std::vector<const DrawPrim*>& contours) {
  bool in = false;
  for (const auto* c : contours) {
    forEachEdge(*c, [&](P2 a, P2 b) {
      // Counting one end as above and the other as not above makes a corner at exactly q.y count
      // once where the outline passes through. Level edges fail the test, so the division below
      // never has a zero height.
      if ((a.y > q.y) != (b.y > q.y)) {
        const double x = a.x + (q.y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (x > q.x) in = !in;
      }
    });
  }
  return in;
}

// Signed distance of c from the line a->b (the side test, scaled by the segment's length).
double side(P2 a, P2 b, P2 c) {
  const P2 d = v2::sub(b, a);
  const double l = v2::len(d);
  return l > 0 ? v2::cross(d, v2::sub(c, a)) / l : v2::len(v2::sub(c, a));
}

// Whether two segments cross or touch within the tolerance.
bool segmentsMeet(P2 a, P2 b, P2 c, P2 d, double tol) {
  // Touching and overlapping are settled by distance first; the side tests below then need both
  // pairs of ends clearly on opposite sides.
  if (distToSegment(a, c, d) <= tol || distToSegment(b, c, d) <= tol || distToSegment(c, a, b) <= tol ||
      distToSegment(d, a, b) <= tol)
    return true;
  const double d1 = side(a, b, c), d2 = side(a, b, d);
  const double d3 = side(c, d, a), d4 = side(c, d, b);
  return ((d1 > tol && d2 < -tol) || (d1 < -tol && d2 > tol)) &&
         ((d3 > tol && d4 < -tol) || (d3 < -tol && d4 > tol));
}

// SAMPLES points evenly spaced by arc length along the open polyline, both ends included.
std::vector<P2> samples(const std::vector<P2>& pts) {
  // Needs at least two points, which clean ensures. With 25 samples there are 24 steps: a line of
  // length 48 is sampled every 2 units.
  std::vector<double> at(pts.size(), 0);
  for (std::size_t i = 1; i < pts.size(); ++i)
    at[i] = at[i - 1] + v2::len(v2::sub(pts[i], pts[i - 1]));
  const double total = at.back();
  std::vector<P2> out;
  std::size_t seg = 1;
  for (int k = 0; k < SAMPLES; ++k) {
    const double s = total * k / (SAMPLES - 1);
    while (seg + 1 < pts.size() && at[seg] < s)
      ++seg;
    const double span = at[seg] - at[seg - 1];
    const double t = span > 0 ? std::clamp((s - at[seg - 1]) / span, 0.0, 1.0) : 0;
    out.push_back(v2::add(pts[seg - 1], v2::mul(v2::sub(pts[seg], pts[seg - 1]), t)));
  }
  return out;
}

bool keepOpenCut(const std::vector<P2>& pts, const std::vector<const DrawPrim*>& contours, double tol) {
  int on = 0, in = 0, out = 0;
  for (P2 q : samples(pts)) {
    if (onBoundary(q, contours, tol)) {
      ++on;
    } else if (inside(q, contours)) {
      ++in;
    } else {
      ++out;
    }
  }
  if (on == SAMPLES) return false; // a duplicate of the outline
  // No sample fell inside, but the line may still clip a corner between two samples, so its
  // segments are tested against the outline's edges before it is dropped.
  if (out > 0 && in == 0) {
    for (std::size_t i = 1; i < pts.size(); ++i) {
      for (const auto* c : contours) {
        bool meets = false;
        forEachEdge(*c, [&](P2 a, P2 b) { meets = meets || segmentsMeet(pts[i - 1], pts[i], a, b, tol); });
        if (meets) return true;
      }
    }
    return false; // wholly outside the piece: a construction line
  }
  // At least one sample is inside here, since neither all were on the outline nor all the others
  // outside.
  return true;
}

} // namespace

std::vector<DrawPrim> clean(const std::vector<DrawPrim>& geo) {
  std::vector<const DrawPrim*> contours;
  double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
  for (const auto& g : geo) {
    if (!isContour(g)) continue;
    contours.push_back(&g);
    for (P2 q : g.points) {
      if (!finite(q)) continue;
      x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
    }
  }
  if (contours.empty()) return geo;
  const double diag = x1 >= x0 ? std::hypot(x1 - x0, y1 - y0) : 0;
  // The tolerance follows the drawing's size: a box of 300 by 400 has a diagonal of 500 and gives
  // 5e-5.
  const double tol = diag > 0 ? 1e-7 * diag : 1e-9;

  std::vector<DrawPrim> out;
  out.reserve(geo.size());
  for (const auto& g : geo) {
    if (g.layer != LayerKey::Cut || g.closed || g.circ) {
      out.push_back(g);
      continue;
    }
    std::vector<P2> pts;
    std::copy_if(g.points.begin(), g.points.end(), std::back_inserter(pts), finite);
    // Fewer than two finite points make no line, so the primitive is left out.
    if (pts.size() < 2) continue;
    if (keepOpenCut(pts, contours, tol)) out.push_back(g);
  }
  return out;
}

} // namespace pf::drawing::adapter
