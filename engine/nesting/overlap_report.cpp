/*
 * Checks assembled cutting paths in stages that build on each other. A first pass over the CUT
 * segments throws on a repeated edge, then the closed paths are gathered as polygons per part id.
 * Those polygons are compared within each part and between parts, and open cut lines are measured
 * against the parts they do not belong to. Findings are returned as a list, while repeated edges
 * and paths that cannot be sampled end the check with an exception.
 */
#include "nesting/overlap_report.hpp"

#include "base/error.hpp"
#include "geometry/primitives.hpp"
#include "nesting/contour_polygon.hpp"
#include "nesting/outline.hpp"

#include <climits>
#include <cmath>
#include <map>
#include <tuple>

namespace pf::nest {
namespace {

using Key = std::tuple<std::string, long long, long long, long long, long long, long long, long long,
                       long long, long long>;

long long micro(double v) {
  return std::llround(v * 1e6);
}

// The ends are sorted, so an edge and its reverse get the same key: (0,0) to (10,0) and (10,0) to
// (0,0) both start with (0,0). Two arcs can share ends and centre yet run opposite ways round the
// circle, which is why the midpoint is part of the key. Lines fill those fields with LLONG_MIN, so
// a line and an arc with the same ends stay apart.
Key edgeKey(const std::string& part, const geo::Segment& s) {
  auto a = std::make_pair(micro(s.start.x), micro(s.start.y));
  auto b = std::make_pair(micro(s.end.x), micro(s.end.y));
  if (b < a) std::swap(a, b);
  if (!s.isArc()) return Key{part, a.first, a.second, b.first, b.second, 0, 0, LLONG_MIN, LLONG_MIN};
  const geo::Point m = geo::along(s, 0.5);
  return Key{part,       a.first,   a.second, b.first, b.second, micro(s.center->x), micro(s.center->y),
             micro(m.x), micro(m.y)};
}

struct PartPolys {
  std::string id;
  Polygons contours;
  GridBox box;
};

// Samples an open path into grid points, leaving out a point equal to the one before it. A path
// shorter than a grid cell can therefore come back with a single point, which the caller has to
// skip.
Polygon openLine(const geo::Path& path) {
  Polygon line;
  std::size_t total = 0;
  const auto add = [&](geo::Point p) {
    if (!geo::validCoordinates(p.x, p.y)) throw UserError("Open cut line coordinates are out of valid range");
    const GridPoint g = toGrid(p);
    if (line.empty() || !(line.back() == g)) line.push_back(g);
  };
  for (const auto& s : path.segments) {
    double count = 1;
    if (s.isArc()) {
      const geo::ArcInfo a = geo::arcInfo(s);
      // A chord that strays from the arc by the tolerance spans 2*acos(1 - tolerance/radius). With
      // a tolerance of 0.01 and a radius of 1 that is 0.283 rad, so a half circle takes 12 chords.
      // The clamp to -1 keeps acos defined when the radius is below half the tolerance.
      count = std::max(1.0, std::ceil(a.sweep / (2 * std::acos(std::max(-1.0, 1 - NEST_TOL / a.radius)))));
    }
    // Must come before the casts below, since converting a non-finite or huge double to an integer
    // is undefined.
    if (!std::isfinite(count) || total + count > CONTOUR_POINT_LIMIT)
      throw UserError("Open cut line is too complex");
    total += static_cast<std::size_t>(count);
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
      // Each segment adds its start and inner points but not its end; the next segment's start
      // supplies that, and the last end is added after the loop.
      if (i == 0) {
        add(s.start);
        continue;
      }
      geo::Point p;
      try {
        p = geo::along(s, static_cast<double>(i) / count);
      } catch (const UserError&) {
        throw UserError("Open cut line coordinates are out of valid range");
      }
      add(p);
    }
  }
  if (!path.segments.empty()) add(path.segments.back().end);
  return line;
}

// Clipper returns clipped open paths only through a PolyTree. Even-odd fill leaves out the
// stretches that cross a hole of the part.
double lineLengthInside(const Polygon& line, const Polygons& contours) {
  ClipperLib::Clipper c;
  c.AddPath(line, ClipperLib::ptSubject, false);
  c.AddPaths(contours, ClipperLib::ptClip, true);
  ClipperLib::PolyTree tree;
  c.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  Polygons open;
  ClipperLib::OpenPathsFromPolyTree(tree, open);
  double len = 0;
  for (const auto& piece : open) {
    for (std::size_t i = 1; i < piece.size(); ++i)
      len += std::hypot(toMm(piece[i].X - piece[i - 1].X), toMm(piece[i].Y - piece[i - 1].Y));
  }
  return len;
}

} // namespace

