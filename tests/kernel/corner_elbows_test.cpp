// The corner and cold-insulation elbows against their worked examples: the racetrack sequence of a centre
// page, the corner elbow's angles, arcs and end heights, the cold-insulation elbows' heights, and the pages
// each variant lays out.
#include "kernel/corner_elbows.hpp"
#include "kernel/geometry_helpers.hpp"
#include "kernel/stations.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace pf {
namespace {

// Runs known inputs through calcDoor, calcCold12 and calcCold16 and compares the models with
// worked numbers, then passes door models through elbowVariantPattern and elbowVariantCutPiece to
// check page widths and outlines. The models carry heights per station, and an index sequence
// walks those stations once round the page. Tests that vary an input change a copy of DOOR, so
// they don't depend on order. A size mismatch in expectNear ends only that helper, not the test
// calling it.
void expectNear(const std::vector<double>& got, const std::vector<double>& want, double tol) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_NEAR(got[i], want[i], tol) << "station " << i + 1;
}

const DoorInput DOOR{196, 202, 22, 3, 0.7, 0};

TEST(StadiumSeq, StartsInTheMiddleOfAStraightPart) {
  struct Case {
    int nSt, s, m, b;
    std::vector<int> idx;
    double pitch, ext, total;
  } cases[] = {
      {11,
       4,
       5,
       6,
       {5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 9, 8, 7, 6, 5},
       12.25,
       3,
       16 * 12.25 + 6},
      {9, 3, 4, 5, {4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 7, 6, 5, 4}, 6, 2.5, 12 * 6 + 5},
  };
  for (const auto& c : cases) {
    // Index m is the middle of a straight and s and b are its ends, so the walk has four
    // half-straight steps of ext / 2. In the first case 20 steps are 16 pitches of 12.25 plus 4 ×
    // 1.5, which gives 202.
    const StadiumSeq q = stadiumSeq(c.nSt, c.s, c.m, c.b, c.pitch, c.ext);
    EXPECT_EQ(q.idx, c.idx);
    ASSERT_EQ(q.pos.size(), q.idx.size());
    EXPECT_NEAR(q.pos.back(), c.total, 1e-9);
    EXPECT_NEAR(q.pos[1], c.ext / 2, 1e-12);
  }
}

TEST(CalcDoor, DefaultsGiveTheWorkedExample) {
  const DoorModel m = calcDoor(DOOR);
  // D is 196 / π, and ext is half the difference of the girths, (202 − 196) / 2 = 3. The edge
  // angle is atan(22 / 62.389) = 19.42°, and two of them taken from 90° leave 51.15° for the
  // centre.
  EXPECT_NEAR(m.D, 62.389, 5e-4);
  EXPECT_NEAR(m.edgeDeg, 19.42, 5e-3);
  EXPECT_NEAR(m.heartDeg, 51.15, 5e-3);
  EXPECT_DOUBLE_EQ(m.ext, 3);
  EXPECT_NEAR(m.Rh, 65.389, 5e-4);
  // The arc is Rh times the centre angle in radians, 65.389 × 0.8928. It divides into two c9 and
  // one c10, 2 × 19.611 + 19.155, where c9 is itself c11 + p12.
  EXPECT_NEAR(m.full, 58.377, 5e-4);
  EXPECT_NEAR(m.c11, 10.033, 5e-4);
  EXPECT_NEAR(m.p12, 9.578, 5e-4);
  EXPECT_NEAR(m.c9, 19.611, 5e-4);
  EXPECT_NEAR(m.c10, 19.155, 5e-4);
  EXPECT_NEAR(m.F8, 17.18, 5e-3);
  EXPECT_NEAR(m.F9, 16.78, 5e-3);
  expectNear(m.edge, {0, 0.837, 3.222, 6.790, 11, 15.210, 18.778, 21.163, 22}, 5e-4);
  ASSERT_EQ(m.heart.pos.size(), 21u);
  EXPECT_NEAR(m.heart.pos[1], 1.5, 1e-12);
  EXPECT_NEAR(m.heart.pos[2], 13.75, 1e-12);
  EXPECT_NEAR(m.heart.pos[19], 200.5, 1e-9);
  EXPECT_NEAR(m.heart.pos[20], 202, 1e-9);
  EXPECT_EQ(m.seqEdge, seqSide(16));
}

TEST(CalcDoor, TwoCenterGoresHaveNoMiddleGore) {
  DoorInput in = DOOR;
  in.nh = 2;
  EXPECT_NEAR(calcDoor(in).c10, 0, 1e-9);
}

