/*
 * Shifts closed CUT contours by half the kerf, to the side given by how deeply each is nested in
 * its own part, and passes other layers and permitted open cuts through unchanged. kerfOffsetPaths
 * walks the paths in their given order and returns one path for each input path. Full circles only
 * get a new radius; other contours go through Clipper as integer polygons, are cleaned and
 * checked, and come back as line segments. A contour that cannot be offset throws, so no partial
 * result is returned.
 */
#include "machine/kerf_offset.hpp"

#include <algorithm>
#include <clipper.hpp>
#include <cmath>
#include <set>

#include "base/error.hpp"
#include "geometry/contour_polygon.hpp"
#include "geometry/primitives.hpp"

namespace pf {

namespace {

namespace cl = ClipperLib;

// Cleaning after offsetting removes grid noise; half a machine step, and never more than one step of
// change in all.
constexpr double CLEAN_DISTANCE = 5;   // grid units
// 10 × 0.0001 mm is the 0.001 mm named in checkCleaning's message.
constexpr double CLEAN_DEVIATION = 10; // grid units

// The arcs must share centre and radius within 1e-6 and their sweeps must add up to one turn: two
// half circles pass, a half circle closed by a line does not.
bool fullCircle(const geo::Path& p) {
  if (p.segments.empty()) return false;
  const geo::Segment& first = p.segments.front();
  if (!first.isArc()) return false;
  const geo::Point c = *first.center;
  const double r = geo::arcInfo(first).radius;
  double sweep = 0;
  for (const auto& s : p.segments) {
    if (!s.isArc() || std::hypot(s.center->x - c.x, s.center->y - c.y) > 1e-6) return false;
    const geo::ArcInfo a = geo::arcInfo(s);
    if (std::fabs(a.radius - r) > 1e-6) return false;
    sweep += a.sweep;
  }
  return std::fabs(sweep - geo::TAU) <= 1e-8;
}

// Moves p along its ray from c. The points must differ, because their distance is the divisor.
geo::Point radial(geo::Point p, geo::Point c, double radius) {
  const double d = std::hypot(p.x - c.x, p.y - c.y);
  return geo::point(c.x + (p.x - c.x) * radius / d, c.y + (p.y - c.y) * radius / d);
}

// A hole of radius 5 with a kerf of 1.5 gets offset -0.75 and radius 4.25. The radius is checked
// before any point moves, since a negative one would throw the ends across to the far side of the
// centre.
geo::Path offsetCircle(const geo::Path& p, double offset, double tolerance) {
  const geo::Segment& first = p.segments.front();
  const double radius = geo::arcInfo(first).radius + offset;
  if (radius <= tolerance) throw UserError("Kerf is too large; the round hole disappears after compensation");
  geo::Path out = p;
  for (auto& s : out.segments) {
    s.start = radial(s.start, *s.center, radius);
    s.end = radial(s.end, *s.center, radius);
  }
  // Neighbouring arcs must keep sharing their ends exactly.
  for (std::size_t i = 0; i + 1 < out.segments.size(); ++i)
    out.segments[i + 1].start = out.segments[i].end;
  out.segments.back().end = out.segments.front().start;
  out.area = std::numbers::pi * radius * radius;
  return out;
}

// Clamping t measures a point beyond either end to that end; when a equals b, t is 0 and the
// result is the distance to a.
double distanceToSegment(const cl::IntPoint& p, const cl::IntPoint& a, const cl::IntPoint& b) {
  const double ax = static_cast<double>(a.X), ay = static_cast<double>(a.Y);
  const double dx = static_cast<double>(b.X) - ax, dy = static_cast<double>(b.Y) - ay;
  const double px = static_cast<double>(p.X) - ax, py = static_cast<double>(p.Y) - ay;
  const double len2 = dx * dx + dy * dy;
  const double t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(px - t * dx, py - t * dy);
}

// The cleaned loop may only drop points, each within one machine step of the chord that replaces it.
void checkCleaning(const cl::Path& loop, const cl::Path& cleaned) {
  std::set<std::pair<cl::cInt, cl::cInt>> kept;
  for (const auto& q : cleaned)
    kept.insert({q.X, q.Y});
  std::set<std::pair<cl::cInt, cl::cInt>> all;
  for (const auto& q : loop)
    all.insert({q.X, q.Y});
  for (const auto& q : cleaned)
    if (!all.count({q.X, q.Y})) throw UserError("Invalid contour points after kerf compensation");
  const std::size_t n = loop.size();
  const auto isKept = [&](std::size_t i) { return kept.count({loop[i % n].X, loop[i % n].Y}) > 0; };
  // cleaned is not empty and its points were just found in loop, so a kept point exists; without
  // one the two walks below would never end.
  std::size_t anchor = 0;
  while (anchor < n && !isKept(anchor))
    ++anchor;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t at = (anchor + i) % n;
    if (isKept(at)) continue;
    std::size_t before = at, after = at;
    while (!isKept(before))
      before = (before + n - 1) % n;
    while (!isKept(after))
      after = (after + 1) % n;
    if (distanceToSegment(loop[at], loop[before], loop[after]) > CLEAN_DEVIATION)
      throw UserError("Kerf precision cleanup changed the contour by more than 0.001mm");
  }
}

geo::Path offsetPolygon(const geo::Path& p, double offset, double tolerance) {
  const geo::GridPolygon poly = geo::contourPolygon(p, tolerance);
  cl::Path subject;
  subject.reserve(poly.size());
  for (const auto& g : poly)
    subject.push_back({g.x, g.y});
  // Clipper takes the arc tolerance in grid units, so 0.002 mm becomes 20. The first argument is
  // the miter limit, which round joins do not use.
  cl::ClipperOffset co(2, tolerance * geo::GRID_SCALE);
  co.AddPath(subject, cl::jtRound, cl::etClosedPolygon);
  cl::Paths result;
  co.Execute(result, offset * geo::GRID_SCALE);
  // A hole narrower than the kerf leaves no loop, a thin neck can split it into several, and an
  // outline that grows shut over a pocket's mouth gains an inner loop. One path must give one
  // path, so all of these are refused.
  if (result.size() != 1 || result[0].size() < 3)
    throw UserError("Kerf makes the contour vanish or split; reduce the kerf or edit the part");
  cl::Path cleaned;
  cl::CleanPolygon(result[0], cleaned, CLEAN_DISTANCE);
  if (cleaned.size() < 3)
    throw UserError("Contour after kerf compensation is smaller than machine coordinate precision");
  checkCleaning(result[0], cleaned);
  // Orientation is true for a non-negative area, so this also keeps out.area from being negative.
  if (!cl::Orientation(cleaned)) std::reverse(cleaned.begin(), cleaned.end());

  // Copying p first carries over its other fields, such as layer and partId.
  geo::Path out = p;
  out.segments.clear();
  out.segments.reserve(cleaned.size());
  const auto mm = [](const cl::IntPoint& q) {
    return geo::point(static_cast<double>(q.X) / geo::GRID_SCALE, static_cast<double>(q.Y) / geo::GRID_SCALE);
  };
  // The index wraps, so the last segment ends on the first point and closes the loop.
  for (std::size_t i = 0; i < cleaned.size(); ++i)
    out.segments.push_back({mm(cleaned[i]), mm(cleaned[(i + 1) % cleaned.size()]), std::nullopt, false});
  out.closed = true;
  out.area = cl::Area(cleaned) / (geo::GRID_SCALE * geo::GRID_SCALE);
  return out;
}

} // namespace

