#pragma once
// Paths and layouts for the machine suites: rectangles, full circles and plates with holes, in mm.
#include "geometry/layout.hpp"
#include "geometry/types.hpp"

#include <string>
#include <vector>

namespace pf::test {

inline geo::Segment lineSeg(geo::Point a, geo::Point b) {
  return {a, b, std::nullopt, false};
}

inline geo::Segment arcSeg(geo::Point a, geo::Point b, geo::Point c, bool clockwise) {
  return {a, b, c, clockwise};
}

// Counterclockwise from the lower-left corner.
inline geo::Path rectPath(double x, double y, double w, double h, std::string part = "sheet") {
  geo::Path p;
  p.partId = std::move(part);
  p.layer = "CUT";
  p.segments = {lineSeg({x, y}, {x + w, y}), lineSeg({x + w, y}, {x + w, y + h}),
                lineSeg({x + w, y + h}, {x, y + h}), lineSeg({x, y + h}, {x, y})};
  p.closed = true;
  p.area = w * h;
  return p;
}

// Two half arcs, counterclockwise unless told, starting at the rightmost point.
inline geo::Path circlePath(double cx, double cy, double r, bool clockwise = false,
                            std::string part = "sheet") {
  geo::Path p;
  p.partId = std::move(part);
  p.layer = "CUT";
  const geo::Point a{cx + r, cy}, b{cx - r, cy}, c{cx, cy};
  p.segments = {arcSeg(a, b, c, clockwise), arcSeg(b, a, c, clockwise)};
  p.closed = true;
  p.area = 3.141592653589793 * r * r;
  return p;
}

inline geo::Entity line(geo::Point a, geo::Point b, std::string layer = "CUT") {
  geo::Entity e;
  e.type = geo::EntityType::Line;
  e.layer = std::move(layer);
  e.points = {a, b};
  return e;
}

inline geo::Entity circle(geo::Point c, double r, std::string layer = "CUT") {
  geo::Entity e;
  e.type = geo::EntityType::Circle;
  e.layer = std::move(layer);
  e.points = {c};
  e.x = c.x;
  e.y = c.y;
  e.r = r;
  return e;
}

inline std::vector<geo::Entity> rectEntities(double x, double y, double w, double h) {
  return {line({x, y}, {x + w, y}), line({x + w, y}, {x + w, y + h}), line({x + w, y + h}, {x, y + h}),
          line({x, y + h}, {x, y})};
}

inline geo::PlacedPart part(std::string id, std::vector<geo::Entity> entities) {
  geo::PlacedPart p;
  p.id = std::move(id);
  p.entities = std::move(entities);
  return p;
}

// A 200 x 100 plate at (x, y) with a round hole of radius 25 at its centre.
inline geo::PlacedPart plateWithHole(std::string id, double x = 0, double y = 0) {
  auto e = rectEntities(x, y, 200, 100);
  e.push_back(circle({x + 100, y + 50}, 25));
  return part(std::move(id), std::move(e));
}

} // namespace pf::test
