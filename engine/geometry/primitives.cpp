/*
 * Holds the geometry arithmetic that the writers and path code build on. Entities are moved by
 * transformEntity and broken by appendSegments into straight or arc segments; lengths, boxes, the
 * inside test and SVG path data are all computed from those segments. Arcs go through arcInfo,
 * which turns end points, centre and direction into a start angle, a sweep and a radius. Points
 * are mostly made by point(), so a value out of range throws where it arises instead of travelling
 * on.
 */
#include "geometry/primitives.hpp"

#include "base/error.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace pf::geo {

const char* typeName(EntityType t) {
  switch (t) {
  case EntityType::Line:
    return "LINE";
  case EntityType::Arc:
    return "ARC";
  case EntityType::Circle:
    return "CIRCLE";
  case EntityType::Polyline:
    return "POLYLINE";
  }
  return "UNKNOWN";
}

bool validCoordinates(double x, double y) {
  return std::isfinite(x) && std::isfinite(y) && std::fabs(x) <= COORD_LIMIT && std::fabs(y) <= COORD_LIMIT;
}

Point point(double x, double y) {
  if (!validCoordinates(x, y)) throw UserError("Geometry coordinates out of valid range");
  return Point{x, y};
}

Point rotate(Point p, double angleDeg) {
  const double a = rad(angleDeg);
  const double c = std::cos(a), s = std::sin(a);
  // Positive angles turn counterclockwise with y up: (1, 0) by 90 degrees lands on (0, 1), apart
  // from rounding.
  return point(p.x * c - p.y * s, p.x * s + p.y * c);
}

// The order is fixed: mirror, rotate, then shift. With mirrorX, angle 90 and dx 5, (10, 0) becomes
// (-10, 0), then (0, -10), then (5, -10). Each step is range-checked, so an intermediate point
// beyond the limit throws even if the shift would bring it back.
Point tx(Point p, const Transform& o) {
  Point q = point(p.x, p.y);
  if (o.mirrorX) q = point(-q.x, q.y);
  if (o.mirrorY) q = point(q.x, -q.y);
  q = rotate(q, o.angle);
  return point(q.x + o.dx, q.y + o.dy);
}

bool isFullCircleArc(const Entity& e) {
  if (e.type != EntityType::Arc) return false;
  const double d = e.a1 - e.a0;
  // Equal angles are not a full circle: 0 to 360 and 0 to 720 pass, 0 to 0 does not. The tolerance
  // absorbs small rounding errors in the angles.
  return std::fabs(d) > 1e-8 && std::fabs(std::fmod(d, 360.0)) <= 1e-8;
}

namespace {

// The direction of an angle under the linear part of a transform, in degrees (atan2 range).
double mapAngle(double aDeg, const Transform& o) {
  // The shift is dropped because a direction must not depend on position. Mirroring in x sends 30
  // degrees to 150.
  Transform linear = o;
  linear.dx = 0;
  linear.dy = 0;
  const Point u = tx(Point{std::cos(rad(aDeg)), std::sin(rad(aDeg))}, linear);
  return deg(std::atan2(u.y, u.x));
}

Point atAngle(Point c, double r, double aRad) {
  return point(c.x + r * std::cos(aRad), c.y + r * std::sin(aRad));
}

Point centreOf(const Entity& e) {
  return point(e.x, e.y);
}

// Two half circles from angle a0 (radians), counterclockwise or clockwise.
void appendFullCircle(Point c, double r, double a0, bool clockwise, std::vector<Segment>& out) {
  // A circle is split in two because one segment with equal ends would get sweep 0 from arcInfo.
  // Both halves share p0 and p1 exactly, so the loop closes without a gap.
  const double dir = clockwise ? -1 : 1;
  const Point p0 = atAngle(c, r, a0);
  const Point p1 = atAngle(c, r, a0 + dir * std::numbers::pi);
  out.push_back(Segment{p0, p1, c, clockwise});
  out.push_back(Segment{p1, p0, c, clockwise});
}

} // namespace

