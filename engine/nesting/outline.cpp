/*
 * Converts cut geometry to grid polygons, then places, grows and intersects them with Clipper.
 * partOutline yields polygons in the part's own coordinates, transformPolys places them, and the
 * intersection tests need both sets in one common frame. Holes are told from outer contours by
 * even-odd fill, not by winding, so a change of fill rule in the intersections would turn holes
 * solid.
 */
#include "nesting/outline.hpp"

#include "geometry/primitives.hpp"
#include "geometry/sheet_geometry.hpp"
#include "nesting/contour_polygon.hpp"

#include <cmath>

namespace pf::nest {

Outline partOutline(const std::vector<geo::Entity>& entities) {
  Outline o;
  const geo::PartsLayout one({geo::PlacedPart{"part", entities, std::nullopt, std::nullopt}});
  for (const auto& path : geo::orderedPaths(one)) {
    if (path.layer != "CUT" || !path.closed) continue;
    o.polys.push_back(contourPolygon(path, NEST_TOL));
  }
  if (o.polys.empty()) {
    const geo::Bounds b = geo::bounds(entities);
    GridBox g{toGrid(b.minX), toGrid(b.minY), toGrid(b.maxX), toGrid(b.maxY), false};
    // A single horizontal or vertical line has a box without height or width; one extra grid unit
    // gives the polygon an area.
    if (g.maxX == g.minX) g.maxX += 1;
    if (g.maxY == g.minY) g.maxY += 1;
    o.polys.push_back(boxPolygon(g));
    o.approx = true;
  }
  // Holes add to this sum: a 100 x 100 plate with a 20 x 20 hole counts 10400, not 9600.
  for (const auto& p : o.polys)
    o.area += std::fabs(areaToMm2(ClipperLib::Area(p)));
  o.box = boxOf(o.polys);
  return o;
}

Polygons transformPolys(const Polygons& polys, const geo::Transform& t) {
  Polygons out;
  out.reserve(polys.size());
  for (const auto& poly : polys) {
    Polygon q;
    q.reserve(poly.size());
    // A single mirror flag reverses the winding of the result, so callers must not read holes from
    // it.
    for (const auto& p : poly)
      q.push_back(toGrid(geo::tx(toMm(p), t)));
    out.push_back(std::move(q));
  }
  return out;
}

Polygons offsetPolys(const Polygons& polys, double spacing) {
  return offsetPolys(polys, spacing, NEST_TOL);
}

Polygons offsetPolys(const Polygons& polys, double spacing, double arcTolerance) {
  if (!(spacing > 0)) return polys;
  Polygons loops;
  // Offset alone, a hole contour grows outward like an outer one, and the non-zero union then
  // absorbs it into the grown outer contour.
  for (const auto& poly : polys) {
    ClipperLib::ClipperOffset off(2, arcTolerance * NEST_SCALE);
    off.AddPath(poly, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    Polygons grown;
    off.Execute(grown, spacing * NEST_SCALE);
    for (auto& g : grown) {
      if (g.size() >= 3) loops.push_back(std::move(g));
    }
  }
  if (loops.empty()) return polys;
  ClipperLib::Clipper c;
  c.AddPaths(loops, ClipperLib::ptSubject, true);
  Polygons merged;
  c.Execute(ClipperLib::ctUnion, merged, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  Polygons kept;
  for (auto& m : merged) {
    if (m.size() >= 3) kept.push_back(std::move(m));
  }
  return kept.empty() ? loops : kept;
}

double intersectionArea(const Polygons& a, const Polygons& b) {
  ClipperLib::Clipper c;
  c.AddPaths(a, ClipperLib::ptSubject, true);
  c.AddPaths(b, ClipperLib::ptClip, true);
  Polygons out;
  // Clipper winds holes of the result the other way, so their signed areas subtract: a 30 x 30
  // overlap around a 10 x 10 hole gives 800.
  c.Execute(ClipperLib::ctIntersection, out, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  return std::fabs(signedAreaMm2(out));
}

bool collide(const Polygons& a, const GridBox& boxA, const Polygons& b, const GridBox& boxB) {
  if (!boxesOverlap(boxA, boxB)) return false;
  ClipperLib::Clipper c;
  c.AddPaths(a, ClipperLib::ptSubject, true);
  c.AddPaths(b, ClipperLib::ptClip, true);
  Polygons out;
  c.Execute(ClipperLib::ctIntersection, out, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  // Pieces are tested one by one, so several slivers below the limit do not add up to a collision.
  for (const auto& p : out) {
    if (std::fabs(areaToMm2(ClipperLib::Area(p))) > NEST_AREA_EPS) return true;
  }
  return false;
}

Polygon boxPolygon(const GridBox& b) {
  return Polygon{GridPoint(b.minX, b.minY), GridPoint(b.maxX, b.minY), GridPoint(b.maxX, b.maxY),
                 GridPoint(b.minX, b.maxY)};
}

} // namespace pf::nest
