/*
 * Checks how drawn entities become cutting paths. Loose lines are joined into contours, contours
 * on the cutting layer are sorted into outer ones and holes, and stretches shared by neighbouring
 * parts are removed from the later part. The order of parts in a PartsLayout therefore decides who
 * keeps a shared edge. Results are mostly compared by segment count, closure, length and area,
 * which do not depend on where a contour starts. The overlap functions that find shared stretches
 * are tested on their own at the end.
 */
#include "geo_test_support.hpp"
#include "geometry/contour_join.hpp"
#include "geometry/cutting_paths.hpp"
#include "geometry/primitives.hpp"
#include "geometry/sheet_geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace pf::geo;
using namespace pf::geo::test;

namespace {

// The list is taken by value, so a test can pass a case's entities and use the same case again
// later.
PartsLayout onePart(std::vector<Entity> es) {
  return PartsLayout({PlacedPart{"p", std::move(es), {}, {}}});
}

// Works for two-point lines only, and the layer is not carried over: the new line gets the default
// one.
Entity reversedLine(const Entity& l) {
  return line(l.points[1].x, l.points[1].y, l.points[0].x, l.points[0].y);
}

// Uses the true length of arcs, not their chords; a path without segments gives 0.
double length(const Path& p) {
  double l = 0;
  for (const auto& s : p.segments)
    l += segmentLength(s);
  return l;
}

// Summary of joined paths: number of segments per path and whether each is closed.
std::vector<std::pair<std::size_t, bool>> shape(const std::vector<Path>& paths) {
  std::vector<std::pair<std::size_t, bool>> out;
  for (const auto& p : paths)
    out.push_back({p.segments.size(), p.closed});
  // Sorting makes the result independent of the order in which paths are found. Expected lists
  // must therefore be in sorted order too: fewer segments first, and open before closed for equal
  // counts.
  std::sort(out.begin(), out.end());
  return out;
}

} // namespace

TEST(OrderedPaths, JoinsContoursDrawnAsLooseLines) {
  const auto sq = squareLines(0, 0, 10);
  const auto sq2 = squareLines(10, 10, 10); // shares the vertex (10, 10), which no end-point join can pass
  // Two squares sharing the side x = 10, each drawn with its own copy of it, shuffled and partly reversed.
  const auto left = squareLines(0, 0, 10), right = squareLines(10, 0, 10);
  struct Case {
    const char* name;
    std::vector<Entity> es;
    // In the interleaved case four line ends meet at (10, 10), yet both squares must come out
    // whole. With three ends at (5, 0) any pairing would be a guess, so nothing is joined there.
    std::vector<std::pair<std::size_t, bool>> want;
  } cases[] = {
      {"head to tail", {sq[0], sq[1], sq[2], sq[3]}, {{4, true}}},
      {"reversed and shuffled", {reversedLine(sq[2]), sq[0], reversedLine(sq[3]), sq[1]}, {{4, true}}},
      {"interleaved directed squares",
       {sq[0], sq2[0], sq[1], sq2[1], sq[2], sq2[2], sq[3], sq2[3]},
       {{4, true}, {4, true}}},
      {"duplicated seam",
       {right[2], reversedLine(left[1]), left[0], right[3], reversedLine(right[0]), left[2], right[1],
        left[3]},
       {{4, true}, {4, true}}},
      {"three ends at one point stay apart",
       {line(0, 0, 5, 0), line(5, 0, 10, 0), line(5, 0, 5, 5)},
       {{1, false}, {1, false}, {1, false}}},
      {"a gap is never bridged", {line(0, 0, 5, 0), line(5.01, 0, 10, 0)}, {{1, false}, {1, false}}},
      {"a circle", {circle(0, 0, 3)}, {{2, true}}},
      {"an open chain", {line(0, 0, 1, 0), line(2, 0, 1, 0), line(2, 0, 2, 5)}, {{3, false}}},
  };
  for (const auto& c : cases) {
    const auto paths = orderedPaths(onePart(c.es));
    EXPECT_EQ(shape(paths), c.want) << c.name;
    for (const auto& p : paths) {
      // Segment counts alone would also pass if a line were chained without being turned round. In
      // the open chain the middle line is drawn against the other two, so some line must be
      // reversed before each end meets the next start. Paths with a single segment have nothing to
      // compare.
      for (std::size_t i = 1; i < p.segments.size(); ++i)
        EXPECT_TRUE(samePoint(p.segments[i - 1].end, p.segments[i].start)) << c.name;
    }
  }
  const auto rectPaths = orderedPaths(onePart({sq[0], sq[1], sq[2], sq[3]}));
  EXPECT_DOUBLE_EQ(rectPaths[0].area, 100);
  EXPECT_NEAR(orderedPaths(onePart({circle(0, 0, 3)}))[0].area, std::numbers::pi * 9, 1e-9);
  // Picks the duplicated seam case by its position, so a case inserted before it in the table
  // shifts this index. An area of 100 for each path shows that each contour encloses exactly one
  // of the two squares.
  const auto seams = orderedPaths(onePart(cases[3].es));
  for (const auto& p : seams)
    EXPECT_NEAR(p.area, 100, 1e-9);
}