TEST(CalcDoor, EndHeightsOutsideTheirRangeGiveNoCenterArc) {
  // Small: the centre radius reaches beyond the diagonal. Large: no centre angle is left.
  for (double He : {5.0, 200.0}) {
    DoorInput in = DOOR;
    in.He = He;
    const DoorModel m = calcDoor(in);
    EXPECT_FALSE(m.c11 > 0 && m.p12 > 0 && m.heartDeg > 0) << He;
    // A NaN compares false with 0 and would satisfy the check above, so it needs its own
    // expectation.
    EXPECT_FALSE(std::isnan(m.c11)) << He;
  }
}

TEST(CalcCold12, DefaultsGiveTheWorkedExample) {
  const Cold12Model m = calcCold12({72, 77, 25.41, 0.1, 23, 0.01, 2, 0.5});
  EXPECT_NEAR(m.ext, 2.492, 5e-4);
  EXPECT_DOUBLE_EQ(m.N6, 5.75);
  EXPECT_DOUBLE_EQ(m.O6, 0.0025);
  EXPECT_NEAR(m.ho, 10.419, 5e-4);
  EXPECT_NEAR(m.turnInsideR, 0.011, 5e-4);
  EXPECT_NEAR(m.turnCenterR, 12.716, 5e-4);
  // The heights follow a cosine from 0.1 + 0.5 at the throat to ho + 0.5 = 10.919 at the heel.
  expectNear(m.edge, {0.6, 1.291, 3.180, 5.759, 8.339, 10.227, 10.919}, 5e-4);
  EXPECT_EQ(m.heart.size(), 9u);
  EXPECT_EQ(m.heartSeq.idx.size(), 17u);
}

TEST(CalcCold16, DefaultsGiveTheWorkedExample) {
  const Cold16Model m = calcCold16({92, 11.7, 0.1, 2, 0.6, 96, 27, 3, 0.001, 3.5, 4.7});
  EXPECT_NEAR(m.Dc, 31.285, 5e-4);
  EXPECT_NEAR(m.ext, 2, 1e-12);
  EXPECT_DOUBLE_EQ(m.refEdgeDeg, 21);
  // Two edge angles of 21° taken from 90° leave 48°.
  EXPECT_DOUBLE_EQ(m.refHeartDeg, 48);
  EXPECT_NEAR(m.edge.front(), 0.05, 1e-12);
  EXPECT_NEAR(m.edge.back(), 5.85, 1e-9);
  EXPECT_NEAR(m.linkEdge.front(), 0.6, 1e-12);
  // The allowance of 0.6 is added at both ends of the curve: 0 becomes 0.6 and 3.5 becomes 4.1, as
  // 4.7 becomes 5.3 on the centre side.
  EXPECT_NEAR(m.linkEdge.back(), 4.1, 1e-9);
  EXPECT_NEAR(m.linkCenter.front(), 0.6, 1e-12);
  EXPECT_NEAR(m.linkCenter.back(), 5.3, 1e-9);
}

TEST(ElbowVariantPattern, EndPagesAreStraightCentrePagesHaveTwoSides) {
  const DoorModel door = calcDoor(DOOR);
  const VariantPage end = elbowVariantPattern(door, VariantMode::Edge, 1);
  EXPECT_FALSE(end.stadium);
  EXPECT_FALSE(end.profile.lo);
  EXPECT_DOUBLE_EQ(end.r, door.r);
  EXPECT_NEAR(end.C, 196, 1e-9);
  // The lap of 1 is added at both ends: 196 + 2 here, 202 + 2 for the link page.
  EXPECT_NEAR(end.cutWidth, 198, 1e-9);
  // The heights meet the centre line at the throat: the end page is cut in two there.
  EXPECT_EQ(elbowVariantCutPiece(end).size(), 2u);
  const VariantPage link = elbowVariantPattern(door, VariantMode::Link, 1);
  EXPECT_TRUE(link.stadium);
  ASSERT_TRUE(link.profile.lo);
  EXPECT_EQ(link.profile.hi, door.halfEdge);
  EXPECT_EQ(*link.profile.lo, door.halfCenter);
  EXPECT_NEAR(link.cutWidth, 204, 1e-9);
  EXPECT_EQ(elbowVariantCutPiece(link).size(), 1u);
}

TEST(ElbowVariantPattern, AnEndAllowanceDropsTheStraightEdgeAndKeepsThePageWhole) {
  DoorInput in = DOOR;
  in.ea = 3;
  const VariantPage end = elbowVariantPattern(calcDoor(in), VariantMode::Edge, 0);
  EXPECT_DOUBLE_EQ(end.profile.botDrop, 3);
  const auto cut = elbowVariantCutPiece(end);
  ASSERT_EQ(cut.size(), 1u);
  const BBox b = bboxOf(cut[0].points);
  EXPECT_DOUBLE_EQ(b.y1, 3);
  // Heights run towards negative y, so the heel of 22 lies at −22 while the drop moves the
  // straight edge to +3.
  EXPECT_NEAR(b.y0, -22, 1e-9);
}

} // namespace
} // namespace pf
