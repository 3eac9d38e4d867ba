/*
 * Turns a closed path into an integer grid polygon in two passes, one that counts samples and one
 * that rounds them to the grid. Counting first means an over-complex contour is refused before
 * points are computed or stored. The finished loop must have area and pass the pairwise edge check
 * before its direction is settled, so callers receive simple counterclockwise polygons. Geometry
 * tests after rounding use exact integer arithmetic, so touching and collinear cases are decided
 * without a tolerance.
 */
#include "geometry/contour_polygon.hpp"

#include "base/error.hpp"
#include "geometry/primitives.hpp"

#include <algorithm>
#include <cmath>

namespace pf::geo {

namespace {

// Cross products of grid coordinates reach about 4e22, beyond 64 bits.
__extension__ typedef __int128 Wide;

int orientation(GridPoint a, GridPoint b, GridPoint c) {
  // The sign tells on which side of a→b the point c lies: for (0,0), (10,0), (5,3) it is 10*3 -
  // 0*5 = 30, so 1, a left turn.
  const Wide v = Wide(b.x - a.x) * Wide(c.y - a.y) - Wide(b.y - a.y) * Wide(c.x - a.x);
  return v > 0 ? 1 : v < 0 ? -1 : 0;
}

const char* const SELF_INTERSECTING = "Cutting requires closed contours without self-intersections";

struct Edge {
  GridPoint a, b;
  std::size_t index;
  std::int64_t minX() const { return std::min(a.x, b.x); }
  std::int64_t maxX() const { return std::max(a.x, b.x); }
  std::int64_t minY() const { return std::min(a.y, b.y); }
  std::int64_t maxY() const { return std::max(a.y, b.y); }
};

// Neighbouring edges share a point; they fail only when they run back over each other.
bool retraces(const Edge& e, const Edge& f) {
  // Both ends of f must lie on e's line. After (0,0)-(10,0), going back to (4,0) overlaps by 6 in
  // x and fails, while going on to (15,0) overlaps by 0 and passes. Both axes are tested because a
  // vertical edge has no x extent.
  if (orientation(e.a, e.b, f.a) != 0 || orientation(e.a, e.b, f.b) != 0) return false;
  const auto overlap = [](std::int64_t a0, std::int64_t a1, std::int64_t b0, std::int64_t b1) {
    return std::min(a1, b1) - std::max(a0, b0) > 0;
  };
  return overlap(e.minX(), e.maxX(), f.minX(), f.maxX()) || overlap(e.minY(), e.maxY(), f.minY(), f.maxY());
}

bool cross(const Edge& e, const Edge& f) {
  // Zero counts as crossing, so touching edges fail. Collinear edges give zero throughout even
  // when far apart, so the caller must first establish that the boxes meet.
  return orientation(e.a, e.b, f.a) * orientation(e.a, e.b, f.b) <= 0 &&
         orientation(f.a, f.b, e.a) * orientation(f.a, f.b, e.b) <= 0;
}

void checkSimple(const GridPolygon& poly) {
  const std::size_t n = poly.size();
  std::vector<Edge> edges;
  edges.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    edges.push_back({poly[i], poly[(i + 1) % n], i});
  // Sorting by left end lets the inner loop stop at the first edge starting beyond e's right end;
  // `index` preserves the place in the loop.
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.minX() < b.minX(); });
  for (std::size_t i = 0; i < n; ++i) {
    const Edge& e = edges[i];
    for (std::size_t j = i + 1; j < n && edges[j].minX() <= e.maxX(); ++j) {
      const Edge& f = edges[j];
      if (f.maxY() < e.minY() || f.minY() > e.maxY()) continue;
      const std::size_t d = e.index > f.index ? e.index - f.index : f.index - e.index;
      // The second case is the wrap-around: with n = 5, edges 0 and 4 are neighbours too.
      if (d == 1 || d == n - 1) {
        if (retraces(e, f)) throw UserError(SELF_INTERSECTING);
      } else if (cross(e, f)) {
        throw UserError(SELF_INTERSECTING);
      }
    }
  }
}

} // namespace

double doubleArea(const GridPolygon& poly) {
  Wide sum = 0;
  const std::size_t n = poly.size();
  for (std::size_t i = 0; i < n; ++i) {
    const GridPoint a = poly[i], b = poly[(i + 1) % n];
    sum += Wide(a.x) * Wide(b.y) - Wide(b.x) * Wide(a.y);
  }
  return static_cast<double>(sum);
}

GridPolygon contourPolygon(const Path& path, double tolerance) {
  std::size_t total = 0;
  std::vector<std::size_t> counts;
  counts.reserve(path.segments.size());
  for (const auto& s : path.segments) {
    double count = 1;
    if (s.isArc()) {
      const ArcInfo a = arcInfo(s);
      // A chord over angle s strays radius * (1 - cos(s / 2)), solved here for s. Radius 10 with
      // tolerance 0.002 gives about 0.04 rad, so a full circle takes 158 samples. The clamp keeps
      // acos defined when the tolerance exceeds the diameter.
      const double step = 2 * std::acos(std::max(-1.0, 1 - tolerance / a.radius));
      count = std::max(1.0, std::ceil(a.sweep / step));
    }
    if (!std::isfinite(count) || count > static_cast<double>(CONTOUR_POINT_LIMIT) ||
        total + static_cast<std::size_t>(count) > CONTOUR_POINT_LIMIT)
      throw UserError("Contour is too complex or kerf is too small");
    counts.push_back(static_cast<std::size_t>(count));
    total += counts.back();
  }
  GridPolygon poly;
  poly.reserve(total);
  for (std::size_t k = 0; k < path.segments.size(); ++k) {
    const Segment& s = path.segments[k];
    for (std::size_t i = 0; i < counts[k]; ++i) {
      // A segment's end is not sampled: the next segment's start supplies it, and the first point
      // closes the loop.
      const Point p = i == 0 ? s.start : along(s, static_cast<double>(i) / static_cast<double>(counts[k]));
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > COORD_LIMIT ||
          std::fabs(p.y) > COORD_LIMIT)
        throw UserError("Contour coordinates are out of valid range");
      const GridPoint g{std::llround(p.x * GRID_SCALE), std::llround(p.y * GRID_SCALE)};
      // Samples that round to the same grid point would make zero-length edges, which have no
      // orientation.
      if (poly.empty() || !(poly.back() == g)) poly.push_back(g);
    }
  }
  if (poly.size() > 1 && poly.back() == poly.front()) poly.pop_back();
  if (poly.size() < 3 || doubleArea(poly) == 0) throw UserError(SELF_INTERSECTING);
  checkSimple(poly);
  if (doubleArea(poly) < 0) std::reverse(poly.begin(), poly.end());
  return poly;
}

} // namespace pf::geo
