#include "nesting/no_fit_polygon.hpp"

#include <algorithm>
#include <mutex>

namespace pf::nest {
namespace {

// Obstacle edges summed with the moving shape in one Clipper call.
constexpr std::size_t SUM_EDGES = 4;

} // namespace

NoFit noFitPolygon(const Polygons& allObstacle, const Polygons& moving) {
  // A hole too small for the moving shape's box can hold no position: the obstacle counts as solid there,
  // which keeps its vertices out of the sums.
  const GridBox mb = boxOf(moving);
  Polygons obstacle;
  for (const auto& ring : allObstacle) {
    if (!ClipperLib::Orientation(ring)) {
      const GridBox hb = boxOf(ring);
      if (hb.width() <= mb.width() || hb.height() <= mb.height()) continue;
    }
    obstacle.push_back(ring);
  }
  ClipperLib::Clipper c;
  for (const auto& ring : moving) {
    Polygon pattern;
    pattern.reserve(ring.size());
    for (const auto& p : ring)
      pattern.emplace_back(-p.X, -p.Y);
    // The sum of a whole ring unions one quadrilateral per pair of edges in one sweep, whose crossings
    // grow with the square of that count; a few obstacle edges at a time, then their union, cost a third.
    for (const auto& o : obstacle) {
      const std::size_t n = o.size();
      for (std::size_t from = 0; from < n; from += SUM_EDGES) {
        Polygon chain;
        for (std::size_t k = from; k <= std::min(from + SUM_EDGES, n); ++k)
          chain.push_back(o[k % n]);
        Polygons sum;
        ClipperLib::MinkowskiSum(pattern, chain, sum, false);
        c.AddPaths(sum, ClipperLib::ptSubject, true);
      }
      // The obstacle itself, moved by the pattern's first point, fills what the boundary sums enclose.
      Polygon moved = o;
      for (auto& p : moved) {
        p.X += pattern.front().X;
        p.Y += pattern.front().Y;
      }
      c.AddPath(moved, ClipperLib::ptClip, true);
    }
    // The boundary sums leave a hole where the moving shape would swallow the whole obstacle; the shape
    // placed over any one obstacle point fills it.
    if (!obstacle.empty() && !obstacle.front().empty()) {
      const GridPoint b0 = obstacle.front().front();
      Polygon over = pattern;
      for (auto& p : over) {
        p.X += b0.X;
        p.Y += b0.Y;
      }
      c.AddPath(over, ClipperLib::ptSubject, true);
    }
  }
  Polygons sum;
  c.Execute(ClipperLib::ctUnion, sum, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  // Shrunk by one grid unit, so that a slot exactly as wide as the moving shape stays a region with an
  // area instead of vanishing as a line; the placement then steps back onto the exact touching position.
  ClipperLib::ClipperOffset off(2);
  off.AddPaths(sum, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
  NoFit n;
  off.Execute(n.polys, -1.0);
  n.box = boxOf(n.polys);
  for (const auto& ring : n.polys)
    n.winding.push_back(ClipperLib::Orientation(ring) ? 1 : -1);
  return n;
}

bool strictlyInside(const NoFit& nf, GridPoint p) {
  if (nf.box.empty || p.X <= nf.box.minX || p.X >= nf.box.maxX || p.Y <= nf.box.minY || p.Y >= nf.box.maxY)
    return false;
  int winding = 0;
  for (std::size_t i = 0; i < nf.polys.size(); ++i) {
    const int side = ClipperLib::PointInPolygon(p, nf.polys[i]);
    if (side < 0) return false;
    if (side > 0) winding += nf.winding[i];
  }
  return winding > 0;
}

std::shared_ptr<const NoFit> NoFitCache::find(std::uint64_t key) const {
  std::shared_lock lock(mutex_);
  const auto it = map_.find(key);
  return it == map_.end() ? nullptr : it->second;
}

std::shared_ptr<const NoFit> NoFitCache::insert(std::uint64_t key, std::shared_ptr<const NoFit> value) {
  std::unique_lock lock(mutex_);
  const auto [it, fresh] = map_.emplace(key, std::move(value));
  return it->second;
}

} // namespace pf::nest
