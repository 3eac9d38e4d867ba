/*
 * Checks how primEntity turns a drawn primitive, a layer name and a scale into a file entity: a
 * line, a circle, a polyline with bulges, or nothing. The helpers build the primitives, and two
 * tests share the D-shaped contour, once with the arc that fits it and once with arcs that do not.
 * Expected bulges are the tangent of a quarter of the angle an edge sweeps, and 0 for a straight
 * edge.
 */
#include "drawing/prim_entities.hpp"

#include "base/error.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using pf::ArcSpan;
using pf::DrawPrim;
using pf::P2;
using pf::drawing::adapter::primEntity;
using pf::geo::EntityType;

constexpr double PI = std::numbers::pi;

DrawPrim prim(std::vector<P2> p, bool closed = false) {
  DrawPrim g;
  g.layer = pf::LayerKey::Cut;
  g.points = std::move(p);
  g.closed = closed;
  return g;
}

// Takes degrees, while the angles of an ArcSpan are in radians.
P2 onCircle(P2 c, double r, double deg) {
  return {c.x + r * std::cos(deg * PI / 180), c.y + r * std::sin(deg * PI / 180)};
}

// The entity type follows the points left after cleaning, not the points given: the NAN row keeps
// two of three points and becomes a Line. A closing point equal to the first is dropped too, so
// the square keeps 4 of its 5 points and is closed by its flag alone.
TEST(PrimEntities, LinesAndPolylinesAreScaledAndCleaned) {
  struct Case {
    const char* name;
    DrawPrim g;
    EntityType type;
    std::size_t vertices;
    bool closed;
    double secondX; // of the second kept vertex, in mm
  } cases[] = {
      {"twoPointLine", prim({{0, 0}, {10, 0}}), EntityType::Line, 2, false, 254},
      {"squareWithRepeatedFirstPoint", prim({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, true),
       EntityType::Polyline, 4, true, 25.4},
      {"nearDuplicatesDropped", prim({{0, 0}, {0, 5e-8}, {1, 0}, {1, 1}}), EntityType::Polyline, 3, false,
       25.4},
      {"nonFiniteDropped", prim({{0, 0}, {NAN, 1}, {2, 0}}), EntityType::Line, 2, false, 50.8},
      {"closedTwoPointsIsALine", prim({{0, 0}, {3, 4}}, true), EntityType::Line, 2, false, 3 * 25.4},
      {"closedTriangle", prim({{0, 0}, {3, 0}, {0, 4}}, true), EntityType::Polyline, 3, true, 3 * 25.4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto e = primEntity(c.g, "CUT", 25.4);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->type, c.type);
    EXPECT_EQ(e->layer, "CUT");
    EXPECT_EQ(e->points.size(), c.vertices);
    EXPECT_EQ(e->closed, c.closed);
    EXPECT_DOUBLE_EQ(e->points[1].x, c.secondX);
  }
}

// Both circles carry three usable points, so this also shows that a bad circ is not replaced by a
// polygon through the points. The pair 1e-8 apart merges into a single point.
TEST(PrimEntities, DegeneratePrimitivesGiveNothing) {
  DrawPrim zeroCircle = prim({{0, 0}, {1, 0}, {1, 1}}, true);
  zeroCircle.circ = pf::Circ{0, 0, 0};
  DrawPrim nanCircle = zeroCircle;
  nanCircle.circ = pf::Circ{NAN, 0, 1};
  DrawPrim arcTooShort = prim({{0, 0}, {1, 0}});
  arcTooShort.arcs = {ArcSpan{{0, 0}, 1, 0, 1, 0, 1}};
  for (const auto& g : {prim({{1, 1}}), prim({{1, 1}, {1, 1 + 1e-8}}), zeroCircle, nanCircle, arcTooShort})
    EXPECT_FALSE(primEntity(g, "CUT", 1));
}

// The circ decides here and the three points are ignored. Centre and radius are both scaled: 2, 3
// and 0.5 times 10 give 20, 30 and 5.
TEST(PrimEntities, CircleStaysATrueCircle) {
  DrawPrim g = prim({{0, 0}, {1, 0}, {1, 1}}, true);
  g.circ = pf::Circ{2, 3, 0.5};
  const auto e = primEntity(g, "CUT", 10);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->type, EntityType::Circle);
  EXPECT_DOUBLE_EQ(e->x, 20);
  EXPECT_DOUBLE_EQ(e->y, 30);
  EXPECT_DOUBLE_EQ(e->r, 5);
}

