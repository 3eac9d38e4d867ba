/*
 * Converts between millimetres and grid units, and measures, shifts, turns and boxes polygons on
 * the grid. Past toGrid, positions change by integer arithmetic alone, so shifting and turning add
 * no rounding error. An empty box passes through these functions unchanged and overlaps nothing.
 */
#include "nesting/grid.hpp"

#include "geometry/primitives.hpp"

#include <algorithm>
#include <cmath>

namespace pf::nest {

Coord toGrid(double mm) {
  // Rounds to the nearest unit, halves away from zero: 1.23456 mm is 12345.6 units and becomes
  // 12346.
  return static_cast<Coord>(std::llround(mm * NEST_SCALE));
}

GridPoint toGrid(geo::Point p) {
  return GridPoint(toGrid(p.x), toGrid(p.y));
}

double toMm(Coord units) {
  return static_cast<double>(units) / NEST_SCALE;
}

geo::Point toMm(GridPoint p) {
  return geo::Point{toMm(p.X), toMm(p.Y)};
}

double signedAreaMm2(const Polygons& polys) {
  double a = 0;
  // Areas are signed, so polygons of opposite orientation, such as holes, subtract.
  for (const auto& p : polys)
    a += ClipperLib::Area(p);
  return areaToMm2(a);
}

GridBox boxOf(const Polygon& poly) {
  GridBox b;
  for (const auto& p : poly) {
    // The first point replaces the default zeros, which would otherwise pull the origin into the
    // box.
    if (b.empty) {
      b = GridBox{p.X, p.Y, p.X, p.Y, false};
      continue;
    }
    b.minX = std::min(b.minX, p.X);
    b.minY = std::min(b.minY, p.Y);
    b.maxX = std::max(b.maxX, p.X);
    b.maxY = std::max(b.maxY, p.Y);
  }
  return b;
}

GridBox boxOf(const Polygons& polys) {
  GridBox b;
  for (const auto& poly : polys) {
    const GridBox o = boxOf(poly);
    if (o.empty) continue;
    if (b.empty) {
      b = o;
      continue;
    }
    b.minX = std::min(b.minX, o.minX);
    b.minY = std::min(b.minY, o.minY);
    b.maxX = std::max(b.maxX, o.maxX);
    b.maxY = std::max(b.maxY, o.maxY);
  }
  return b;
}

bool boxesOverlap(const GridBox& a, const GridBox& b) {
  if (a.empty || b.empty) return false;
  return a.minX < b.maxX && b.minX < a.maxX && a.minY < b.maxY && b.minY < a.maxY;
}

GridBox shifted(GridBox b, Coord dx, Coord dy) {
  if (b.empty) return b;
  b.minX += dx;
  b.maxX += dx;
  b.minY += dy;
  b.maxY += dy;
  return b;
}

Polygons shifted(const Polygons& polys, Coord dx, Coord dy) {
  Polygons out = polys;
  for (auto& poly : out) {
    for (auto& p : poly) {
      p.X += dx;
      p.Y += dy;
    }
  }
  return out;
}

GridPoint quarterTurned(GridPoint p, int turns) {
  // The mask wraps other counts into 0 to 3: 5 turns act as 1, and -1 as 3.
  switch (turns & 3) {
  case 1:
    return GridPoint(-p.Y, p.X);
  case 2:
    return GridPoint(-p.X, -p.Y);
  case 3:
    return GridPoint(p.Y, -p.X);
  default:
    return p;
  }
}

Polygons quarterTurned(const Polygons& polys, int turns) {
  Polygons out = polys;
  for (auto& poly : out) {
    for (auto& p : poly)
      p = quarterTurned(p, turns);
  }
  return out;
}

GridBox quarterTurned(const GridBox& b, int turns) {
  if (b.empty) return b;
  // Two opposite corners are enough, but a turn changes which is the lower one: (0,0)-(4,2) turned
  // once gives (0,0) and (-2,4), so the box is (-2,0)-(0,4).
  const GridPoint a = quarterTurned(GridPoint(b.minX, b.minY), turns);
  const GridPoint c = quarterTurned(GridPoint(b.maxX, b.maxY), turns);
  return GridBox{std::min(a.X, c.X), std::min(a.Y, c.Y), std::max(a.X, c.X), std::max(a.Y, c.Y), false};
}

} // namespace pf::nest
