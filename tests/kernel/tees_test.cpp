// The tee family against its reference examples and the properties a fitter relies on: the stations agree
// with the continuous cut curve, the rolled cut edge lies on the header, the outline is clean.
#include "kernel/geometry_helpers.hpp"
#include "kernel/tees.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace pf {
namespace {

std::vector<double> cutoffs(const StationModel& m) {
  std::vector<double> h;
  for (const auto& s : m.st)
    h.push_back(s.h);
  return h;
}

// An ASSERT in a helper returns only from the helper, so a size mismatch stops the indexing below
// but the calling test carries on. Messages count stations from 1, while cMaxStation counts from
// 0.
void expectNear(const std::vector<double>& got, const std::vector<double>& want, double tol) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_NEAR(got[i], want[i], tol) << "station " << i + 1;
}

TEST(CalcTee, ConcentricReferenceExample) {
  // The first two inputs are circumferences, header then branch: 450 / 2π = 71.620 and 200 / 2π =
  // 31.831. The third divides the branch girth, 200 / 12 = 16.667, and nullopt for the offset
  // selects the concentric tee.
  StationModel m = calcTee({450, 200, 12, std::nullopt});
  EXPECT_NEAR(m.headerRadius, 71.620, 5e-4);
  EXPECT_NEAR(m.branchRadius, 31.831, 5e-4);
  EXPECT_NEAR(m.pitch, 16.667, 5e-4);
  // A quarter turn in 30° steps gives four distinct stations. Each cutoff is sqrt(R² - r²cos²)
  // less the base sqrt(R² - r²) = 64.158, so at 30° it is 66.102 - 64.158, about 1.945, and at 90°
  // it is R - base = 7.462.
  expectNear(cutoffs(m), {0, 1.945, 5.672, 7.462}, 5e-4);
  // A station's height is the pipe length plus the largest cutoff less its own, so the deepest cut
  // keeps exactly 50 and the sheet needs 50 + 7.462. The lap of 2.5 is added on both sides: 200 +
  // 5 = 205.
  TeePiece pc = teePiece(m, 200, 50, 2.5);
  EXPECT_NEAR(pc.sheetH, 57.462, 5e-4);
  EXPECT_DOUBLE_EQ(pc.W, 205);
  EXPECT_DOUBLE_EQ(pc.st.back().ht, 50); // the crotch is the lowest point
  EXPECT_EQ(pc.cMaxStation, 3);
}

TEST(CalcTee, EqualConcentricTeeCutsTheBranchRadius) {
  StationModel m = calcTee({450, 450, 16, std::nullopt});
  // With equal radii the base sqrt(R² - r²) vanishes and the root reduces to r|sin|, which gives
  // the closed form checked below.
  EXPECT_DOUBLE_EQ(m.base, 0);
  for (const auto& s : m.st)
    EXPECT_NEAR(s.h, m.branchRadius * std::fabs(sind(s.deg)), 1e-9);
  EXPECT_NEAR(m.st.back().h, 71.620, 5e-4);
}

TEST(CalcTee, EccentricReferenceExampleAndOffsetLimits) {
  StationModel m = calcTee({1509.5, 87, 16, 97.0});
  // The offset input is the gap between the outer walls, not between the axes: R - r - 97 =
  // 240.244 - 13.846 - 97 = 129.398. An eccentric tee is symmetric over half a turn only, hence 16
  // / 2 + 1 = 9 stations.
  EXPECT_NEAR(m.axisOffset, 129.398, 5e-4);
  ASSERT_EQ(m.st.size(), 9u);
  EXPECT_DOUBLE_EQ(m.st.front().h, 0);
  EXPECT_NEAR(m.st.back().h, 17.762, 5e-4);
  EXPECT_TRUE(std::is_sorted(m.st.begin(), m.st.end(), [](auto& a, auto& b) { return a.h < b.h; }));

  // Offset 0: the branch outer wall is flush with the header's, ref = 0.
  StationModel flush = calcTee({450, 200, 12, 0.0});
  // The base is a root of a difference that should cancel to zero. Rounding of about 1e-12 under
  // the root becomes about 1e-6 outside it, so this tolerance is looser than the others.
  EXPECT_NEAR(flush.base, 0, 1e-6);
  const double R = flush.headerRadius, r = flush.branchRadius;
  EXPECT_NEAR(flush.st.back().h, std::sqrt(R * R - (R - 2 * r) * (R - 2 * r)), 1e-9);
}

