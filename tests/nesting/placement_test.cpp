/*
 * Checks trial placements, turns and mirrors that keep the box centre, and the report of
 * overlapping cuts, all on a 1500 × 3000 mm sheet. Plain shapes are added to a layout under fixed
 * ids and moved to known coordinates, so that the expected gaps and areas can be worked out by
 * hand. The overlap tests first turn the layout into ordered paths and hand those to the report,
 * which either lists what overlaps or throws a UserError when cut edges repeat.
 */
#include "base/error.hpp"
#include "geometry/sheet_geometry.hpp"
#include "nest_test_support.hpp"
#include "nesting/nesting_layout.hpp"
#include "nesting/overlap_report.hpp"

#include <gtest/gtest.h>

namespace pf::nest {
namespace {

using test::addShape;
using test::rectangle;

TEST(CanPlace, SheetEdgesSpacingAndOverlaps) {
  NestingLayout l(Stock{1500, 3000});
  addShape(l, rectangle(100, 50), "a");
  addShape(l, rectangle(100, 50), "b");
  l.move("a", 200, 0);
  l.move("b", 500, 0);
  struct Case {
    const char* name;
    double dx, dy, gap;
    // Without a value the check runs at the angle the part already has, which is 0 here.
    std::optional<double> angle;
    bool ok;
    const char* reason;
  };
  // Part a covers x 200 to 300, so b, 100 mm wide, touches it at dx 100, overlaps it by 20 mm at
  // 120 and leaves 200 - 198.5 = 1.5 mm at 98.5. Turned by 90 degrees about its own origin, b
  // covers x from dx - 50 to dx: -10 to 40 sticks out, 100 to 150 fits.
  const Case cases[] = {
      {"flush on the left edge", 0, 0, 0, std::nullopt, true, ""},
      {"0.001 mm beyond it", -0.001, 0, 0, std::nullopt, false,
       "Outside sheet boundary (sheet size 1500×3000 mm)"},
      {"touching a neighbour", 100, 0, 0, std::nullopt, true, ""},
      {"overlapping a neighbour", 120, 0, 0, std::nullopt, false, "Align with a overlaps"},
      {"1.5 mm from a neighbour with spacing 2", 98.5, 0, 2, std::nullopt, false,
       "Align with a is too close; spacing less than 2 mm"},
      {"2 mm from a neighbour with spacing 2", 98, 0, 2, std::nullopt, true, ""},
      {"turned by 90 degrees it would stick out on the left", 40, 0, 0, 90.0, false,
       "Outside sheet boundary (sheet size 1500×3000 mm)"},
      {"turned by 90 degrees it fits beside the neighbour", 150, 0, 0, 90.0, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlaceOptions o;
    o.gap = c.gap;
    o.angle = c.angle;
    const PlacementCheck r = l.canPlace("b", c.dx, c.dy, o);
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.reason, c.reason);
  }
  EXPECT_EQ(l.part("b")->transform.dx, 500) << "the check changes nothing";
  EXPECT_EQ(l.part("b")->transform.angle, 0);
}

// Part a ends at x = 100. Moving b from 101 to 101.5 leaves 1.5 mm, still under the 2 mm asked
// for, yet it is accepted; at 99 the two share 1 mm and the old closeness no longer helps.
TEST(CanPlace, APairAlreadyTooCloseMayStayTooCloseButNeverOverlap) {
  NestingLayout l(Stock{1500, 3000});
  addShape(l, rectangle(100, 50), "a");
  addShape(l, rectangle(100, 50), "b");
  l.move("b", 101, 0); // 1 mm from a
  PlaceOptions o;
  o.gap = 2;
  EXPECT_TRUE(l.canPlace("b", 101.5, 0, o).ok);
  EXPECT_TRUE(l.canPlace("b", 110, 0, o).ok);
  EXPECT_EQ(l.canPlace("b", 99, 0, o).reason, "Align with a overlaps");
  const struct {
    std::function<void()> f;
    const char* message;
  } refusals[] = {
      {[&] { l.canPlace("zz", 0, 0); }, "Part not found: zz"},
      {[&] { l.canPlace("b", NAN, 0); }, "Position must be a finite number"},
      {[&] {
         l.canPlace("b", 0, 0, PlaceOptions{-1.0, std::nullopt});
       },
       "Part spacing must be a non-negative number in mm"},
      {[&] {
         l.canPlace("b", 0, 0, PlaceOptions{std::nullopt, INFINITY});
       },
       "Angle must be a finite number"},
  };
  for (const auto& r : refusals) {
    try {
      r.f();
      // Reached only when the call did not throw; an exception of another type passes the catch
      // and fails the test too.
      ADD_FAILURE() << r.message;
    } catch (const UserError& e) {
      EXPECT_STREQ(e.what(), r.message);
    }
  }
}

// The box starts at 450 to 550 by 480 to 520, centre (500, 500). A turn about the part's origin
// alone would carry the box away, so the offset has to change along with the angle.
TEST(TurnInPlace, KeepsTheBoxCentre) {
  NestingLayout l(Stock{1500, 3000});
  addShape(l, rectangle(100, 40), "p");
  l.move("p", 450, 480);
  l.rotateInPlace("p", 90);
  const auto b = *l.placed()[0].bounds;
  EXPECT_NEAR((b.minX + b.maxX) / 2, 500, 1e-9);
  EXPECT_NEAR((b.minY + b.maxY) / 2, 500, 1e-9);
  EXPECT_NEAR(b.width, 40, 1e-9);
  EXPECT_NEAR(b.height, 100, 1e-9);
  l.mirrorInPlace("p", "y");
  const auto m = *l.placed()[0].bounds;
  EXPECT_NEAR((m.minX + m.maxX) / 2, 500, 1e-9);
  EXPECT_TRUE(l.part("p")->transform.mirrorY);
}

std::vector<geo::Path> pathsOf(const NestingLayout& l, bool commonEdge = false) {
  geo::OrderedPathsConfig c;
  c.commonEdge = commonEdge;
  return geo::orderedPaths(l, c);
}

TEST(OverlapReport, FindsOverlapsBetweenAndWithinPartsAndIntrudingLines) {
  NestingLayout l(Stock{1500, 3000});
  addShape(l, test::plateWithHole(100, 100, 20), "ring");
  auto crossing = rectangle(50, 50);
  // This square covers x 25 to 75 and the first one 0 to 50, so they share 25 × 50 = 1250 mm²
  // inside one part.
  crossing.push_back(test::closedPolyline({{25, 0}, {75, 0}, {75, 50}, {25, 50}}));
  addShape(l, crossing, "crossing");
  l.move("crossing", 600, 0);
  addShape(l, rectangle(50, 50), "a");
  addShape(l, rectangle(50, 50), "b");
  l.move("a", 200, 0);
  l.move("b", 240, 10); // 10 × 40 mm over a
  std::vector<Overlap> r = overlapReport(pathsOf(l));
  ASSERT_EQ(r.size(), 2u) << "the ring's hole is no overlap";
  EXPECT_EQ(r[0].partA, "crossing");
  EXPECT_EQ(r[0].partB, "crossing");
  EXPECT_NEAR(r[0].area, 1250, 1e-6);
  EXPECT_EQ(r[1].partA, "a");
  EXPECT_EQ(r[1].partB, "b");
  EXPECT_NEAR(r[1].area, 400, 1e-6);

  NestingLayout lines(Stock{1500, 3000});
  addShape(lines, rectangle(50, 50), "box");
  for (const auto& [id, over] :
       std::vector<std::pair<std::string, double>>{{"short", 0.001}, {"long", 0.01}}) {
    // Each line starts `over` beyond the box edge at x = 50 and is then moved back by twice that,
    // so it ends up `over` inside: 50.01 - 0.02 = 49.99. The long one is also raised by 20 mm to
    // keep the two lines off each other.
    addShape(lines, {::pf::test::lineEntity("CUT", {50 + over, 10}, {80, 10})}, id);
    lines.move(id, -over * 2, id == "short" ? 0 : 20);
  }
  r = overlapReport(pathsOf(lines));
  ASSERT_EQ(r.size(), 1u) << "0.001 mm inside is tolerated, 0.01 mm is not";
  EXPECT_EQ(r[0].partA, "long");
  EXPECT_EQ(r[0].kind, "open");
  EXPECT_NEAR(r[0].length, 0.01, 1e-4);

  NestingLayout dup(Stock{1500, 3000});
  auto same = test::plateWithHole(100, 100, 20);
  // Entity 1 is the hole, so the part now holds the same circle twice.
  same.push_back(same[1]);
  addShape(dup, same, "d");
  try {
    overlapReport(pathsOf(dup));
    ADD_FAILURE() << "a circle drawn twice repeats its cut edges";
  } catch (const UserError& e) {
    EXPECT_STREQ(e.what(), "Duplicate cut edges in the same group: d");
  }
}

TEST(OverlapReport, SharedSeamsPassOnlyWithCommonEdgeCutting) {
  NestingLayout l(Stock{1500, 3000});
  auto pieces = rectangle(50, 50);
  // Both squares have the edge from (50, 0) to (50, 50); they touch there without sharing any
  // area.
  pieces.push_back(test::closedPolyline({{50, 0}, {100, 0}, {100, 50}, {50, 50}}));
  addShape(l, pieces, "two");
  OverlapOptions shared;
  shared.allowSharedEdges = true;
  EXPECT_TRUE(overlapReport(pathsOf(l), shared).empty());
  try {
    overlapReport(pathsOf(l));
    ADD_FAILURE() << "the seam is cut twice";
  } catch (const UserError& e) {
    EXPECT_STREQ(e.what(), "Duplicate cut edges in the same group: two");
  }
}

} // namespace
} // namespace pf::nest