Entity transformEntity(const Entity& e, const Transform& o) {
  Entity n = e;
  for (auto& p : n.points)
    p = tx(p, o);
  // One mirror reverses the sense of rotation, so bulge signs and arc directions flip. Two mirrors
  // together equal a half turn and change neither.
  const bool mirroring = o.mirrorX != o.mirrorY;
  if (mirroring)
    for (auto& b : n.bulges)
      b = -b;
  if (e.type == EntityType::Arc || e.type == EntityType::Circle) {
    // The radius is left alone, since a Transform here only mirrors, rotates and shifts.
    const Point c = tx(centreOf(e), o);
    n.x = c.x;
    n.y = c.y;
  }
  if (e.type == EntityType::Arc) {
    n.a0 = mapAngle(e.a0, o);
    n.a1 = mapAngle(e.a1, o);
    if (mirroring) n.clockwise = !e.clockwise;
    // mapAngle folds both ends of a full circle onto the same angle, which would read as an empty
    // arc, so the turn is put back: 0 to 360 rotated by 90 becomes 90 to 450. The test looks at
    // the source entity because the copy has already lost the difference.
    if (isFullCircleArc(e)) n.a1 = n.clockwise ? n.a0 - 360 : n.a0 + 360;
  }
  return n;
}

void appendSegments(const Entity& e, std::vector<Segment>& out) {
  switch (e.type) {
  case EntityType::Line:
    // Only the first two points are used; further ones are ignored.
    if (e.points.size() < 2) throw UserError("Cannot generate path: LINE");
    out.push_back(
        Segment{point(e.points[0].x, e.points[0].y), point(e.points[1].x, e.points[1].y), {}, false});
    return;
  case EntityType::Circle:
    appendFullCircle(centreOf(e), e.r, 0, false, out);
    return;
  case EntityType::Arc: {
    const Point c = centreOf(e);
    if (isFullCircleArc(e)) {
      // The circle starts at the arc's own start angle, so the entity's start point remains a
      // vertex.
      appendFullCircle(c, e.r, rad(e.a0), e.clockwise, out);
      return;
    }
    out.push_back(Segment{atAngle(c, e.r, rad(e.a0)), atAngle(c, e.r, rad(e.a1)), c, e.clockwise});
    return;
  }
  case EntityType::Polyline: {
    const std::size_t n = e.points.size();
    // A closed polyline has as many edges as points, the last one returning to point 0 through the
    // modulo below. Fewer than two points give no segments and no error.
    const std::size_t edges = n < 2 ? 0 : (e.closed ? n : n - 1);
    for (std::size_t i = 0; i < edges; ++i) {
      const Point a = point(e.points[i].x, e.points[i].y);
      const Point b = point(e.points[(i + 1) % n].x, e.points[(i + 1) % n].y);
      const double bulge = i < e.bulges.size() ? e.bulges[i] : 0.0;
      if (bulge == 0) {
        out.push_back(Segment{a, b, {}, false});
        continue;
      }
      // The bulge is the tangent of a quarter of the sweep, and f is the centre's distance from
      // the chord's midpoint in chord lengths, to the left when positive. A bulge of 1 gives f =
      // 0, a half circle about the midpoint. A quarter circle (0.41421356) from (0, 0) to (2, 0)
      // gives f = 0.5 and centre (1, 1). A negative bulge puts the centre on the other side and
      // runs clockwise.
      const double f = (1 - bulge * bulge) / (4 * bulge);
      const Point c = point((a.x + b.x) / 2 - (b.y - a.y) * f, (a.y + b.y) / 2 + (b.x - a.x) * f);
      out.push_back(Segment{a, b, c, bulge < 0});
    }
    return;
  }
  }
  throw UserError("Cannot generate path: UNKNOWN");
}

std::vector<Segment> segments(const Entity& e) {
  std::vector<Segment> out;
  appendSegments(e, out);
  return out;
}

double positiveAngle(double a) {
  // The inner fmod lies between -TAU and TAU, adding TAU makes it non-negative, and the outer fmod
  // folds it below TAU: -pi/2 becomes 3pi/2.
  return std::fmod(std::fmod(a, TAU) + TAU, TAU);
}

ArcInfo arcInfo(const Segment& s) {
  // The result has meaning only for arcs; the functions here test isArc() before calling.
  const Point c = s.center.value_or(Point{});
  ArcInfo info;
  info.start = std::atan2(s.start.y - c.y, s.start.x - c.x);
  const double endAngle = std::atan2(s.end.y - c.y, s.end.x - c.x);
  info.direction = s.clockwise ? -1 : 1;
  // The sweep is measured in the direction of travel and is never negative: clockwise from 90 to 0
  // degrees gives 90. Coinciding ends give 0, not a full turn.
  info.sweep = positiveAngle(info.direction * (endAngle - info.start));
  info.radius = std::hypot(s.start.x - c.x, s.start.y - c.y);
  return info;
}