TEST(TeePiece, SmallAxisOffsetTakesTheLargestCutoffNotTheLast) {
  // Offset R - r puts the branch axis on the header axis: the largest cutoff is at 90°, the last is 0.
  const double R = 450 / (2 * PI), r = 200 / (2 * PI);
  StationModel m = calcTee({450, 200, 16, R - r});
  ASSERT_EQ(m.st.size(), 9u);
  EXPECT_NEAR(m.st.back().h, 0, 1e-9);
  TeePiece pc = teePiece(m, 200, 50, 2.5);
  // Index 4 of 22.5° steps is 90°. Sizing the sheet from the last station, whose cutoff is 0,
  // would leave it 7.462 too short.
  EXPECT_EQ(pc.cMaxStation, 4);
  const double largest =
      std::max_element(m.st.begin(), m.st.end(), [](auto& a, auto& b) { return a.h < b.h; })->h;
  EXPECT_DOUBLE_EQ(pc.cMax, largest);
  EXPECT_NEAR(pc.cMax, 7.462, 5e-4); // same as the concentric tee of these circumferences
  EXPECT_DOUBLE_EQ(pc.sheetH, 50 + pc.cMax - pc.cMin);
  for (const auto& s : pc.st)
    EXPECT_GE(s.ht, 50 - 1e-9);
}

// The largest and smallest cutoff of the curve, sampled densely, with the angle (degrees) of the largest.
struct Sampled {
  double hi = -1e300, hiDeg = 0, lo = 1e300;
};
// Half a turn in steps of 0.0005°, both ends included. The strict comparison keeps the first angle
// when two samples tie.
Sampled sampleCurve(const StationModel& m) {
  Sampled s;
  for (int i = 0; i <= 360000; ++i) {
    const double deg = i / 2000.0, h = m.cutAt(deg * RAD);
    if (h > s.hi) s.hi = h, s.hiDeg = deg;
    s.lo = std::min(s.lo, h);
  }
  return s;
}