TEST(OrderedPaths, AreasOfArcContours) {
  // A D shape: a diameter and a half circle of radius 5 (bulge 1), area π·25/2.
  Entity d;
  d.type = EntityType::Polyline;
  d.layer = "CUT";
  d.points = {{0, 0}, {10, 0}};
  // A bulge belongs to the edge that leaves the point with the same index. The 1 therefore bends
  // the closing edge from (10, 0) back to (0, 0), and the first edge stays straight. Two points
  // alone enclose nothing, so the whole area has to come from the arc.
  d.bulges = {0, 1};
  d.closed = true;
  const auto paths = orderedPaths(onePart({d}));
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_TRUE(paths[0].closed);
  EXPECT_NEAR(paths[0].area, std::numbers::pi * 12.5, 1e-9);
}

TEST(SheetGeometry, ClassifiesHolesByNestingDepth) {
  SheetGeometryInit g;
  g.entities = {rect(0, 0, 100, 60),      circle(30, 30, 10),           circle(30, 30, 4),
                circle(75, 30, 5),        line(0, 30, 100, 30, "BEND"), line(50, 0, 50, 60, "CENTER"),
                line(1, 1, 2, 2, "MARK"), line(3, 3, 4, 4, "ROLL")};
  const SheetGeometry s(std::move(g));
  // Depth decides the side: the plate is at depth 0, the circles of radius 10 and 5 at depth 1,
  // and the circle of radius 4 at depth 2. Even depths are outer contours and odd depths are
  // holes.
  struct Want {
    std::size_t outer, holes;
  } want{2, 2};
  EXPECT_EQ(s.outerContour().size(), want.outer); // the plate and the island inside the first hole
  EXPECT_EQ(s.holes().size(), want.holes);
  double outerArea = 0;
  for (const auto& p : s.outerContour())
    outerArea += p.area;
  // Each contour reports its full enclosed area, without deducting holes: 100 x 60 for the plate
  // plus 16π for the island.
  EXPECT_NEAR(outerArea, 6000 + std::numbers::pi * 16, 1e-6);
  EXPECT_EQ(s.bendLines().size(), 1u);
  // CENTER, MARK and ROLL all count as marks.
  EXPECT_EQ(s.marks().size(), 3u);
  // The auto layout keeps the four cut contours and the bend line; the default layout keeps all
  // eight entities.
  EXPECT_EQ(s.layout("auto").parts()[0].entities.size(), 5u);
  EXPECT_EQ(s.layout().parts()[0].entities.size(), 8u);
  EXPECT_EQ(s.layout().parts()[0].id, "sheet");

  SheetGeometryInit inch;
  inch.unit = "in";
  // The braces matter: with parentheses this statement would declare a new variable named inch
  // instead of building a sheet from the existing one.
  EXPECT_EQ(messageOf([&] { SheetGeometry{inch}; }),
            "SheetGeometry accepts millimeters only; convert to mm first");
}

