/*
 * Checks the basic geometry functions against tables of literal cases whose results can be worked
 * out by hand. Entities are mostly turned into segments first, and the segments are then measured
 * for length, direction, centre and end points. Calls that must be refused go through messageOf,
 * so the wording of the error is pinned as well as the refusal. Exact comparison is kept for
 * values that should come out without rounding; the rest use a small tolerance.
 */
#include "geo_test_support.hpp"
#include "geometry/primitives.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using namespace pf::geo;
using namespace pf::geo::test;

namespace {

// Fills in only the layer and the segments. No closing edge is added here, so the entity must
// already give segments that end where they start, as a circle or a closed polyline does.
Path closedPath(const Entity& e) {
  Path p;
  p.layer = "CUT";
  p.segments = segments(e);
  return p;
}

// The tolerance applies to each axis by itself, not to the distance. A failure is reported at
// these lines, so the two printed values are the clue to which case it was.
void expectNear(Point a, Point b, double tol = 1e-9) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
}

} // namespace

TEST(Point, RefusesCoordinatesOutsideTheLimit) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The limit of 1e7 is inclusive for both signs, and one unit more in either coordinate is
  // refused. NaN needs its own case because it compares false with everything, so a plain "greater
  // than the limit" check would let it pass.
  struct Case {
    double x, y;
    bool ok;
  } cases[] = {{0, 0, true},    {1e7, -1e7, true}, {10000001, 0, false}, {0, -10000001, false},
               {inf, 0, false}, {0, nan, false},   {-1e7, 1e7, true}};
  for (const auto& c : cases) {
    if (c.ok) {
      EXPECT_EQ(point(c.x, c.y), (Point{c.x, c.y}));
    } else {
      EXPECT_EQ(messageOf([&] { point(c.x, c.y); }), "Geometry coordinates out of valid range")
          << c.x << "," << c.y;
    }
  }
}

// A Transform lists shift x, shift y, an angle in degrees counterclockwise, then two flags that
// negate x and y. The order matters: in the last case rotating before mirroring would give (10,
// 11) instead of (10, 9).
TEST(Transform, MirrorsThenRotatesThenTranslates) {
  struct Case {
    Transform o;
    Point in, out;
  } cases[] = {
      {{0, 0, 90, false, false}, {1, 0}, {0, 1}},
      {{5, -2, 0, false, false}, {1, 1}, {6, -1}},
      {{0, 0, 0, true, false}, {3, 4}, {-3, 4}},
      {{0, 0, 0, false, true}, {3, 4}, {3, -4}},
      // Mirror x first, then rotate 90°: (1, 0) -> (-1, 0) -> (0, -1), then translate.
      {{10, 10, 90, true, false}, {1, 0}, {10, 9}},
  };
  for (const auto& c : cases)
    expectNear(tx(c.in, c.o), c.out);
  // The input is inside the limit by 1, and the shift of 2 takes x to 10000001, so the result is
  // checked too.
  EXPECT_EQ(messageOf([] {
              tx({9999999, 0}, Transform{2, 0, 0, false, false});
            }),
            "Geometry coordinates out of valid range");
  // An intermediate beyond the limit is refused even when the translation would bring it back.
  EXPECT_EQ(messageOf([] {
              tx({8000000, 8000000}, Transform{-8000000, 0, 45, false, false});
            }),
            "Geometry coordinates out of valid range");
}

// A full circle kept as an arc has ends that coincide, so only the difference of 360 between its
// angles tells it from an empty arc. Wrapping the transformed angles into one turn would lose it.
TEST(TransformEntity, FullCircleArcStaysFullUnderMirroring) {
  const Entity full = arc(0, 0, 5, 0, 360);
  struct Case {
    Transform o;
    // One mirror reverses the direction, two cancel out, and rotation or translation leaves it
    // alone.
    bool clockwise;
  } cases[] = {{{0, 0, 0, true, false}, true},
               {{0, 0, 30, false, true}, true},
               {{0, 0, 0, true, true}, false},
               {{3, 4, 45, false, false}, false}};
  for (const auto& c : cases) {
    const Entity t = transformEntity(full, c.o);
    EXPECT_EQ(t.clockwise, c.clockwise);
    EXPECT_TRUE(isFullCircleArc(t));
    // The absolute value is needed because a clockwise arc runs from a larger angle to a smaller
    // one.
    EXPECT_NEAR(std::fabs(t.a1 - t.a0), 360, 1e-12);
    const auto segs = segments(t);
    ASSERT_EQ(segs.size(), 2u);
    EXPECT_EQ(segs[0].clockwise, c.clockwise);
    // Compared exactly, so that the contour closes without a rounding gap.
    EXPECT_EQ(segs[1].end, segs[0].start);
    EXPECT_NEAR(segmentLength(segs[0]) + segmentLength(segs[1]), TAU * 5, 1e-9);
  }
  EXPECT_EQ(full.a1, 360); // the input is not changed
}

