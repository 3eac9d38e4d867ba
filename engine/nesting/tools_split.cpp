// Splitting a part in two along a straight line, with the cut closed across the material.
#include "base/error.hpp"
#include "geometry/layout.hpp"
#include "geometry/primitives.hpp"
#include "geometry/sheet_geometry.hpp"
#include "nesting/layout_tools.hpp"
#include "nesting/overlap_report.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pf::nest {

namespace {

// Length tolerance for the split: points this close to the line count as on it, and shorter pieces
// are dropped.
constexpr double EPS = 1e-7;

// The cut line as a point, a unit direction d and the normal n to its left. dist is signed and
// positive on side A.
struct Line {
  geo::Point at, d, n;
  double dist(geo::Point p) const { return (p.x - at.x) * n.x + (p.y - at.y) * n.y; }
  double along(geo::Point p) const { return (p.x - at.x) * d.x + (p.y - at.y) * d.y; }
  geo::Point point(double t, double off = 0) const {
    return {at.x + d.x * t + n.x * off, at.y + d.y * t + n.y * off};
  }
};

// Where a segment meets the line, as parameters in [0, 1] along it.
std::vector<double> crossings(const geo::Segment& s, const Line& line, bool cut) {
  std::vector<double> ts;
  const double d0 = line.dist(s.start), d1 = line.dist(s.end);
  // Ends on the line are reported by themselves. The straight case below then needs both ends
  // clearly on opposite sides, so no crossing is reported twice and the division cannot be by
  // zero.
  if (std::abs(d0) <= EPS) ts.push_back(0);
  if (std::abs(d1) <= EPS) ts.push_back(1);
  if (!s.isArc()) {
    // With distances 3 and -1 the crossing lies at 3 / 4 = 0.75 of the segment.
    if ((d0 > EPS && d1 < -EPS) || (d0 < -EPS && d1 > EPS)) ts.push_back(d0 / (d0 - d1));
    return ts;
  }
  const geo::ArcInfo a = geo::arcInfo(s);
  // A point of the circle at angle base + s lies at the centre's distance plus radius * cos(s),
  // which is 0 where cos(s) = v. A centre 5 above the line with radius 10 gives v = -0.5 and a
  // spread of 120 degrees.
  const double v = -line.dist(*s.center) / a.radius;
  if (std::abs(v) > 1 + 1e-12) return ts;
  // At a tangent point the two crossings fall together and no side changes. This is refused for
  // cut geometry only; other layers pass.
  if (cut && std::abs(std::abs(v) - 1) <= 1e-9)
    throw UserError("Cut line is tangent to an arc; avoid the tangent point");
  const double base = std::atan2(line.n.y, line.n.x);
  const double spread = std::acos(std::clamp(v, -1.0, 1.0));
  for (const double angle : {base + spread, base - spread}) {
    if (!(a.sweep > 0)) continue;
    // Turns the angle into a share of the sweep, measured in the arc's own direction: a quarter
    // turn into a half circle gives 0.5. Values above 1 lie on the rest of the circle.
    const double t = geo::positiveAngle(a.direction * (angle - a.start)) / a.sweep;
    if (t >= 0 && t <= 1) ts.push_back(t);
  }
  return ts;
}

// The piece of a segment between two parameters.
geo::Segment piece(const geo::Segment& s, double t0, double t1) {
  // Starting from a copy keeps the arc data; only the two ends change.
  geo::Segment out = s;
  out.start = geo::along(s, t0);
  out.end = geo::along(s, t1);
  return out;
}

// Only closed paths have an inside, which the closing edges are tested against.
std::vector<geo::Path> closedContours(const std::vector<geo::Entity>& entities) {
  std::vector<geo::Path> out;
  for (auto& p : partCutPaths(entities))
    if (p.closed) out.push_back(std::move(p));
  return out;
}

geo::Entity lineEntity(geo::Point a, geo::Point b) {
  geo::Segment s;
  s.start = a;
  s.end = b;
  return geo::segmentEntity(s, "CUT");
}

} // namespace

