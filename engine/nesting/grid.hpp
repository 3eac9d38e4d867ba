#pragma once
// The integer grid of all polygon work: 1 unit = 0.0001 mm. Millimetres become grid units in exactly one
// place (toGrid) and grid units millimetres in one other (toMm); everything between is Clipper on integers.
#include "geometry/types.hpp"

#include <clipper.hpp>
#include <cstdint>

namespace pf::nest {

inline constexpr double NEST_SCALE = 10000;   // grid units per millimetre
inline constexpr double NEST_TOL = 0.002;     // mm: chord tolerance of arcs, arc tolerance of offsets
inline constexpr double NEST_AREA_EPS = 1e-8; // mm²: one grid cell; a smaller intersection is no overlap

using Coord = ClipperLib::cInt;
using GridPoint = ClipperLib::IntPoint;
using Polygon = ClipperLib::Path;
using Polygons = ClipperLib::Paths;

Coord toGrid(double mm);
GridPoint toGrid(geo::Point p);
double toMm(Coord units);
geo::Point toMm(GridPoint p);

// Grid units² to mm².
inline double areaToMm2(double gridArea) {
  return gridArea / (NEST_SCALE * NEST_SCALE);
}
// Sum of the signed areas of the polygons, mm².
double signedAreaMm2(const Polygons& polys);

struct GridBox {
  Coord minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool empty = true;
  Coord width() const { return maxX - minX; }
  Coord height() const { return maxY - minY; }
};

GridBox boxOf(const Polygons& polys);
GridBox boxOf(const Polygon& poly);
// Boxes overlap only with a positive extent on both axes; boxes that merely touch do not.
bool boxesOverlap(const GridBox& a, const GridBox& b);
GridBox shifted(GridBox b, Coord dx, Coord dy);
Polygons shifted(const Polygons& polys, Coord dx, Coord dy);
// Turned counterclockwise about the origin by `turns` quarter turns (0–3): exact on the grid, so shapes
// turned this way keep their no-fit polygons turned the same way.
GridPoint quarterTurned(GridPoint p, int turns);
Polygons quarterTurned(const Polygons& polys, int turns);
GridBox quarterTurned(const GridBox& b, int turns);

} // namespace pf::nest
