#pragma once
// The millimetre model shared by drawings, exports, nesting and machine programs: y points up, angles in
// entity records and transforms are degrees counterclockwise, segment arithmetic works in radians.
#include <optional>
#include <string>
#include <vector>

namespace pf::geo {

// A point in millimetres. Build one through point() so that the coordinate limit is always checked.
struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// A rigid placement: mirror first (x, then y), rotate about the origin, then translate.
struct Transform {
  double dx = 0;
  double dy = 0;
  double angle = 0; // degrees, counterclockwise
  bool mirrorX = false;
  bool mirrorY = false;
};

enum class EntityType { Line, Arc, Circle, Polyline };

// "LINE", "ARC", "CIRCLE" or "POLYLINE": the names used in files, messages and JSON.
const char* typeName(EntityType t);

// One drawing element of a flat piece.
//  LINE:     points = {start, end}
//  ARC:      points = {centre}, x/y = centre, r, a0/a1 in degrees, clockwise (false = DXF direction)
//  CIRCLE:   points = {centre}, x/y = centre, r
//  POLYLINE: points = vertices, closed, bulges (one per vertex: tan(included angle / 4) of the edge leaving
//            that vertex, positive = counterclockwise; a missing bulge counts as 0)
struct Entity {
  EntityType type = EntityType::Line;
  std::string layer;
  std::vector<Point> points;
  double x = 0;
  double y = 0;
  double r = 0;
  double a0 = 0;
  double a1 = 0;
  bool clockwise = false;
  bool closed = false;
  std::vector<double> bulges;
};

// The unit of all path arithmetic. Straight when `center` is empty. An arc segment is never a full circle:
// full circles are always two half-circle segments.
struct Segment {
  Point start;
  Point end;
  std::optional<Point> center;
  bool clockwise = false;

  bool isArc() const { return center.has_value(); }
};

struct ArcInfo {
  double start = 0;     // angle of the start point about the centre, radians, atan2 range
  double direction = 1; // +1 counterclockwise, -1 clockwise
  double sweep = 0;     // swept angle in [0, 2π)
  double radius = 0;    // centre to start point
};

struct Bounds {
  double minX = 0;
  double minY = 0;
  double maxX = 0;
  double maxY = 0;
  double width = 0;
  double height = 0;
};

// A text of a drawing, anchored at (x, y); `anchor` says which end of the text sits there.
struct Annotation {
  double x = 0;
  double y = 0;
  double height = 2.5;
  std::string text;
  double angle = 0;             // degrees
  std::string anchor = "start"; // "start", "middle" or "end"
};

// A connected run of segments of one part on one layer (each segment starts within 1e-6 mm of where the
// previous one ends). `closed` and `area` are filled by orderedPaths.
struct Path {
  std::string partId;
  std::string layer;
  std::vector<Segment> segments;
  bool closed = false;
  double area = 0;
};

} // namespace pf::geo