TEST(SheetGeometry, FromDxfKeepsTheFileLayers) {
  // DXF alternates lines of group code and value: 8 is the layer, 10 and 20 the centre, 40 the
  // radius. The string literals are split between code 10 and its value, so the second circle has
  // its centre at (20, 0).
  const std::string text =
      "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n8\nOutline\n10\n0\n20\n0\n40\n5\n0\nCIRCLE\n8\nCUT\n10\n"
      "20\n20\n0\n40\n5\n0\nENDSEC\n0\nEOF\n";
  const SheetGeometry s = SheetGeometry::fromDxf(text);
  ASSERT_EQ(s.entities().size(), 2u);
  EXPECT_EQ(s.entities()[0].layer, "Outline");
  EXPECT_EQ(s.outerContour().size(), 1u); // only the circle on CUT makes a contour
}

TEST(CommonEdge, SharedStretchesBelongToTheEarlierPart) {
  struct Case {
    const char* name;
    // Distance between the right side of the first square and the left side of the second. The
    // sides need not coincide exactly to count as shared, only lie within the tolerance.
    double gap;
    bool commonEdge;
    std::size_t secondPartPaths; // paths left of the later part
    double secondPartLength;
  } cases[] = {
      {"touching", 0, true, 1, 30},
      {"within tolerance", 0.00005, true, 1, 30},
      {"beyond tolerance", 0.005, true, 1, 40},
      {"common edge off", 0, false, 1, 40},
  };
  for (const auto& c : cases) {
    PartsLayout layout({PlacedPart{"a", {rect(0, 0, 10, 10)}, {}, {}},
                        PlacedPart{"b", {rect(10 + c.gap, 0, 20 + c.gap, 10)}, {}, {}}});
    CuttingConfig cfg;
    cfg.commonEdge = c.commonEdge;
    const auto paths = joinPaths(cuttingPaths(layout, cfg));
    double aLen = 0, bLen = 0;
    std::size_t bPaths = 0;
    for (const auto& p : paths) {
      if (p.partId == "a") aLen += length(p);
      if (p.partId == "b") {
        bLen += length(p);
        ++bPaths;
      }
    }
    // The earlier part is cut whole in every case, 4 x 10 = 40. Only the later part gives up a
    // side, which turns its closed outline of 40 into an open path of 30.
    EXPECT_NEAR(aLen, 40, 1e-9) << c.name;
    EXPECT_NEAR(bLen, c.secondPartLength, 1e-6) << c.name;
    EXPECT_EQ(bPaths, c.secondPartPaths) << c.name;
  }
  // A line drawn twice inside one part is cut once.
  CuttingConfig on;
  on.commonEdge = true;
  // The second line runs the opposite way, so a repeat is recognised whatever its direction.
  const auto twice = cuttingPaths(onePart({line(0, 0, 10, 0), line(10, 0, 0, 0)}), on);
  EXPECT_EQ(twice.size(), 1u);
  // The tolerance is checked when cuttingPaths runs, not when the field is set; the switch is
  // still on from above.
  on.commonEdgeTolerance = -1;
  EXPECT_EQ(messageOf([&] { cuttingPaths(onePart({line(0, 0, 1, 0)}), on); }),
            "Shared-edge tolerance must be a positive number");
}

TEST(CommonEdge, RotatedNeighboursLeaveNoSlivers) {
  // Two squares sharing a side, placed together at several angles: the later one keeps exactly its three
  // other sides as one open path, whatever the rounding of the rotated coordinates.
  for (double angle : {0.0, 17.0, 30.0, 45.0, 61.7, 123.4, 271.1}) {
    // The same transform goes to both parts, so they remain neighbours while the corners land on
    // coordinates that are no longer round numbers.
    const Transform t{123.456, 78.9, angle, false, false};
    PartsLayout layout({PlacedPart{"a", {transformEntity(rect(0, 0, 10, 10), t)}, {}, {}},
                        PlacedPart{"b", {transformEntity(rect(10, 0, 20, 10), t)}, {}, {}}});
    CuttingConfig cfg;
    cfg.commonEdge = true;
    std::vector<Path> b;
    for (auto& p : cuttingPaths(layout, cfg))
      if (p.partId == "b") b.push_back(p);
    // A remnant of the shared side would show up as a second path or a fourth segment. joinPaths
    // is not called here, so cuttingPaths itself must return the three sides as one path.
    ASSERT_EQ(b.size(), 1u) << angle;
    EXPECT_EQ(b[0].segments.size(), 3u) << angle;
    EXPECT_NEAR(length(b[0]), 30, 1e-9) << angle;
  }
}

