/*
 * Tests the packing steps that lie beneath automatic nesting, one at a time. Outlines go into
 * makePackProblem, which gives shapes with their allowed orientations; no-fit polygons tell where
 * two of them would overlap; a Placer turns an order of items into positions, and searchBest looks
 * for a better order. Coordinates are whole grid units, so positions can be compared exactly,
 * while areas get a tolerance for rounding. Several tests check a fast path against a slower
 * calculation of the same thing.
 */
#include "nest_test_support.hpp"
#include "nesting/nest_search.hpp"
#include "nesting/nesting_layout.hpp"
#include "nesting/no_fit_polygon.hpp"
#include "nesting/outline.hpp"
#include "nesting/pack_problem.hpp"
#include "nesting/placer.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace pf::nest {
namespace {

using test::addShape;
using test::rectangle;

// Holds equal outlines together with the inputs that point at them. The inputs are made in a
// second loop, when the outline vector no longer grows. A copied object would still point into the
// outlines of the original, so build one in place.
struct Parts {
  std::vector<Outline> outlines;
  std::vector<PackInput> inputs;
  Parts(const std::vector<geo::Entity>& shape, int copies) {
    outlines.reserve(static_cast<std::size_t>(copies));
    for (int i = 0; i < copies; ++i)
      outlines.push_back(partOutline(shape));
    for (const auto& o : outlines)
      inputs.push_back(PackInput{&o});
  }
};

TEST(NestSearch, TheHeightFloorIsTheTallestPartOrTheAreaOverTheWidth) {
  struct Case {
    const char* name;
    double w, h;
    int copies;
    std::vector<double> rotations;
    double spacing, margin, sheetWidth, sheetHeight;
    double floorMm; // -1: no floor (a part fits nowhere)
  };
  // Ten parts of 5,000 mm² on a width of 200 need at least 250 mm. Eighteen have 90,000 mm²; over
  // the 1000 - 2 × 50 = 900 mm between the margins that is 100, and the bottom margin makes it
  // 150. In the last case the part is 100 wide, the sheet 80, and turning is not allowed.
  const Case cases[] = {
      {"one part, lying flat", 100, 50, 1, {0, 90}, 0, 0, 1000, 1000, 50},
      {"one part, standing only", 50, 100, 1, {0}, 0, 0, 1000, 1000, 100},
      {"many parts: their area over the width", 100, 50, 10, {0}, 0, 0, 200, 1000, 250},
      {"spacing and margin keep the edge gap", 100, 50, 1, {0}, 5, 2, 1000, 1000, 7 + 50},
      {"area over the width between the edge gaps", 100, 50, 18, {0}, 0, 50, 1000, 1000, 50 + 90000.0 / 900},
      {"a part too large for the sheet", 100, 50, 1, {0}, 0, 0, 80, 1000, -1},
  };
  for (const auto& c : cases) {
    const Parts parts(rectangle(c.w, c.h), c.copies);
    const PackProblem pb =
        makePackProblem(parts.inputs, c.rotations, c.spacing, c.margin, c.sheetWidth, c.sheetHeight);
    const Coord floor = heightFloor(pb);
    // The largest Coord stands for "no floor". It is compared as it is, since it is a marker and
    // not a height to convert to mm.
    if (c.floorMm < 0)
      EXPECT_EQ(floor, std::numeric_limits<Coord>::max()) << c.name;
    else
      EXPECT_NEAR(toMm(floor), c.floorMm, 1e-3) << c.name;
  }
}

TEST(NestSearch, APassAtTheFloorEndsABudgetedSearchAtOnce) {
  // Every part lies on the sheet's bottom edge in the first pass: no later pass can be lower.
  const Parts parts(rectangle(100, 50), 3);
  // The three parts need 3 × 100 mm and their 2 mm spacings, so they fit in one row across the
  // sheet of 1000. The top is then at 2 + 50 = 52 mm, which is also the floor.
  const PackProblem pb = makePackProblem(parts.inputs, {0, 90}, 2, 0, 1000, 1000);
  SearchOptions o;
  o.maxMs = 3500;
  o.threads = 2;
  const SearchResult r = searchBest(pb, o);
  EXPECT_TRUE(r.best.complete);
  EXPECT_TRUE(r.best.unplaced.empty());
  EXPECT_EQ(r.best.usedTop, heightFloor(pb));
  // No search step ran although the time budget was 3.5 seconds, so the search ended because of
  // the floor and not the clock.
  EXPECT_EQ(r.steps, 0u);

  NestingLayout l(Stock{1000, 1000});
  for (int i = 0; i < 3; ++i)
    addShape(l, rectangle(100, 50));
  // The same shortcut must work through autoNest with its default options; without spacing the
  // used height is the part's own 50 mm.
  NestOptions defaults;
  defaults.gap = 0;
  const NestResult nested = l.autoNest(defaults);
  EXPECT_EQ(nested.placed, 3);
  EXPECT_NEAR(nested.usedHeight, 50, 1e-9);
  EXPECT_EQ(nested.steps, 0u);
}

// Measures the region covered by exactly one of the two polygon sets, in square grid units.
// Clipper gives holes a negative area, and taking each ring's absolute value adds them, so the
// result can overstate the difference but never hide one.
double xorArea(const Polygons& a, const Polygons& b) {
  ClipperLib::Clipper c;
  c.AddPaths(a, ClipperLib::ptSubject, true);
  c.AddPaths(b, ClipperLib::ptClip, true);
  Polygons x;
  c.Execute(ClipperLib::ctXor, x, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  double area = 0;
  for (const auto& r : x)
    area += std::fabs(ClipperLib::Area(r));
  return area;
}

// Total length of the rings in grid units. Multiplied by a distance, it gives the area of a strip
// that wide along the outline, which turns a permitted shift of the edges into a limit for
// xorArea.
double perimeter(const Polygons& polys) {
  double l = 0;
  for (const auto& r : polys) {
    for (std::size_t i = 0; i < r.size(); ++i) {
      const auto& p = r[i];
      // The index wraps around, so the edge from the last point back to the first is counted.
      const auto& q = r[(i + 1) % r.size()];
      l += std::hypot(static_cast<double>(q.X - p.X), static_cast<double>(q.Y - p.Y));
    }
  }
  return l;
}

TEST(NestSearch, TurnedOrientationsShareTheNoFitPolygonsOfTheirUprightPair) {
  struct Case {
    const char* name;
    std::vector<geo::Entity> a, b;
    bool mirrorB;
    double spacing;
  };
  const Case cases[] = {
      {"an L around a U, touching", test::lShape(200, 150, 50), test::uShape(180, 120, 40), false, 0},
      {"a plate with a hole around an L, spaced", test::plateWithHole(300, 200, 70), test::lShape(80, 60, 20),
       false, 3},
      {"an L around its mirror image, spaced", test::lShape(200, 150, 50), test::lShape(200, 150, 50), true,
       2},
  };
  for (const auto& c : cases) {
    const Outline oa = partOutline(c.a), ob = partOutline(c.b);
    const PackProblem pb = makePackProblem({PackInput{&oa}, PackInput{&ob, c.mirrorB}}, {0, 90, 180, 270},
                                           c.spacing, 0, 2000, 2000);
    // The mirrored L must stay a shape of its own and not be merged with the plain one.
    ASSERT_EQ(pb.shapes.size(), 2u) << c.name;
    for (const auto& shape : pb.shapes) {
      // Each turned orientation is its part turned: within a grid unit of the outline turned directly.
      for (const auto& o : shape.orientations) {
        // All four angles are multiples of 90 degrees, so each orientation must know its number of
        // quarter turns.
        ASSERT_GE(o.quarterTurns, 0) << c.name;
        // Finds the outline by the shape's place in the list, which holds because the shapes
        // follow the order of the two inputs.
        const Outline& outline = &shape == &pb.shapes[0] ? oa : ob;
        geo::Transform t;
        t.angle = o.angle;
        t.mirrorX = &shape == &pb.shapes[1] && c.mirrorB;
        const Polygons direct = transformPolys(outline.polys, t);
        ASSERT_EQ(direct.size(), o.raw.size()) << c.name;
        for (std::size_t r = 0; r < direct.size(); ++r) {
          // The points are compared index by index, so both rings must have the same number of
          // points and start at the same one.
          ASSERT_EQ(direct[r].size(), o.raw[r].size()) << c.name;
          for (std::size_t i = 0; i < direct[r].size(); ++i) {
            EXPECT_LE(std::abs(direct[r][i].X - o.raw[r][i].X), 1) << c.name;
            EXPECT_LE(std::abs(direct[r][i].Y - o.raw[r][i].Y), 1) << c.name;
          }
        }
      }
    }
    // The shared polygon of every pair is the one computed for that pair alone, up to rounding.
    NoFitCache cache;
    int turned = 0;
    // Goes through every ordered pair, a shape with itself included: 8 orientations around 8, or
    // 64 pairs. They share one cache, so later pairs can draw on polygons made for earlier ones.
    for (const auto& sa : pb.shapes) {
      for (const auto& a : sa.orientations) {
        for (const auto& sb : pb.shapes) {
          for (const auto& b : sb.orientations) {
            const NoFit alone = noFitPolygon(a.obstacle, b.moving);
            const auto shared = sharedNoFit(pb, a, b, cache);
            ASSERT_FALSE(alone.polys.empty()) << c.name;
            // Allows the outlines to be about two grid units apart along their whole length, as
            // the shared polygon is turned and moved after it was rounded.
            EXPECT_LE(xorArea(alone.polys, shared->polys), 2 * perimeter(alone.polys))
                << c.name << ", " << a.angle << "° around " << b.angle << "°";
            EXPECT_LE(std::abs(alone.box.minX - shared->box.minX), 2) << c.name;
            EXPECT_LE(std::abs(alone.box.maxY - shared->box.maxY), 2) << c.name;
            turned += a.quarterTurns > 0;
          }
        }
      }
    }
    // Two shapes with 3 turned orientations each, against 2 × 4 others, make 48. The number would
    // drop if orientations were left out or merged, and the comparison above would then prove less
    // than it seems to.
    EXPECT_EQ(turned, 2 * 3 * 2 * 4) << c.name;
  }
}

// The no-fit polygon as Clipper's Minkowski sum of whole rings in one call gives it: the reference that the
// sums over a few obstacle edges at a time must match.
Polygons wholeRingNoFit(const Polygons& obstacle, const Polygons& moving) {
  ClipperLib::Clipper c;
  // Each ring of the moving part adds its own sum, and the union at the end joins them.
  for (const auto& ring : moving) {
    Polygon pattern;
    for (const auto& p : ring)
      pattern.emplace_back(-p.X, -p.Y);
    Polygons sum;
    ClipperLib::MinkowskiSum(pattern, obstacle, sum, true);
    c.AddPaths(sum, ClipperLib::ptSubject, true);
    // The sum of two rings covers the positions where their edges cross. This copy of the
    // reflected ring, set on an obstacle vertex, adds those where the moving ring surrounds the
    // obstacle without touching it; otherwise they would remain as a false hole.
    Polygon over = pattern;
    for (auto& p : over) {
      p.X += obstacle.front().front().X;
      p.Y += obstacle.front().front().Y;
    }
    c.AddPath(over, ClipperLib::ptSubject, true);
  }
  Polygons sum;
  c.Execute(ClipperLib::ctUnion, sum, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  ClipperLib::ClipperOffset off(2);
  off.AddPaths(sum, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
  Polygons shrunk;
  // Shrinks the result by one grid unit, so that a position of exact contact lies outside the
  // polygon and parts may touch.
  off.Execute(shrunk, -1.0);
  return shrunk;
}

TEST(NestSearch, TheNoFitPolygonIsTheMinkowskiSumOfTheWholeRings) {
  struct Case {
    const char* name;
    std::vector<geo::Entity> obstacle, moving;
    double spacing;
  };
  const Case cases[] = {
      {"an L around a U", test::lShape(200, 150, 50), test::uShape(180, 120, 40), 0},
      {"a U around an L, spaced", test::uShape(180, 120, 40), test::lShape(200, 150, 50), 3},
      {"a plate whose hole takes a small square", test::plateWithHole(300, 200, 70), rectangle(40, 30), 2},
      {"a plate around a square as wide as its hole", test::plateWithHole(300, 200, 70), rectangle(140, 30),
       0},
      {"a square around a smaller square", rectangle(50, 50), rectangle(40, 40), 0},
  };
  for (const auto& c : cases) {
    const Outline a = partOutline(c.obstacle), b = partOutline(c.moving);
    const PackProblem pb = makePackProblem({PackInput{&a}, PackInput{&b}}, {0, 90}, c.spacing, 0, 2000, 2000);
    ASSERT_EQ(pb.shapes.size(), 2u) << c.name;
    for (const auto& turned : pb.shapes[1].orientations) {
      // Only the moving part is turned, by 0 and 90 degrees; the obstacle keeps its first
      // orientation.
      const OrientedShape& obstacle = pb.shapes[0].orientations[0];
      const NoFit nf = noFitPolygon(obstacle.obstacle, turned.moving);
      const Polygons reference = wholeRingNoFit(obstacle.obstacle, turned.moving);
      ASSERT_FALSE(nf.polys.empty()) << c.name;
      // The ring count catches a lost or an extra hole, even one too small to show in the area
      // comparison.
      EXPECT_EQ(nf.polys.size(), reference.size()) << c.name << " at " << turned.angle << "°";
      // Half the tolerance of the previous test: both polygons are computed directly in this
      // orientation, so one grid unit along the outline is enough.
      EXPECT_LE(xorArea(nf.polys, reference), perimeter(reference))
          << c.name << " at " << turned.angle << "°";
      EXPECT_EQ(nf.winding.size(), nf.polys.size()) << c.name;
    }
  }
}

TEST(NestSearch, OnceEveryPartIsPlacedOnlyAGainOfOnePercentInHeightRestartsTheStall) {
  struct Case {
    const char* name;
    int unplaced;
    double area, bestArea;
    Coord top, countedTop;
    bool restarts;
  };
  // The height counted last is 1000, so 1 % means 990 or lower, and 991 is not enough. While a
  // part is still unplaced, even 999 restarts the stall.
  const Case cases[] = {
      {"more area placed", 0, 101, 100, 1000, 1000, true},
      {"parts still unplaced, a little lower", 1, 100, 100, 999, 1000, true},
      {"every part placed, 1 % lower", 0, 100, 100, 990, 1000, true},
      {"every part placed, less than 1 % lower", 0, 100, 100, 991, 1000, false},
  };
  for (const auto& c : cases) {
    PassResult r;
    // Only the number of unplaced items matters here, so the entries are all zero.
    r.unplaced.assign(static_cast<std::size_t>(c.unplaced), 0);
    r.placedArea = c.area;
    r.usedTop = c.top;
    EXPECT_EQ(restartsStall(r, c.bestArea, c.countedTop), c.restarts) << c.name;
  }
}

TEST(NestSearch, APositionIsStrictlyInsideANoFitPolygonOnlyOffItsEdgesAndOutOfItsHoles) {
  // A 100 × 100 mm frame with a 60 × 60 mm window around a 10 × 10 mm square: the square's reference point
  // may sit in the window, shrunk by the square's size, and outside the frame grown by it.
  const Outline frame = partOutline({test::closedPolyline({{0, 0}, {100, 0}, {100, 100}, {0, 100}}),
                                     test::closedPolyline({{20, 20}, {80, 20}, {80, 80}, {20, 80}})});
  const Outline square = partOutline(rectangle(10, 10));
  // The square's reference point is its lower left corner. In the window it may thus stand from 20
  // to 80 - 10 = 70 both ways, and the frame blocks it from -10 to 100 on the outside.
  const PackProblem pb = makePackProblem({PackInput{&frame}, PackInput{&square}}, {0}, 0, 0, 1000, 1000);
  const NoFit nf = noFitPolygon(pb.shapes[0].orientations[0].obstacle, pb.shapes[1].orientations[0].moving);
  struct Case {
    const char* name;
    double x, y;
    bool inside;
  };
  // Positions on an edge of the polygon count as free, since parts may touch. The one 0.0001 mm
  // past contact on the left must be free too, or rounding would forbid a tight fit.
  const Case cases[] = {
      {"on the frame", 10, 50, true},
      {"in the frame's corner", -5, -5, true},
      {"in the window", 50, 50, false},
      {"on the window's edge", 20, 50, false},
      {"touching the frame from the left", -10 + 1e-4, 50, false},
      {"outside", -20, 50, false},
      {"beyond the far corner", 150, 150, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(strictlyInside(nf, GridPoint(toGrid(c.x), toGrid(c.y))), c.inside) << c.name;
}

TEST(NestSearch, APassThatTakesOverAKeptBeginningEndsAsTheSamePassRunFromTheStart) {
  // Sixteen items: 0 to 5 are Ls, 6 to 11 are Us and 12 to 15 are plates with a hole. The vector
  // is complete before the inputs take addresses of its elements, as later growth could move them.
  std::vector<Outline> outlines;
  for (int i = 0; i < 6; ++i)
    outlines.push_back(partOutline(test::lShape(200, 150, 50)));
  for (int i = 0; i < 6; ++i)
    outlines.push_back(partOutline(test::uShape(180, 120, 40)));
  for (int i = 0; i < 4; ++i)
    outlines.push_back(partOutline(test::plateWithHole(160, 120, 40)));
  std::vector<PackInput> inputs;
  for (const auto& o : outlines)
    inputs.push_back(PackInput{&o});
  const PackProblem pb = makePackProblem(inputs, {0, 90, 180, 270}, 3, 0, 600, 500);
  Genome kept;
  kept.order = areaOrder(pb);
  struct Case {
    const char* name;
    std::size_t swapA, swapB; // positions swapped in the order
    int turnItem;             // an item held to its second orientation, or -1
    PlaceRule rule;
  };
  // The cases differ in how much of the kept pass can be used again. Swapping positions 14 and 15
  // leaves the first 14 items unchanged, while swapping 0 and 1 changes the order from the very
  // start. Equal swap positions leave the order as it is.
  const Case cases[] = {
      {"the last two swapped", 14, 15, -1, PlaceRule::BottomLeft},
      {"two in the middle swapped", 6, 9, -1, PlaceRule::BottomLeft},
      {"the first two swapped", 0, 1, -1, PlaceRule::BottomLeft},
      {"one item turned", 0, 0, 11, PlaceRule::BottomLeft},
      {"the other rule", 0, 0, -1, PlaceRule::LowestTop},
  };
  for (const auto& c : cases) {
    Genome next = kept;
    std::swap(next.order[c.swapA], next.order[c.swapB]);
    if (c.turnItem >= 0) {
      // An entry of -1 leaves the item free to take any orientation; only the chosen item is held
      // to its second one.
      next.orientation.assign(pb.itemShape.size(), -1);
      next.orientation[static_cast<std::size_t>(c.turnItem)] = 1;
    }
    next.rule = c.rule;
    // Both placers use the same polygons, so a difference can only come from the way the pass was
    // run.
    NoFitCache cache;
    Placer taking(pb, cache);
    taking.run(kept, Deadline{});
    // Must follow the run of the kept order and come before the next one, since it marks that pass
    // as the beginning the next run may take over.
    taking.keep();
    const PassResult took = taking.run(next, Deadline{});
    // This placer has kept nothing, so it has to place every item from the start and serves as the
    // reference.
    Placer fresh(pb, cache);
    const PassResult alone = fresh.run(next, Deadline{});
    ASSERT_EQ(took.placements.size(), alone.placements.size()) << c.name;
    for (std::size_t i = 0; i < alone.placements.size(); ++i) {
      ASSERT_EQ(took.placements[i].has_value(), alone.placements[i].has_value()) << c.name << ", item " << i;
      // Neither pass placed this item, so there is no position to compare.
      if (!alone.placements[i]) continue;
      EXPECT_EQ(took.placements[i]->orientation, alone.placements[i]->orientation)
          << c.name << ", item " << i;
      EXPECT_EQ(took.placements[i]->ox, alone.placements[i]->ox) << c.name << ", item " << i;
      EXPECT_EQ(took.placements[i]->oy, alone.placements[i]->oy) << c.name << ", item " << i;
    }
    EXPECT_EQ(took.unplaced, alone.unplaced) << c.name;
    EXPECT_EQ(took.usedTop, alone.usedTop) << c.name;
    // The area is a sum of floating-point numbers and gets a small tolerance, whereas positions
    // and height are whole grid units and must be equal.
    EXPECT_NEAR(took.placedArea, alone.placedArea, 1e-9) << c.name;
  }
}

} // namespace
} // namespace pf::nest