TEST(TransformEntity, MirroringFlipsArcsAndBulges) {
  // Negating x turns an angle a into 180 - a, so 0..90 becomes 180..90, and falling angles mean
  // clockwise.
  const Entity a = transformEntity(arc(10, 0, 2, 0, 90), Transform{0, 0, 0, true, false});
  EXPECT_TRUE(a.clockwise);
  EXPECT_NEAR(a.x, -10, 1e-12);
  EXPECT_NEAR(a.a0, 180, 1e-12);
  EXPECT_NEAR(a.a1, 90, 1e-12);
  // The mirrored arc covers the mirrored points.
  const auto s = segments(a);
  expectNear(s[0].start, {-12, 0});
  expectNear(s[0].end, {-10, 2});

  const Entity p =
      transformEntity(polyline({{0, 0}, {10, 0}}, {0.5, 0}, false), Transform{0, 0, 0, false, true});
  // Mirroring negates each bulge, since its sign carries the direction. Zero and negative zero
  // compare equal, so the sign of the straight edge's bulge does not matter.
  EXPECT_EQ(p.bulges, (std::vector<double>{-0.5, -0}));
}

TEST(Segments, OfEveryEntityKind) {
  // CIRCLE: two counterclockwise halves starting at 0°.
  auto c = segments(circle(1, 1, 2));
  ASSERT_EQ(c.size(), 2u);
  expectNear(c[0].start, {3, 1});
  expectNear(c[0].end, {-1, 1});
  EXPECT_FALSE(c[0].clockwise);
  // Bulge 1 is a counterclockwise half circle about the chord midpoint; -1 the same clockwise.
  for (double b : {1.0, -1.0}) {
    auto s = segments(polyline({{0, 0}, {10, 0}}, {b}, false));
    ASSERT_EQ(s.size(), 1u);
    // Stops the test before the centre is dereferenced, which only an arc has.
    ASSERT_TRUE(s[0].isArc());
    expectNear(*s[0].center, {5, 0});
    EXPECT_EQ(s[0].clockwise, b < 0);
    EXPECT_NEAR(arcInfo(s[0]).sweep, std::numbers::pi, 1e-12);
    // Counterclockwise from (0, 0) to (10, 0) about (5, 0) runs from 180° through 270° to 360°, so
    // bulge 1 passes below the chord, at y = -5.
    expectNear(along(s[0], 0.5), {5, b < 0 ? 5.0 : -5.0});
  }
  // Closed polylines get the closing edge; a missing bulge counts as straight.
  EXPECT_EQ(segments(polyline({{0, 0}, {1, 0}, {1, 1}}, {}, true)).size(), 3u);
  EXPECT_EQ(segments(polyline({{0, 0}, {1, 0}, {1, 1}}, {}, false)).size(), 2u);
  // A partial clockwise ARC.
  auto a = segments(arc(0, 0, 1, 90, 0, true));
  ASSERT_EQ(a.size(), 1u);
  // The sweep is a positive size and the direction is reported separately. Read counterclockwise,
  // the same ends would give 270° instead of 90°.
  EXPECT_NEAR(arcInfo(a[0]).sweep, std::numbers::pi / 2, 1e-12);
  EXPECT_EQ(arcInfo(a[0]).direction, -1);
}

TEST(ArcArithmetic, AlongLengthAndEntity) {
  const Segment quarter{{1, 0}, {0, 1}, Point{0, 0}, false};
  EXPECT_NEAR(segmentLength(quarter), std::numbers::pi / 2, 1e-12);
  expectNear(along(quarter, 0.5), {std::sqrt(0.5), std::sqrt(0.5)});
  const Segment lineSeg{{0, 0}, {3, 4}, {}, false};
  EXPECT_DOUBLE_EQ(segmentLength(lineSeg), 5);
  // The second argument is a fraction of the length, not a distance: 0.2 of 5 is 1 unit along the
  // direction (0.6, 0.8).
  expectNear(along(lineSeg, 0.2), {0.6, 0.8});
  const Entity e = segmentEntity(quarter, "BEND");
  EXPECT_EQ(e.type, EntityType::Arc);
  EXPECT_EQ(e.layer, "BEND");
  EXPECT_NEAR(e.a0, 0, 1e-12);
  EXPECT_NEAR(e.a1, 90, 1e-12);
  EXPECT_DOUBLE_EQ(e.r, 1);
  EXPECT_EQ(segmentEntity(lineSeg, "CUT").points, (std::vector<Point>{{0, 0}, {3, 4}}));
  // Whole turns are added or removed until the angle is within one positive turn: -π/2 becomes
  // 3π/2, and 5π loses two turns to become π.
  EXPECT_NEAR(positiveAngle(-std::numbers::pi / 2), 1.5 * std::numbers::pi, 1e-12);
  EXPECT_NEAR(positiveAngle(5 * std::numbers::pi), std::numbers::pi, 1e-12);
}

