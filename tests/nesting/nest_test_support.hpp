#pragma once
// Test shapes for nesting and a validity check of a nested layout that shares nothing with the nester but
// Clipper's intersection: its own sampling of the placed entities, its own distance measure.
#include "geometry/primitives.hpp"
#include "geometry/types.hpp"
#include "nesting/nesting_layout.hpp"
#include "support/sheet_builders.hpp"

#include <clipper.hpp>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace pf::nest::test {

inline geo::Entity closedPolyline(std::vector<geo::Point> pts, std::string layer = "CUT") {
  geo::Entity e;
  e.type = geo::EntityType::Polyline;
  e.layer = std::move(layer);
  e.points = std::move(pts);
  e.bulges.assign(e.points.size(), 0.0);
  e.closed = true;
  return e;
}

inline std::vector<geo::Entity> rectangle(double w, double h) {
  return {closedPolyline({{0, 0}, {w, 0}, {w, h}, {0, h}})};
}

// An L: w × h with a (w - t) × (h - t) corner cut away.
inline std::vector<geo::Entity> lShape(double w, double h, double t) {
  return {closedPolyline({{0, 0}, {w, 0}, {w, t}, {t, t}, {t, h}, {0, h}})};
}

// A U opening upwards: w × h, walls t thick.
inline std::vector<geo::Entity> uShape(double w, double h, double t) {
  return {closedPolyline({{0, 0}, {w, 0}, {w, h}, {w - t, h}, {w - t, t}, {t, t}, {t, h}, {0, h}})};
}

// A w × h plate with a round hole of radius r in its middle.
inline std::vector<geo::Entity> plateWithHole(double w, double h, double r) {
  auto e = rectangle(w, h);
  e.push_back(::pf::test::circleEntity("CUT", {w / 2, h / 2}, r));
  return e;
}

inline const PartRecord& addShape(NestingLayout& l, std::vector<geo::Entity> entities,
                                  const std::string& id = "") {
  PartRecord p;
  p.id = id.empty() ? nextPartId(l) : id;
  p.entities = std::move(entities);
  return l.addPart(std::move(p));
}

// Every CUT entity of a placed part as closed rings of points, arcs cut into chords of at most 1° (only
// closed polylines and circles, which is what the test shapes use).
inline std::vector<std::vector<geo::Point>> rings(const geo::PlacedPart& part) {
  std::vector<std::vector<geo::Point>> out;
  for (const auto& e : part.entities) {
    if (e.layer != "CUT") continue;
    std::vector<geo::Point> ring;
    for (const auto& s : geo::segments(e)) {
      const int n = s.isArc() ? std::max(1, static_cast<int>(std::ceil(geo::deg(geo::arcInfo(s).sweep)))) : 1;
      for (int i = 0; i < n; ++i)
        ring.push_back(geo::along(s, static_cast<double>(i) / n));
    }
    out.push_back(std::move(ring));
  }
  return out;
}

inline ClipperLib::Paths clipperRings(const std::vector<std::vector<geo::Point>>& rs) {
  ClipperLib::Paths out;
  for (const auto& r : rs) {
    ClipperLib::Path p;
    for (const auto& q : r)
      p.emplace_back(std::llround(q.x * 1e4), std::llround(q.y * 1e4));
    out.push_back(p);
  }
  return out;
}

inline double pointSegment(geo::Point p, geo::Point a, geo::Point b) {
  const double vx = b.x - a.x, vy = b.y - a.y;
  const double len2 = vx * vx + vy * vy;
  const double t = len2 > 0 ? std::clamp(((p.x - a.x) * vx + (p.y - a.y) * vy) / len2, 0.0, 1.0) : 0;
  return std::hypot(p.x - a.x - t * vx, p.y - a.y - t * vy);
}

// Smallest distance between the boundaries of two ring sets (vertex to edge both ways).
inline double ringDistance(const std::vector<std::vector<geo::Point>>& a,
                           const std::vector<std::vector<geo::Point>>& b) {
  double best = INFINITY;
  const auto oneWay = [&](const auto& from, const auto& to) {
    for (const auto& r : from) {
      for (const auto& p : r) {
        for (const auto& s : to) {
          for (std::size_t i = 0; i < s.size(); ++i)
            best = std::min(best, pointSegment(p, s[i], s[(i + 1) % s.size()]));
        }
      }
    }
  };
  oneWay(a, b);
  oneWay(b, a);
  return best;
}

// No two sheet parts overlap (their outlines shrunk by 1e-4 mm do not intersect), every pair is at least
// `spacing` - 1e-4 mm apart, and every part lies within the sheet less the margin.
inline void expectValidNesting(const NestingLayout& l, double spacing, double margin) {
  const auto parts = l.placed();
  std::vector<ClipperLib::Paths> shrunk;
  std::vector<std::vector<std::vector<geo::Point>>> all;
  for (const auto& p : parts) {
    const auto rs = rings(p);
    all.push_back(rs);
    // Holes must turn the other way before shrinking, or the offset fills them.
    ClipperLib::Paths proper;
    ClipperLib::SimplifyPolygons(clipperRings(rs), proper, ClipperLib::pftEvenOdd);
    ClipperLib::ClipperOffset off;
    off.AddPaths(proper, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::Paths s;
    off.Execute(s, -1.0);
    shrunk.push_back(s);
    const geo::Bounds b = *p.bounds;
    EXPECT_GE(b.minX, margin - 1e-6) << p.id;
    EXPECT_GE(b.minY, margin - 1e-6) << p.id;
    EXPECT_LE(b.maxX, l.stock().width - margin + 1e-6) << p.id;
    EXPECT_LE(b.maxY, l.stock().height - margin + 1e-6) << p.id;
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    for (std::size_t j = i + 1; j < parts.size(); ++j) {
      const geo::Bounds a = *parts[i].bounds, b = *parts[j].bounds;
      if (a.maxX + spacing < b.minX || b.maxX + spacing < a.minX || a.maxY + spacing < b.minY ||
          b.maxY + spacing < a.minY)
        continue;
      ClipperLib::Clipper c;
      c.AddPaths(shrunk[i], ClipperLib::ptSubject, true);
      c.AddPaths(shrunk[j], ClipperLib::ptClip, true);
      ClipperLib::Paths x;
      c.Execute(ClipperLib::ctIntersection, x, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
      double area = 0;
      for (const auto& q : x)
        area += std::fabs(ClipperLib::Area(q)) / 1e8;
      EXPECT_TRUE(x.empty()) << parts[i].id << " overlaps " << parts[j].id << " by " << area << " mm² at "
                             << l.part(parts[j].id)->transform.dx << ", " << l.part(parts[j].id)->transform.dy
                             << " angle " << l.part(parts[j].id)->transform.angle;
      if (spacing > 0) {
        EXPECT_GE(ringDistance(all[i], all[j]), spacing - 1e-4) << parts[i].id << " / " << parts[j].id;
      }
    }
  }
}

} // namespace pf::nest::test
