/*
 * Checks the conversion of a closed cutting path to a polygon on an integer grid: which loops are
 * refused, and that accepted ones run counterclockwise with arcs replaced by close chords.
 * Refusals are turned into strings, so good and bad loops can share one table.
 */
#include "base/error.hpp"
#include "geometry/contour_polygon.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace pf;
using namespace pf::geo;

namespace {

// The index wraps at the last point, so callers list each corner once: four points give four
// edges, the last returning to the first.
Path loop(std::vector<Point> pts) {
  Path p;
  p.layer = "CUT";
  for (std::size_t i = 0; i < pts.size(); ++i)
    p.segments.push_back({pts[i], pts[(i + 1) % pts.size()], std::nullopt, false});
  p.closed = true;
  return p;
}

// An empty string means the path was accepted. Only UserError is caught; any other exception fails
// the test.
std::string refusal(const Path& p) {
  try {
    contourPolygon(p);
  } catch (const UserError& e) {
    return e.what();
  }
  return "";
}

} // namespace

TEST(ContourPolygon, RefusesLoopsThatCrossTouchOrRetraceThemselves) {
  const char* const SELF = "Cutting requires closed contours without self-intersections";
  const struct {
    const char* name;
    Path path;
    const char* sentence;
  } cases[] = {
      {"square", loop({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), ""},
      {"bow tie", loop({{0, 0}, {10, 10}, {10, 0}, {0, 10}}), SELF},
      {"two squares touching at one corner",
       loop({{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}, {0, 10}}), SELF},
      {"a spike running back over its own edge", loop({{0, 0}, {10, 0}, {10, 10}, {10, 5}, {0, 10}}), SELF},
      {"a vertex touching another edge", loop({{0, 0}, {10, 0}, {10, 10}, {5, 0}, {0, 10}}), SELF},
      {"degenerate", loop({{0, 0}, {10, 0}, {20, 0}}), SELF},
  };
  for (const auto& c : cases)
    EXPECT_EQ(refusal(c.path), c.sentence) << c.name;
}

TEST(ContourPolygon, SamplesArcsWithinTheToleranceAndRunsCounterclockwise) {
  // A clockwise square comes back counterclockwise, on the 0.0001 mm grid.
  const GridPolygon square = contourPolygon(loop({{0, 0}, {0, 10}, {10, 10}, {10, 0}}));
  EXPECT_GT(doubleArea(square), 0);
  EXPECT_EQ(square.size(), 4u);
  // Twice the area of the 10 x 10 square is 200 square mm, scaled once per axis. Exact equality
  // holds because the corners lie on the grid.
  EXPECT_EQ(doubleArea(square), 2 * 100 * GRID_SCALE * GRID_SCALE);
  // A circle of radius 10 as two half arcs: every chord within 0.002 mm of the arc.
  Path circle;
  circle.layer = "CUT";
  circle.segments = {{{10, 0}, {-10, 0}, Point{0, 0}, false}, {{-10, 0}, {10, 0}, Point{0, 0}, false}};
  const GridPolygon poly = contourPolygon(circle);
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const GridPoint a = poly[i], b = poly[(i + 1) % poly.size()];
    // A chord is farthest from its arc at its midpoint, so that point alone is measured. Dividing
    // by 2.0 keeps the half grid step that integer division would drop.
    const double mx = (a.x + b.x) / 2.0 / GRID_SCALE, my = (a.y + b.y) / 2.0 / GRID_SCALE;
    // The extra 1e-4 allows for rounding the vertices to the grid. At radius 10, a 0.002 gap
    // corresponds to a chord about 0.4 long.
    EXPECT_LE(10 - std::hypot(mx, my), 0.002 + 1e-4);
  }
  EXPECT_EQ(refusal(circle), "");
}