TEST(PrimEntities, ArcSpreadOverThreeEdgesGivesEqualBulges) {
  const P2 c{0, 0};
  DrawPrim g = prim({onCircle(c, 10, 0), onCircle(c, 10, 30), onCircle(c, 10, 60), onCircle(c, 10, 90)});
  g.arcs = {ArcSpan{c, 10, 0, PI / 2, 0, 3}};
  const auto e = primEntity(g, "CUT", 1);
  ASSERT_TRUE(e);
  ASSERT_EQ(e->bulges.size(), 4u);
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(e->bulges[k], std::tan(7.5 * PI / 180), 1e-12) << k; // 0.1317
  // There is one bulge per vertex, describing the edge that leaves it; no edge leaves the last
  // vertex of an open polyline.
  EXPECT_EQ(e->bulges[3], 0);
}

// A D-shaped contour: straight bottom edge, a half circle about (10, 10), straight top and left edges.
// The arc's points are given with the arc's first point repeated, as a drawing may record them.
struct DShape {
  DrawPrim g;
  std::vector<double> bulges; // expected, per kept vertex
};

DShape dShape() {
  const P2 c{10, 10};
  const P2 a{0, 0}, b = onCircle(c, 10, -90), d{0, 20};
  DShape s;
  s.g = prim({a, b, b, onCircle(c, 10, -45), onCircle(c, 10, 0), onCircle(c, 10, 45), onCircle(c, 10, 90), d},
             true);
  // The span's last two numbers index the points as given, where b stands at 1 and 2. Once the
  // repeat is dropped, points 2 to 6 become vertices 1 to 5, so the four curved edges leave
  // vertices 1 to 4.
  s.g.arcs = {ArcSpan{c, 10, -PI / 2, PI / 2, 2, 6}};
  const double q = std::tan(PI / 16); // each edge sweeps 45 degrees
  s.bulges = {0, q, q, q, q, 0, 0};   // the edge into the top (C to D) stays straight
  return s;
}

TEST(PrimEntities, ArcIndicesFollowThePointsKeptAfterCleaning) {
  const DShape s = dShape();
  const auto e = primEntity(s.g, "CUT", 1);
  ASSERT_TRUE(e);
  ASSERT_EQ(e->points.size(), 7u);
  ASSERT_EQ(e->bulges.size(), s.bulges.size());
  for (std::size_t k = 0; k < s.bulges.size(); ++k)
    EXPECT_NEAR(e->bulges[k], s.bulges[k], 1e-12) << "vertex " << k;
}