TEST(TeePiece, StockFollowsTheCurveBetweenStations) {
  struct Case {
    const char* what;
    StationModel m;
    bool between;
  };
  // These radii belong to the 1509.5 / 87 tee, and F is the distance between the axes. The cutoff
  // peaks where F + r cos φ = 0: with F = 1 and r = 13.846 that is about 94.1°, between the
  // stations at 90° and 112.5°. When F exceeds r the sum never reaches zero and the cutoff rises
  // all the way to 180°.
  const double R = 1509.5 / (2 * PI), r = 87 / (2 * PI);
  const std::vector<Case> cases{
      {"eccentric, F = 1 < r", calcTee({1509.5, 87, 16, R - r - 1}), true},
      {"eccentric, F = 0: the peak is station 5", calcTee({450, 200, 16, (450 - 200) / (2 * PI)}), false},
      {"eccentric, F > r: the peak is the last station", calcTee({1509.5, 87, 16, 97.0}), false},
      {"concentric", calcTee({450, 200, 12, std::nullopt}), false},
      {"lateral at a small angle dips between stations", calcTeeUni({450, 200, 5, 0, 50}), false},
      {"lateral, reference example", calcTeeUni({450, 200, 65.66, 0, 50}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The 87 models also get a width of 200, which does no harm here because the checks below read
    // cutoffs, angles and heights, not widths.
    const TeePiece pc = teePiece(c.m, 200, 50, 2.5);
    const Sampled s = sampleCurve(c.m);
    EXPECT_NEAR(pc.cMax, s.hi, 1e-6);
    EXPECT_NEAR(pc.cMin, s.lo, 1e-6);
    // The flag concerns the largest cutoff only, so a lateral whose minimum falls between stations
    // still expects false.
    EXPECT_EQ(pc.cMaxBetween, c.between);
    // The angle of an eccentric tee's peak; a concentric tee peaks at 90° and again at 270°.
    if (c.m.kind == StationModel::Kind::Eccentric) {
      EXPECT_NEAR(pc.cMaxDeg, s.hiDeg, 0.01);
    }
    EXPECT_DOUBLE_EQ(pc.sheetH, 50 + pc.cMax - pc.cMin);
    for (const auto& st : pc.st)
      EXPECT_GE(st.ht, 50 - 1e-9) << "no station lies below the lowest point";
  }
}

TEST(CalcTeeUni, LateralReferenceExampleAndFlatCase) {
  StationModel m = calcTeeUni({450, 200, 65.66, 0, 50});
  // The difference of the two lengths over the span of 50 is a slope, carried across the branch
  // diameter: 65.66 / 50 × 63.662 = 83.601. The angle follows from the same ratio, atan(50 /
  // 65.66) = 37.3°.
  EXPECT_NEAR(m.rise, 83.601, 5e-4);
  ASSERT_EQ(m.st.size(), 9u);
  EXPECT_NEAR(m.st[8].h, 83.601, 5e-4);
  EXPECT_NEAR(m.angleDeg, 37.3, 0.05);
  EXPECT_DOUBLE_EQ(m.st[0].h, 0);

  // Equal lengths give no slope, leaving only the header's curvature. Cutoffs are then zero or
  // negative, lowest at 90° with -7.462.
  StationModel flat = calcTeeUni({450, 200, 10, 10, 50});
  EXPECT_DOUBLE_EQ(flat.rise, 0);
  const double R = flat.headerRadius, rho = flat.branchRadius;
  for (const auto& s : flat.st) {
    const double p = s.deg * RAD;
    EXPECT_NEAR(s.h, -(R - std::sqrt(R * R - rho * rho * std::sin(p) * std::sin(p))), 1e-9);
    EXPECT_LE(s.h, 1e-12);
  }
  EXPECT_NEAR(flat.st[0].h, 0, 1e-12);
  EXPECT_NEAR(flat.st[8].h, 0, 1e-9);
  TeePiece pc = teePiece(flat, 200, 50, 0);
  EXPECT_LT(pc.cMin, 0);
  // The largest cutoff is 0 here, so the sheet grows by the depth of the negative one: 50 + 7.462.
  // A height built from the maximum alone would be too small.
  EXPECT_DOUBLE_EQ(pc.sheetH, 50 - pc.cMin);
}

TEST(CalcMiter, SlantLengthsAndEllipse) {
  StationModel m = calcMiter({80, 19});
  TeePiece pc = miterPiece(m, 80, 50);
  std::vector<double> slants;
  for (const auto& s : pc.st)
    slants.push_back(s.ht);
  // Each slant is 50 + 19(1 - cos φ) / 2 in 30° steps; at 60° that is 50 + 4.75.
  expectNear(slants, {50, 51.273, 54.75, 59.5, 64.25, 67.727, 69}, 5e-4);
  EXPECT_DOUBLE_EQ(pc.sheetH, 69);
  MiterPlate plate = miterPlane(80, 19, 20);
  // The minor axis is the pipe diameter 80 / π, and the major is hypot(25.465, 19) = 31.772. The
  // margin of 20 is added at both ends of each axis, and a negative margin is clamped to 0.
  EXPECT_NEAR(plate.minor, 25.465, 5e-4);
  EXPECT_NEAR(plate.major, 31.772, 5e-4);
  EXPECT_NEAR(plate.W, 71.772, 5e-4);
  EXPECT_NEAR(plate.height, 65.465, 5e-4);
  EXPECT_DOUBLE_EQ(miterPlane(80, 19, -5).margin, 0);
}

TEST(MiterPlaneFlatGeometry, ClosedOutlinesNeverRepeatTheirFirstPoint) {
  MiterPlate plate = miterPlane(80, 19, 20);
  auto geo = miterPlaneFlatGeometry(plate);
  ASSERT_EQ(geo.size(), 2u);
  EXPECT_EQ(geo[0].points.size(), 4u);
  ASSERT_EQ(geo[1].points.size(), 48u);
  for (const auto& g : geo) {
    EXPECT_TRUE(g.closed);
    EXPECT_EQ(g.layer, LayerKey::Cut);
    EXPECT_EQ(cutPolyline(g.points, true).size(), g.points.size()); // no zero-length edge anywhere
  }
  // The plate hangs below y = 0, so the ellipse centre is at (W / 2, -height / 2). Scaled by its
  // half axes, each point must satisfy the unit circle equation.
  for (const auto& q : geo[1].points) {
    const double u = (q.x - plate.W / 2) / (plate.major / 2),
                 v = (q.y + plate.height / 2) / (plate.minor / 2);
    EXPECT_NEAR(u * u + v * v, 1, 1e-12);
  }
}

// Every model's stations are the cut curve sampled at the positions of its sequence.
TEST(StationModels, CutCurveAgreesWithTheStationsAlongTheSequence) {
  const std::vector<StationModel> models{calcTee({450, 200, 12, std::nullopt}),
                                         calcTee({450, 200, 24, std::nullopt}),
                                         calcTee({1509.5, 87, 16, 97.0}),
                                         calcTee({450, 200, 16, 30.0}),
                                         calcTeeUni({450, 200, 65.66, 0, 50}),
                                         calcTeeUni({450, 300, 20, 5, 40}),
                                         calcMiter({80, 19})};
  for (const auto& m : models) {
    // The sequence names the station at each position and includes both ends of the turn, so it
    // has one more entry than intervals: 13 entries for 12 divisions, 12 × 16.667 = 200.
    const double C = m.pitch * (static_cast<double>(m.seq.size()) - 1);
    for (size_t k = 0; k < m.seq.size(); ++k) {
      const double psi = 2 * PI * (m.pitch * static_cast<double>(k)) / C;
      EXPECT_NEAR(m.cutAt(psi), m.st[static_cast<size_t>(m.seq[k])].h, 1e-9) << "position " << k;
      EXPECT_NEAR(m.cutAt(psi + 2 * PI), m.cutAt(psi), 1e-9); // periodic, so the laps continue the curve
    }
  }
}

TEST(TeePieceFlatGeometry, ClosedOutlineWithStraightBottomAndLappedCurve) {
  StationModel m = calcTee({450, 200, 12, std::nullopt});
  TeePiece pc = teePiece(m, 200, 50, 2.5);
  DrawPrim g = teePieceFlatGeometry(pc, 12);
  EXPECT_TRUE(g.closed);
  EXPECT_EQ(g.layer, LayerKey::Cut);
  // Two bottom corners, four points for each lap and 97 along the net curve. The outline runs left
  // to right along the bottom, then back over the curve from the right lap, with heights as
  // negative y.
  ASSERT_EQ(g.points.size(), 2u + 4 + 97 + 4);
  EXPECT_EQ(g.points[0], (P2{-2.5, 0}));
  EXPECT_EQ(g.points[1], (P2{202.5, 0}));
  EXPECT_NEAR(g.points[2].y, -pc.ht(202.5), 1e-12);
  EXPECT_NEAR(pc.ht(-2.5), pc.ht(200 - 2.5), 1e-9); // the lap overlaps exactly after rolling
  BBox b = bboxOf(g.points);
  EXPECT_NEAR(b.h, pc.sheetH, 1e-9);
  EXPECT_NEAR(b.w, pc.W, 1e-12);

  // A miter with no pipe length starts its curve on the bottom edge: no point is repeated.
  StationModel mm = calcMiter({80, 19});
  DrawPrim zero = teePieceFlatGeometry(miterPiece(mm, 80, 0), 12);
  EXPECT_EQ(cutPolyline(zero.points, true).size(), zero.points.size());
  // The height is 0 at both ends of the curve, so its end points coincide with the two bottom
  // corners and are dropped from the count.
  EXPECT_EQ(zero.points.size(), 2u + 97 - 2);
}

TEST(TeeSurf, RolledCutEdgeLiesOnTheHeader) {
  struct Case {
    std::string kind;
    StationModel m;
  };
  const std::vector<Case> cases{{"con", calcTee({450, 200, 12, std::nullopt})},
                                {"ecc", calcTee({1509.5, 87, 16, 97.0})},
                                {"ecc", calcTee({450, 200, 16, 450 / (2 * PI) - 200 / (2 * PI)})},
                                {"ecc", calcTee({450, 200, 16, 20.0})},
                                {"uni", calcTeeUni({450, 200, 65.66, 0, 50})},
                                {"uni", calcTeeUni({450, 300, 20, 5, 40})},
                                {"uni", calcTeeUni({450, 200, 10, 10, 50})}};
  for (const auto& c : cases) {
    // The piece is made exactly one branch girth wide with no lap, so x from 0 to C maps onto one
    // full turn.
    const double C = c.m.branchRadius * 2 * PI;
    TeePiece pc = teePiece(c.m, C, 50, 0);
    TeeSurf s = teeSurf(c.kind, c.m, pc);
    for (int i = 0; i <= 32; ++i) {
      const double x = C * i / 32;
      // The second argument is the distance along the pipe from the free end, so passing the flat
      // height at x lands on the cut edge.
      P3 q = s.at(2 * PI * x / C, pc.ht(x));
      // Header axis along x: the cut edge is at distance R from it.
      EXPECT_NEAR(std::hypot(q.y, q.z), c.m.headerRadius, 1e-9)
          << c.kind << " F " << c.m.axisOffset << " at " << i;
    }
    // The check below measures in the xy plane, which suits a branch square to the header but not
    // a leaning lateral.
    if (c.kind == "uni") continue;
    // The free end is a circle of the branch radius.
    P3 top = s.at(0.3, 0);
    EXPECT_NEAR(c.kind == "con" ? std::hypot(top.x, top.y) : std::hypot(top.x, top.y - c.m.axisOffset),
                c.m.branchRadius, 1e-9);
  }
  TeeSurf cyl = teeSurf("miter", calcMiter({80, 19}), miterPiece(calcMiter({80, 19}), 80, 50));
  // A miter piece rolls into a plain cylinder: a quarter turn puts the point at y = r = 12.732,
  // and the distance along the pipe is z itself.
  P3 q = cyl.at(PI / 2, 7);
  EXPECT_NEAR(q.y, 80 / (2 * PI), 1e-12);
  EXPECT_DOUBLE_EQ(q.z, 7);
}

} // namespace
} // namespace pf