std::vector<geo::Path> kerfOffsetPaths(const std::vector<geo::Path>& paths, double kerf,
                                       bool keepOpenCenterline) {
  // The tolerance shrinks with a thin kerf: 0.05 gives 0.001, and from 0.1 upwards the cap of
  // 0.002 holds.
  const double tolerance = std::min(0.002, kerf / 50);
  std::vector<const geo::Path*> closed;
  for (const auto& p : paths)
    if (p.layer == "CUT" && p.closed && !p.segments.empty()) closed.push_back(&p);
  // Each closed contour as a polygon first, so that a broken contour fails before anything is offset.
  for (const auto* p : closed)
    (void)geo::contourPolygon(*p, tolerance);

  std::vector<geo::Path> out;
  out.reserve(paths.size());
  for (const auto& p : paths) {
    if (p.layer != "CUT" || p.segments.empty()) {
      out.push_back(p);
      continue;
    }
    if (!p.closed) {
      if (!keepOpenCenterline)
        throw UserError("Open cut lines found; explicitly choose to keep the centerline or use zero kerf");
      out.push_back(p);
      continue;
    }
    // Depth: how many larger contours of the same part hold this one; odd depth is a hole.
    int depth = 0;
    // One point stands for the whole contour, which relies on contours of a part not crossing each
    // other.
    const geo::Point probe = p.segments.front().start;
    for (const auto* q : closed)
      if (q != &p && q->partId == p.partId && q->area > p.area &&
          geo::insideContours(probe, std::span<const geo::Path>(q, 1)))
        ++depth;
    // With a kerf of 1.5 an outline at depth 0 gets +0.75, a hole at depth 1 gets -0.75 and an
    // island at depth 2 gets +0.75 again.
    const double offset = (depth % 2 ? -kerf : kerf) / 2;
    out.push_back(fullCircle(p) ? offsetCircle(p, offset, tolerance) : offsetPolygon(p, offset, tolerance));
  }
  return out;
}

} // namespace pf