TEST(Bounds, IncludeArcExtremesInsideTheSweep) {
  struct Case {
    Entity e;
    // Width and height stay 0 in the expected boxes; the loop works them out from the corners.
    Bounds b;
  } cases[] = {
      // 350° -> 10° runs across 0°: x reaches the radius, height is 2·10·sin 10°.
      {arc(0, 0, 10, 350, 10),
       {10 * std::cos(rad(10)), -10 * std::sin(rad(10)), 10, 10 * std::sin(rad(10)), 0, 0}},
      // The same ends clockwise go the long way round.
      {arc(0, 0, 10, 350, 10, true), {-10, -10, 10 * std::cos(rad(10)), 10, 0, 0}},
      {circle(5, 5, 1), {4, 4, 6, 6, 0, 0}},
      {line(3, -1, -2, 4), {-2, -1, 3, 4, 0, 0}},
      {polyline({{0, 0}, {10, 0}}, {1}, false), {0, -5, 10, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const Entity one[] = {c.e};
    const Bounds b = bounds(one);
    EXPECT_NEAR(b.minX, c.b.minX, 1e-9);
    EXPECT_NEAR(b.minY, c.b.minY, 1e-9);
    EXPECT_NEAR(b.maxX, c.b.maxX, 1e-9);
    EXPECT_NEAR(b.maxY, c.b.maxY, 1e-9);
    EXPECT_NEAR(b.width, c.b.maxX - c.b.minX, 1e-9);
    EXPECT_NEAR(b.height, c.b.maxY - c.b.minY, 1e-9);
  }
  // With nothing to measure the box is all zeros, not the infinities that a search for minimum and
  // maximum might start from.
  const Bounds none = bounds(std::vector<Entity>{});
  EXPECT_EQ(none.width, 0);
  EXPECT_EQ(none.minX, 0);
  EXPECT_NEAR(bounds(std::vector<Entity>{arc(0, 0, 10, 350, 10)}).height, 3.4729635533, 1e-9);
}

TEST(InsideContours, EvenOddWithHolesAndArcs) {
  // A 100 x 60 plate with a round hole of radius 10 at (30, 30) and an island (r 4) inside that hole,
  // and a bulged polyline hole (two half circles, r 5) at (75, 30).
  std::vector<Path> contours = {
      closedPath(polyline({{0, 0}, {100, 0}, {100, 60}, {0, 60}}, {}, true)),
      closedPath(circle(30, 30, 10)),
      closedPath(circle(30, 30, 4)),
      closedPath(polyline({{70, 30}, {80, 30}}, {1, 1}, true)),
  };
  struct Case {
    // A point is inside when an odd number of contours surround it: (30, 30) lies in plate, hole
    // and island, which is 3, while (30, 36) lies in plate and hole only. Many points sit at y =
    // 30, the height where the half circles join, so a horizontal ray that counted a shared end
    // twice would get the parity wrong.
    Point p;
    bool inside;
  } cases[] = {
      {{5, 5}, true},     {{30, 30}, true},   {{30, 36}, false},   {{21, 30}, false},
      {{19, 30}, true},   {{75, 30}, false},  {{75, 34.9}, false}, {{75, 35.1}, true},
      {{75, 24.9}, true}, {{150, 30}, false}, {{-1, 30}, false},   {{50, 61}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(insideContours(c.p, contours), c.inside) << c.p.x << "," << c.p.y;
}

TEST(Svg, CoordinatesAndPathData) {
  struct Case {
    // Numbers are rounded to 8 decimals, trailing zeros are dropped and no exponent is used.
    // Whatever rounds to zero is written without a minus sign.
    double n;
    const char* text;
  } cases[] = {{0, "0"},
               {-0.0, "0"},
               {1.5, "1.5"},
               {-2, "-2"},
               {1e-9, "0"},
               {-1e-9, "0"},
               {0.123456789, "0.12345679"},
               {1e-8, "0.00000001"},
               {1234567.25, "1234567.25"},
               {0.1 + 0.2, "0.3"}};
  for (const auto& c : cases)
    EXPECT_EQ(svgCoord(c.n), c.text) << c.n;
  EXPECT_EQ(messageOf([] { svgCoord(std::numeric_limits<double>::quiet_NaN()); }), "Invalid SVG coordinate");
  EXPECT_EQ(svgPathData(line(0, 0, 10, 5)), "M 0 0 L 10 5");
  // A sweep of 270° is over a half turn, so the large-arc flag is 1; the flag after it is 1 for
  // counterclockwise and 0 for clockwise.
  EXPECT_EQ(svgPathData(arc(0, 0, 10, 0, 270)), "M 10 0 A 10 10 0 1 1 0 -10");
  EXPECT_EQ(svgPathData(arc(0, 0, 10, 90, 0, true)), "M 0 10 A 10 10 0 0 0 10 0");
  // An SVG arc whose ends coincide draws nothing, so a circle has to be written as two halves.
  EXPECT_EQ(svgPathData(circle(0, 0, 1)), "M 1 0 A 1 1 0 0 1 -1 0 M -1 0 A 1 1 0 0 1 1 0");
}
