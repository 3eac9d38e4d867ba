/*
 * Lets geometry tests write shapes as plain numbers and compare errors as strings. The line and
 * circle helpers forward to the shared builders, arc and squareLines build on those two, and the
 * polyline helpers fill an Entity directly.
 */
#pragma once
// Small builders for geometry tests, in coordinates rather than points (the shared builders underneath).
#include "base/error.hpp"
#include "geometry/types.hpp"
#include "support/sheet_builders.hpp"

#include <string>
#include <vector>

namespace pf::geo::test {

inline Entity line(double x0, double y0, double x1, double y1, const std::string& layer = "CUT") {
  return ::pf::test::lineEntity(layer, {x0, y0}, {x1, y1});
}

inline Entity circle(double cx, double cy, double r, const std::string& layer = "CUT") {
  return ::pf::test::circleEntity(layer, {cx, cy}, r);
}

inline Entity arc(double cx, double cy, double r, double a0, double a1, bool clockwise = false) {
  Entity e = circle(cx, cy, r);
  e.type = EntityType::Arc;
  e.a0 = a0;
  e.a1 = a1;
  e.clockwise = clockwise;
  return e;
}

// Takes points and bulges as given, without checking that their lengths match.
inline Entity polyline(std::vector<Point> pts, std::vector<double> bulges, bool closed) {
  Entity e;
  e.type = EntityType::Polyline;
  e.layer = "CUT";
  e.points = std::move(pts);
  e.bulges = std::move(bulges);
  e.closed = closed;
  return e;
}

// Corners run counterclockwise if x0 < x1 and y0 < y1. The fourth side comes from the closed flag,
// so the first corner is not repeated.
inline Entity rect(double x0, double y0, double x1, double y1, const std::string& layer = "CUT") {
  Entity e;
  e.type = EntityType::Polyline;
  e.layer = layer;
  e.points = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  e.closed = true;
  return e;
}

// The four sides of a square as LINEs, counterclockwise from (x, y).
inline std::vector<Entity> squareLines(double x, double y, double s) {
  return {line(x, y, x + s, y), line(x + s, y, x + s, y + s), line(x + s, y + s, x, y + s),
          line(x, y + s, x, y)};
}

// Other exception types pass through and fail the test. "(no error)" marks a call that threw
// nothing.
template <class F> std::string messageOf(F&& f) {
  try {
    f();
  } catch (const pf::UserError& e) {
    return e.what();
  }
  return "(no error)";
}

} // namespace pf::geo::test