std::pair<std::vector<geo::Entity>, std::vector<geo::Entity>>
splitGeometry(const std::vector<geo::Entity>& entities, const SplitLine& sl) {
  if (!std::isfinite(sl.x) || !std::isfinite(sl.y) || !std::isfinite(sl.angle))
    throw UserError("Cut line position and angle must be finite numbers");
  const double a = sl.angle * std::numbers::pi / 180;
  // At angle 0 the line runs along +x and side A is above it.
  Line line{{sl.x, sl.y}, {std::cos(a), std::sin(a)}, {-std::sin(a), std::cos(a)}};
  const std::vector<geo::Path> contours = closedContours(entities);
  std::vector<geo::Entity> sideA, sideB;
  bool materialA = false, materialB = false;
  // Where cut geometry meets the line, as distances along it; the closing edges are built between
  // these.
  std::vector<double> along;
  for (const auto& e : entities) {
    const bool cut = e.layer == "CUT";
    for (const auto& s : geo::segments(e)) {
      if (geo::segmentLength(s) <= EPS) continue;
      std::vector<double> ts = crossings(s, line, cut);
      if (cut)
        for (const double t : ts)
          along.push_back(line.along(geo::along(s, t)));
      // Adding both ends makes the breaks cover the whole segment, even one the line does not
      // touch.
      ts.push_back(0);
      ts.push_back(1);
      std::sort(ts.begin(), ts.end());
      std::vector<double> breaks;
      for (const double t : ts)
        if (breaks.empty() || (t - breaks.back()) * geo::segmentLength(s) > EPS) breaks.push_back(t);
      // A crossing just before the end swallows the 1; putting it back keeps the segment's true
      // end point.
      if (breaks.back() < 1) breaks.back() = 1;
      for (std::size_t i = 0; i + 1 < breaks.size(); ++i) {
        const geo::Segment p = piece(s, breaks[i], breaks[i + 1]);
        if (geo::segmentLength(p) <= EPS) continue;
        // No piece crosses the line, so its midpoint tells the side. A piece lying on the line
        // goes to both halves but proves material on neither.
        const double mid = line.dist(geo::along(p, 0.5));
        const geo::Entity pe = geo::segmentEntity(p, e.layer);
        if (mid >= -EPS) {
          sideA.push_back(pe);
          if (cut && mid > EPS) materialA = true;
        }
        if (mid <= EPS) {
          sideB.push_back(pe);
          if (cut && mid < -EPS) materialB = true;
        }
      }
    }
  }
  if (!materialA || !materialB)
    throw UserError("Cut line does not pass through any part; adjust position or angle");
  std::sort(along.begin(), along.end());
  std::vector<double> stops;
  // A corner on the line is reported by both segments that meet there, so near-equal stops are
  // merged.
  for (const double t : along)
    if (stops.empty() || t - stops.back() > EPS) stops.push_back(t);
  for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
    // Closes the cut only where there is material on both sides. With stops 0, 30, 50 and 100 and
    // a hole from 30 to 50, edges run 0–30 and 50–100. An outline edge already on the line has one
    // side outside and gets no second edge.
    const double mid = (stops[i] + stops[i + 1]) / 2;
    if (!geo::insideContours(line.point(mid, 4 * EPS), contours) ||
        !geo::insideContours(line.point(mid, -4 * EPS), contours))
      continue;
    const geo::Point p0 = line.point(stops[i]), p1 = line.point(stops[i + 1]);
    // The closing edge runs one way on each half.
    sideA.push_back(lineEntity(p0, p1));
    sideB.push_back(lineEntity(p1, p0));
  }
  return {sideA, sideB};
}

std::pair<std::string, std::string> splitPart(NestingLayout& layout, const std::string& id,
                                              const SplitLine& line) {
  const PartRecord* found = layout.part(id);
  if (!found) throw UserError("Select a part on the sheet first");
  const PartRecord source = *found;
  // The pose is worked into the geometry because the line is given in sheet coordinates; the
  // halves therefore do not take over the source's transform.
  std::vector<geo::Entity> placed;
  for (const auto& e : source.entities)
    placed.push_back(geo::transformEntity(e, source.transform));
  auto [a, b] = splitGeometry(placed, line);
  // The source's own id counts as free, since the source is replaced. If "P-A" is taken, "P-A-2"
  // is tried next; the second argument keeps the halves apart.
  const auto freeId = [&](const std::string& base, const std::string& other) {
    std::string candidate = base;
    for (int n = 2; (layout.anyPart(candidate) && candidate != id) || candidate == other; ++n)
      candidate = base + "-" + std::to_string(n);
    return candidate;
  };
  PartRecord partA, partB;
  partA.id = freeId(id + "-A", "");
  partB.id = freeId(id + "-B", partA.id);
  partA.entities = std::move(a);
  partB.entities = std::move(b);
  // Both halves stay the same material as the whole, so the material review still knows them.
  for (PartRecord* p : {&partA, &partB}) {
    p->label = source.label;
    p->material = source.material;
    p->thickness = source.thickness;
    // Each half is checked alone and before replacePart, so a refused cut leaves the layout as it
    // was.
    geo::PartsLayout one({geo::PlacedPart{p->id, p->entities, std::nullopt, std::nullopt}});
    if (!overlapReport(geo::orderedPaths(one)).empty())
      throw UserError("Contours overlap after cutting; adjust the cut line");
  }
  const std::string idA = partA.id, idB = partB.id;
  layout.replacePart(id, {std::move(partA), std::move(partB)});
  return {idA, idB};
}

} // namespace pf::nest