Point along(const Segment& s, double t) {
  // The ends are returned as they are so that cutting a segment at 0 or 1 never moves a vertex.
  if (t == 0) return s.start;
  if (t == 1) return s.end;
  if (!s.isArc()) return point(s.start.x + (s.end.x - s.start.x) * t, s.start.y + (s.end.y - s.start.y) * t);
  const ArcInfo a = arcInfo(s);
  // Equal steps of t are equal steps of angle, so t = 0.5 is the middle of the arc.
  return atAngle(*s.center, a.radius, a.start + a.direction * a.sweep * t);
}

double segmentLength(const Segment& s) {
  if (!s.isArc()) return std::hypot(s.end.x - s.start.x, s.end.y - s.start.y);
  const ArcInfo a = arcInfo(s);
  return a.radius * a.sweep;
}

Entity segmentEntity(const Segment& s, const std::string& layer) {
  Entity e;
  e.layer = layer;
  if (!s.isArc()) {
    e.type = EntityType::Line;
    e.points = {s.start, s.end};
    return e;
  }
  const Point c = *s.center;
  e.type = EntityType::Arc;
  // The centre is stored both as a point and in x and y; transformEntity moves the two together.
  e.points = {c};
  e.x = c.x;
  e.y = c.y;
  e.r = arcInfo(s).radius;
  // Both angles come from atan2, so a1 can be smaller than a0; the clockwise flag tells which way
  // the arc runs between them.
  e.a0 = deg(std::atan2(s.start.y - c.y, s.start.x - c.x));
  e.a1 = deg(std::atan2(s.end.y - c.y, s.end.x - c.x));
  e.clockwise = s.clockwise;
  return e;
}

Segment reversed(const Segment& s) {
  return Segment{s.end, s.start, s.center, s.isArc() ? !s.clockwise : false};
}

namespace {

struct BoxBuilder {
  // Starting from reversed infinities lets the first point set all four sides without a special
  // case.
  double minX = std::numeric_limits<double>::infinity();
  double minY = std::numeric_limits<double>::infinity();
  double maxX = -std::numeric_limits<double>::infinity();
  double maxY = -std::numeric_limits<double>::infinity();
  bool any = false;

  void add(double x, double y) {
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
    any = true;
  }

  void add(const Segment& s) {
    add(s.start.x, s.start.y);
    add(s.end.x, s.end.y);
    if (!s.isArc()) return;
    const ArcInfo a = arcInfo(s);
    const Point c = *s.center;
    const double axisX[4] = {c.x + a.radius, c.x, c.x - a.radius, c.x};
    const double axisY[4] = {c.y, c.y + a.radius, c.y, c.y - a.radius};
    // An arc can reach beyond its ends only at the four axis directions, so each one inside the
    // sweep is added. For radius 10 about the origin from 45 to 135 degrees the ends reach y =
    // 7.07, and the 90 degree point raises the box to 10. The small tolerance keeps an extreme
    // that falls right at the end.
    for (int k = 0; k < 4; ++k) {
      const double phi = k * std::numbers::pi / 2;
      if (positiveAngle(a.direction * (phi - a.start)) <= a.sweep + 1e-10) add(axisX[k], axisY[k]);
    }
  }

  Bounds result() const {
    // Without points the infinities must not leak out, so a default Bounds is returned.
    if (!any) return Bounds{};
    return Bounds{minX, minY, maxX, maxY, maxX - minX, maxY - minY};
  }
};

} // namespace

Bounds bounds(std::span<const Entity> entities) {
  BoxBuilder box;
  std::vector<Segment> segs;
  for (const auto& e : entities) {
    // The vector is reused so that its capacity carries over from entity to entity.
    segs.clear();
    appendSegments(e, segs);
    for (const auto& s : segs)
      box.add(s);
  }
  return box.result();
}

Bounds segmentBounds(std::span<const Segment> segs) {
  BoxBuilder box;
  for (const auto& s : segs)
    box.add(s);
  return box.result();
}