TEST(CommonEdge, PartialOverlapsLeaveTheRest) {
  struct Case {
    Entity earlier;
    // Expected lengths in the order the pieces come out. Taking 30..70 out of 0..100 leaves 0..30
    // and 70..100; full coverage leaves the later part with no path at all.
    std::vector<double> pieceLengths;
  } cases[] = {
      {line(0, 0, 40, 0), {60}},           // overlap at the start
      {line(30, 0, 70, 0), {30, 30}},      // overlap in the middle splits the edge
      {line(-10, 0, 110, 0), {}},          // fully covered
      {line(0, 0.001, 100, 0.001), {100}}, // parallel, beyond tolerance
  };
  for (const auto& c : cases) {
    PartsLayout layout({PlacedPart{"a", {c.earlier}, {}, {}}, PlacedPart{"b", {line(0, 0, 100, 0)}, {}, {}}});
    CuttingConfig cfg;
    cfg.commonEdge = true;
    std::vector<double> lengths;
    for (const auto& p : cuttingPaths(layout, cfg))
      if (p.partId == "b") lengths.push_back(length(p));
    // Must stop the test on a mismatch, because the loop below indexes both lists by the same
    // counter.
    ASSERT_EQ(lengths.size(), c.pieceLengths.size());
    for (std::size_t i = 0; i < lengths.size(); ++i)
      EXPECT_NEAR(lengths[i], c.pieceLengths[i], 1e-9);
  }
}

TEST(Overlap, LinesAndConcentricArcs) {
  const Segment a{{0, 0}, {10, 0}, {}, false};
  struct Case {
    Segment b;
    // A range is given in fractions of the first segment and in rising order, even if the other
    // one runs backwards: 8 to 2 on a length of 10 gives 0.2 to 0.8.
    std::optional<Range> want;
  } cases[] = {
      {{{10, 0}, {20, 0}, {}, false}, std::nullopt}, // touching at a point only
      {{{5, 0}, {20, 0}, {}, false}, Range{0.5, 1}},
      {{{8, 0}, {2, 0}, {}, false}, Range{0.2, 0.8}},
      {{{0, 1e-7}, {10, 1e-7}, {}, false}, Range{0, 1}},
      {{{0, 1e-5}, {10, 1e-5}, {}, false}, std::nullopt},
      {{{0, 0}, {0, 10}, {}, false}, std::nullopt},
      {{{0, 0}, {10, 0}, Point{5, 0}, false}, std::nullopt}, // an arc never overlaps a line
  };
  for (const auto& c : cases) {
    const auto r = lineOverlap(a, c.b);
    // Asserted before the values are read, since an empty optional must not be dereferenced.
    ASSERT_EQ(r.has_value(), c.want.has_value());
    if (r) {
      EXPECT_NEAR((*r)[0], (*c.want)[0], 1e-12);
      EXPECT_NEAR((*r)[1], (*c.want)[1], 1e-12);
    }
  }
  // Zero is refused as well, not only negative values.
  EXPECT_EQ(messageOf([&] { lineOverlap(a, a, 0); }), "Common-line tolerance must be a positive number");

  // Arcs of radius 10 about the origin: 0°..90° and 60°..150° share 30°, i.e. [2/3, 1] of the first.
  const auto ptAt = [](double d) { return Point{10 * std::cos(rad(d)), 10 * std::sin(rad(d))}; };
  const Segment arc1{ptAt(0), ptAt(90), Point{0, 0}, false};
  const Segment arc2{ptAt(60), ptAt(150), Point{0, 0}, false};
  const auto r = overlappingRanges(arc1, arc2);
  // Two arcs of one circle can share two separate stretches, so the result is a list; here it has
  // one entry, starting at 60/90 = 2/3.
  ASSERT_EQ(r.size(), 1u);
  EXPECT_NEAR(r[0][0], 2.0 / 3, 1e-12);
  EXPECT_NEAR(r[0][1], 1, 1e-12);
  // The same stretch run clockwise still overlaps; a different radius does not.
  EXPECT_EQ(overlappingRanges(arc1, Segment{ptAt(150), ptAt(60), Point{0, 0}, true}).size(), 1u);
  EXPECT_TRUE(overlappingRanges(arc1, Segment{{0, 11}, {11, 0}, Point{0, 0}, true}).empty());
}