std::vector<Overlap> overlapReport(const std::vector<geo::Path>& paths, const OverlapOptions& options) {
  std::map<Key, std::pair<std::size_t, bool>> seen; // first path index and whether it is closed
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const geo::Path& p = paths[i];
    if (p.layer != "CUT") continue;
    for (const auto& s : p.segments) {
      const auto [it, fresh] = seen.emplace(edgeKey(p.partId, s), std::make_pair(i, p.closed));
      if (fresh) continue;
      // emplace keeps the first path that used the edge, so later ones are compared with that one.
      // The part id is in the key, so an edge common to two different parts does not count as a
      // repeat. An edge repeated inside one path is an error even with shared edges allowed.
      const bool shared = options.allowSharedEdges && p.closed && it->second.second && it->second.first != i;
      if (!shared) throw UserError("Duplicate cut edges in the same group: " + p.partId);
    }
  }

  std::vector<PartPolys> parts;
  std::map<std::string, std::size_t> index;
  for (const auto& p : paths) {
    if (p.layer != "CUT" || !p.closed) continue;
    auto [it, fresh] = index.emplace(p.partId, parts.size());
    if (fresh) parts.push_back(PartPolys{p.partId, {}, {}});
    parts[it->second].contours.push_back(contourPolygon(p, NEST_TOL));
  }
  for (auto& pp : parts)
    pp.box = boxOf(pp.contours);

  std::vector<Overlap> within, between, open;
  for (const auto& pp : parts) {
    for (std::size_t a = 0; a < pp.contours.size(); ++a) {
      for (std::size_t b = a + 1; b < pp.contours.size(); ++b) {
        const double x = intersectionArea(Polygons{pp.contours[a]}, Polygons{pp.contours[b]});
        if (!(x > NEST_AREA_EPS)) continue;
        const double areaA = std::fabs(areaToMm2(ClipperLib::Area(pp.contours[a])));
        const double areaB = std::fabs(areaToMm2(ClipperLib::Area(pp.contours[b])));
        // A contour wholly inside a larger one is an ordinary hole and passes: 400 mm² inside
        // 10000 gives x = 400, leaves 0 uncovered, and the areas differ. If half of that hole
        // sticks out, x = 200 and 200 stays uncovered, so it is reported. The equal-area test
        // catches duplicates, which also leave nothing uncovered.
        if (std::min(areaA, areaB) - x > NEST_AREA_EPS || std::fabs(areaA - areaB) <= NEST_AREA_EPS)
          within.push_back(Overlap{pp.id, pp.id, x, std::nullopt, 0});
      }
    }
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    for (std::size_t j = i + 1; j < parts.size(); ++j) {
      if (!boxesOverlap(parts[i].box, parts[j].box)) continue;
      // With even-odd fill a part lying in another part's hole has no common area with it.
      const double x = intersectionArea(parts[i].contours, parts[j].contours);
      if (x > NEST_AREA_EPS) between.push_back(Overlap{parts[i].id, parts[j].id, x, std::nullopt, 0});
    }
  }
  for (const auto& p : paths) {
    if (p.layer != "CUT" || p.closed) continue;
    const Polygon line = openLine(p);
    if (line.size() < 2) continue;
    const GridBox lineBox = boxOf(line);
    for (const auto& other : parts) {
      if (other.id == p.partId) continue;
      // The comparison is strict because a horizontal or vertical line has a box of no height or
      // width, which must still count as meeting the part.
      const bool apart = lineBox.maxX < other.box.minX || other.box.maxX < lineBox.minX ||
                         lineBox.maxY < other.box.minY || other.box.maxY < lineBox.minY;
      if (apart) continue;
      const double len = lineLengthInside(line, other.contours);
      if (len > NEST_TOL) open.push_back(Overlap{p.partId, other.id, 0, std::string("open"), len});
    }
  }
  within.insert(within.end(), between.begin(), between.end());
  within.insert(within.end(), open.begin(), open.end());
  return within;
}

} // namespace pf::nest