// Each arc breaks one or more conditions for a match, and the contour must still come out as a
// polyline with straight edges. For example, index 9 exceeds the last point, 7, and the span 3 to
// 7 ends at (0, 20), which is about 14.1 from the centre instead of 10.
TEST(PrimEntities, ArcsThatDoNotMatchThePointsStayStraight) {
  struct Case {
    const char* name;
    ArcSpan arc;
  } cases[] = {
      {"indexBeyondThePoints", ArcSpan{{10, 10}, 10, -PI / 2, PI / 2, 2, 9}},
      {"pointsNotOnTheCircle", ArcSpan{{10, 10}, 12, -PI / 2, PI / 2, 2, 6}},
      {"sweepDoesNotMatch", ArcSpan{{10, 10}, 10, -PI / 2, PI, 2, 6}},
      {"startAngleDoesNotMatch", ArcSpan{{10, 10}, 10, 0, PI, 2, 6}},
      {"spanRunsOntoTheStraightEdge", ArcSpan{{10, 10}, 10, -PI / 2, PI / 2, 3, 7}},
      {"emptySpan", ArcSpan{{10, 10}, 10, -PI / 2, PI / 2, 4, 4}},
      {"noSweep", ArcSpan{{10, 10}, 10, 1, 1, 2, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DrawPrim g = dShape().g;
    g.arcs = {c.arc};
    const auto e = primEntity(g, "CUT", 1);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->type, EntityType::Polyline);
    // This loop accepts an empty bulge list as well as a list of zeros.
    for (double b : e->bulges)
      EXPECT_EQ(b, 0);
  }
}

TEST(PrimEntities, ArcReachingTheRepeatedClosingPointBulgesTheClosingEdge) {
  // A half disc: the arc ends on the first point, which the contour repeats at the end.
  const P2 c{0, 0};
  DrawPrim g = prim({onCircle(c, 5, 180), onCircle(c, 5, 0), onCircle(c, 5, 90), onCircle(c, 5, 180)}, true);
  // Index 3 is the repeated first point, which cleaning removes, so the arc's second edge becomes
  // the closing edge from vertex 2 to vertex 0. Each of the two edges sweeps 90 degrees, giving
  // tan(22.5°), about 0.414.
  g.arcs = {ArcSpan{c, 5, 0, PI, 1, 3}};
  const auto e = primEntity(g, "CUT", 1);
  ASSERT_TRUE(e);
  ASSERT_EQ(e->points.size(), 3u);
  EXPECT_TRUE(e->closed);
  const double q = std::tan(PI / 8);
  ASSERT_EQ(e->bulges.size(), 3u);
  EXPECT_EQ(e->bulges[0], 0);
  EXPECT_NEAR(e->bulges[1], q, 1e-12);
  EXPECT_NEAR(e->bulges[2], q, 1e-12);
}

TEST(PrimEntities, ArcsTooLargeForTheFilesAngleDecimalsStayStraight) {
  // The quarter arc of radius 10 drawn at 1 m and at 2 m per unit: a 10 m arc's ends still land within
  // 1e-6 mm when its angles are written to 8 decimals, a 20 m arc's do not.
  const P2 c{0, 0};
  DrawPrim g = prim({onCircle(c, 10, 0), onCircle(c, 10, 30), onCircle(c, 10, 60), onCircle(c, 10, 90)});
  g.arcs = {ArcSpan{c, 10, 0, PI / 2, 0, 3}};
  // Rounding an angle to 8 decimals of a degree can shift it by 5e-9 degrees, about 8.7e-11 rad.
  // That moves an arc end by 0.87e-6 mm at a radius of 10000 mm and by 1.7e-6 mm at 20000 mm.
  for (double scale : {1000.0, 2000.0}) {
    SCOPED_TRACE(scale);
    const auto e = primEntity(g, "CUT", scale);
    ASSERT_TRUE(e);
    ASSERT_EQ(e->bulges.size(), 4u);
    const double want =
        scale * 10 <= pf::drawing::adapter::MAX_FILE_ARC_RADIUS_MM ? std::tan(7.5 * PI / 180) : 0;
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(e->bulges[k], want, 1e-12) << k;
  }
  // The expected value above is read from this limit, so these bounds make sure that one scale
  // falls on each side of it.
  EXPECT_GT(pf::drawing::adapter::MAX_FILE_ARC_RADIUS_MM, 10000);
  EXPECT_LT(pf::drawing::adapter::MAX_FILE_ARC_RADIUS_MM, 20000);
}

TEST(PrimEntities, CoordinatesBeyondTheGeometryLimitAreRefused) {
  try {
    // Out of range is an error, unlike a degenerate primitive, which gives an empty result.
    primEntity(prim({{0, 0}, {1e6, 0}}), "CUT", 25.4);
    FAIL() << "no error";
  } catch (const pf::UserError& e) {
    EXPECT_STREQ(e.what(), "Geometry coordinates out of valid range");
  }
}

} // namespace
