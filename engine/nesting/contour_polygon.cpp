/*
 * Samples a path into points on the integer grid and accepts it as a polygon if it encloses area
 * and nowhere meets itself. contourPolygon plans the points per segment first, so the limit is
 * tested before any point is computed, then rounds, drops repeats and checks. selfIntersects sorts
 * the edges by left end and tests pairs whose boxes meet with the exact sign from orientation.
 */
#include "nesting/contour_polygon.hpp"

#include "base/error.hpp"
#include "geometry/primitives.hpp"

#include <algorithm>
#include <cmath>

namespace pf::nest {
namespace {

const char* const NOT_SIMPLE = "Cutting requires closed contours without self-intersections";

__extension__ typedef __int128 Wide;

// The sign of the cross product (b - a) × (c - a), exact: the products exceed 64 bits on large sheets.
int orientation(GridPoint a, GridPoint b, GridPoint c) {
  const Wide v = static_cast<Wide>(b.X - a.X) * static_cast<Wide>(c.Y - a.Y) -
                 static_cast<Wide>(b.Y - a.Y) * static_cast<Wide>(c.X - a.X);
  return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

struct Edge {
  GridPoint a, b;
  std::int64_t minX, maxX, minY, maxY;
  std::size_t index;
};

// For neighbours, which share a corner and may run straight on: collinear edges count only with a
// common stretch. After (0,0)-(10,0), an edge back to (4,0) overlaps by 6 and is caught; one on to
// (15,0) overlaps by 0 and is not.
bool retraces(const Edge& e, const Edge& f) {
  if (orientation(e.a, e.b, f.a) != 0 || orientation(e.a, e.b, f.b) != 0) return false;
  const std::int64_t overlapX = std::min(e.maxX, f.maxX) - std::max(e.minX, f.minX);
  const std::int64_t overlapY = std::min(e.maxY, f.maxY) - std::max(e.minY, f.minY);
  return overlapX > 0 || overlapY > 0;
}

// Collinear edges give four zeros and count as touching even when apart, so the caller must first
// find that their boxes meet.
bool crossesOrTouches(const Edge& e, const Edge& f) {
  const int o1 = orientation(e.a, e.b, f.a), o2 = orientation(e.a, e.b, f.b);
  const int o3 = orientation(f.a, f.b, e.a), o4 = orientation(f.a, f.b, e.b);
  return o1 * o2 <= 0 && o3 * o4 <= 0;
}

} // namespace

bool selfIntersects(const Polygon& poly) {
  const std::size_t n = poly.size();
  std::vector<Edge> edges;
  edges.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const GridPoint a = poly[i], b = poly[(i + 1) % n];
    edges.push_back(
        Edge{a, b, std::min(a.X, b.X), std::max(a.X, b.X), std::min(a.Y, b.Y), std::max(a.Y, b.Y), i});
  }
  std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) { return l.minX < r.minX; });
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const Edge& e = edges[i];
    for (std::size_t j = i + 1; j < edges.size() && edges[j].minX <= e.maxX; ++j) {
      const Edge& f = edges[j];
      if (f.minY > e.maxY || e.minY > f.maxY) continue;
      const std::size_t d = e.index > f.index ? e.index - f.index : f.index - e.index;
      // The first and last edge share poly[0], hence n - 1.
      const bool neighbours = d == 1 || d == n - 1;
      if (neighbours ? retraces(e, f) : crossesOrTouches(e, f)) return true;
    }
  }
  return false;
}

Polygon contourPolygon(const geo::Path& path, double tolerance) {
  struct Sampling {
    const geo::Segment* segment;
    std::size_t count;
  };
  std::vector<Sampling> plan;
  std::size_t total = 0;
  for (const auto& s : path.segments) {
    double count = 1;
    if (s.isArc()) {
      const geo::ArcInfo a = geo::arcInfo(s);
      // A chord over angle s strays r(1 - cos(s/2)) from its arc; this is solved for s. Radius 10
      // and tolerance 0.002 give about 0.04 rad, so 79 chords for a half circle. The clamp keeps
      // acos defined when the tolerance exceeds the diameter.
      const double step = 2 * std::acos(std::max(-1.0, 1 - tolerance / a.radius));
      count = std::max(1.0, std::ceil(a.sweep / step));
    }
    // A zero tolerance makes the count infinite, which must be refused before the cast.
    if (!std::isfinite(count) || total + count > CONTOUR_POINT_LIMIT)
      throw UserError("Contour is too complex or kerf is too small");
    plan.push_back(Sampling{&s, static_cast<std::size_t>(count)});
    total += static_cast<std::size_t>(count);
  }
  Polygon poly;
  poly.reserve(total);
  for (const auto& [segment, count] : plan) {
    // A segment's end is left to the start of the next one, and the last end to the polygon's
    // closing edge.
    for (std::size_t i = 0; i < count; ++i) {
      geo::Point p;
      if (i == 0) {
        p = segment->start;
      } else {
        try {
          p = geo::along(*segment, static_cast<double>(i) / static_cast<double>(count));
        } catch (const UserError&) {
          throw UserError("Contour coordinates are out of valid range");
        }
      }
      if (!geo::validCoordinates(p.x, p.y)) throw UserError("Contour coordinates are out of valid range");
      const GridPoint g = toGrid(p);
      // A repeated point would make a zero-length edge, and the edges beside it, two apart by
      // index, would pass for touching.
      if (!poly.empty() && poly.back() == g) continue;
      poly.push_back(g);
    }
  }
  if (poly.size() > 1 && poly.back() == poly.front()) poly.pop_back();
  if (poly.size() < 3 || ClipperLib::Area(poly) == 0) throw UserError(NOT_SIMPLE);
  if (selfIntersects(poly)) throw UserError(NOT_SIMPLE);
  if (!ClipperLib::Orientation(poly)) std::reverse(poly.begin(), poly.end());
  return poly;
}

} // namespace pf::nest
