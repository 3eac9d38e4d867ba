#pragma once
// Points, transforms, segments, arc arithmetic, bounding boxes, point-in-contour and SVG path data.
// Every function is pure; a failure throws pf::UserError with the sentence the user sees.
#include "geometry/types.hpp"

#include <numbers>
#include <span>
#include <string>
#include <vector>

namespace pf::geo {

inline constexpr double TAU = 2 * std::numbers::pi;
// No coordinate may exceed this magnitude (mm); it keeps runaway values out of every later stage.
inline constexpr double COORD_LIMIT = 1e7;

inline double rad(double d) {
  return d * std::numbers::pi / 180;
}
inline double deg(double r) {
  return r * 180 / std::numbers::pi;
}

// The one constructor of points: refuses non-finite values and magnitudes above COORD_LIMIT with
// "Geometry coordinates out of valid range".
Point point(double x, double y);
bool validCoordinates(double x, double y);

Point rotate(Point p, double angleDeg);
Point tx(Point p, const Transform& o);
Entity transformEntity(const Entity& e, const Transform& o);

// An ARC whose angles differ by a non-zero whole number of turns.
bool isFullCircleArc(const Entity& e);

std::vector<Segment> segments(const Entity& e);
// Appends the segments of `e` to `out` (the allocation-free form used by the path stages).
void appendSegments(const Entity& e, std::vector<Segment>& out);

double positiveAngle(double a);
ArcInfo arcInfo(const Segment& s);
Point along(const Segment& s, double t);
double segmentLength(const Segment& s);
Entity segmentEntity(const Segment& s, const std::string& layer);
// The segment run backwards (start and end swapped, an arc's direction flipped).
Segment reversed(const Segment& s);

Bounds bounds(std::span<const Entity> entities);
// The box of a list of segments (the same rule as bounds(), without the entity step).
Bounds segmentBounds(std::span<const Segment> segs);

// Even-odd test with a ray towards +x: holes count whatever the winding of each loop.
bool insideContours(Point p, std::span<const Path> contours);

std::string svgCoord(double n);
std::string svgPathData(const Entity& e);

} // namespace pf::geo
