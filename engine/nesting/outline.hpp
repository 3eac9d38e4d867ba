#pragma once
// A part's cut outline as integer polygons, placing it by a transform, growing it by the part spacing, and
// the collision test every placement decision rests on.
#include "geometry/types.hpp"
#include "nesting/grid.hpp"

#include <vector>

namespace pf::nest {

struct Outline {
  Polygons polys;      // outer contours and holes, each counterclockwise (even-odd makes the holes empty)
  double area = 0;     // mm²: sum of the absolute areas of all polygons
  bool approx = false; // no closed cut contour: the bounding box stands in for the part
  GridBox box;
};

// The closed CUT contours of the entities (in their own coordinates), or their bounding box when there is
// none. Throws the contour errors.
Outline partOutline(const std::vector<geo::Entity>& entities);

// Each point to mm, mirrored, rotated and translated as a point of the part, and back to the grid.
Polygons transformPolys(const Polygons& polys, const geo::Transform& t);

// Every polygon grown on its own by `spacing` mm (round joins, arc tolerance NEST_TOL), the loops merged
// by a non-zero union. Spacing ≤ 0 returns the polygons unchanged.
Polygons offsetPolys(const Polygons& polys, double spacing);
// The same with an explicit arc tolerance in mm.
Polygons offsetPolys(const Polygons& polys, double spacing, double arcTolerance);

// mm² of the even-odd intersection of two polygon sets (absolute sum of the result's signed areas).
double intersectionArea(const Polygons& a, const Polygons& b);

// Boxes overlap and the even-odd intersection holds a polygon larger than NEST_AREA_EPS.
bool collide(const Polygons& a, const GridBox& boxA, const Polygons& b, const GridBox& boxB);

// The rectangle of a grid box as a counterclockwise polygon.
Polygon boxPolygon(const GridBox& b);

} // namespace pf::nest