namespace {

// A point of an arc at parameter t, without the range check (the arc's own points are already valid).
Point arcPointRaw(const Segment& s, const ArcInfo& a, double t) {
  const double th = a.start + a.direction * a.sweep * t;
  return Point{s.center->x + a.radius * std::cos(th), s.center->y + a.radius * std::sin(th)};
}

} // namespace

bool insideContours(Point p, std::span<const Path> contours) {
  bool inside = false;
  for (const auto& path : contours) {
    for (const auto& s : path.segments) {
      if (!s.isArc()) {
        const Point a = s.start, b = s.end;
        // An end exactly at the ray's height counts as below it, so a vertex shared by two edges
        // is not counted twice. Horizontal edges are skipped here too, which keeps the division
        // below away from zero.
        if ((a.y > p.y) == (b.y > p.y)) continue;
        const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (x > p.x) inside = !inside;
        continue;
      }
      const ArcInfo info = arcInfo(s);
      // An arc without sweep crosses nothing and would divide by zero below.
      if (info.sweep <= 0) continue;
      // Arcs are split at their y extremes so that every piece crosses a horizontal line at most once.
      double breaks[4] = {0, 0, 0, 0};
      int nb = 0;
      breaks[nb++] = 0;
      for (double phi : {std::numbers::pi / 2, 3 * std::numbers::pi / 2}) {
        const double t = positiveAngle(info.direction * (phi - info.start)) / info.sweep;
        if (t > 0 && t < 1) breaks[nb++] = t;
      }
      // The two extremes are found in a fixed order, but a clockwise arc or a later start angle
      // can meet the second one first.
      if (nb == 3 && breaks[2] < breaks[1]) std::swap(breaks[1], breaks[2]);
      breaks[nb++] = 1;
      for (int i = 0; i + 1 < nb; ++i) {
        const double lo = breaks[i], hi = breaks[i + 1];
        // The outer pieces use the stored end points, not recomputed ones, so neighbouring
        // segments agree on which side of the ray their shared vertex lies.
        const Point a = lo == 0 ? s.start : arcPointRaw(s, info, lo);
        const Point b = hi == 1 ? s.end : arcPointRaw(s, info, hi);
        const bool aAbove = a.y > p.y;
        if (aAbove == (b.y > p.y)) continue;
        double l = lo, h = hi;
        // Bisection keeps l on the side of a and h on the side of b; 48 halvings narrow the
        // crossing far enough to compare its x with the point.
        for (int step = 0; step < 48; ++step) {
          const double m = (l + h) / 2;
          if ((arcPointRaw(s, info, m).y > p.y) == aAbove)
            l = m;
          else
            h = m;
        }
        if (arcPointRaw(s, info, (l + h) / 2).x > p.x) inside = !inside;
      }
    }
  }
  return inside;
}

std::string svgCoord(double n) {
  if (!std::isfinite(n)) throw UserError("Invalid SVG coordinate");
  // Beyond 1e15 a double has no eight decimals left to round.
  double r = std::fabs(n) < 1e15 ? std::round(n * 1e8) / 1e8 : n;
  // The zero test follows the rounding, which turns -0.000000004 into -0.
  if (r == 0) r = 0; // no "-0"
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed);
  return std::string(buf, res.ptr);
}

std::string svgPathData(const Entity& e) {
  std::string out;
  for (const auto& s : segments(e)) {
    if (!out.empty()) out += ' ';
    // Each segment begins with its own move, so it stands alone and needs no link to the one
    // before.
    out += "M " + svgCoord(s.start.x) + ' ' + svgCoord(s.start.y) + ' ';
    if (!s.isArc()) {
      out += "L " + svgCoord(s.end.x) + ' ' + svgCoord(s.end.y);
      continue;
    }
    const ArcInfo a = arcInfo(s);
    const std::string r = svgCoord(a.radius);
    // The large-arc flag is set for sweeps above half a turn. The sweep flag 1 means increasing
    // angle, which is counterclockwise in these y-up coordinates; sheetSvg flips the whole drawing
    // afterwards.
    out += "A " + r + ' ' + r + " 0 " + (a.sweep > std::numbers::pi ? "1" : "0") + ' ' +
           (s.clockwise ? "0" : "1") + ' ' + svgCoord(s.end.x) + ' ' + svgCoord(s.end.y);
  }
  return out;
}

} // namespace pf::geo
