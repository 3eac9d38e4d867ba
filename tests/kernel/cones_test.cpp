// Cones, cone courses and dome gores against their reference examples, and rolled back onto the solids they
// develop: circumferences, slants and surface areas are worked out here from the solid (frustum and sphere
// zone formulas), never from the development.
#include "kernel/cones.hpp"
#include "kernel/geometry_helpers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace pf {
namespace {

double pathLength(const std::vector<P2>& p) {
  double s = 0;
  for (size_t i = 1; i < p.size(); ++i)
    s += v2::len(v2::sub(p[i], p[i - 1]));
  return s;
}

// Area of the strip between a seam through the apex and its parallel at distance lap, between the radii lo
// and hi: the integral of sqrt(rho^2 - v^2) over v in [0, lap], taken between the two radii.
double lapStrip(double lo, double hi, double lap) {
  const auto F = [lap](double rho) {
    return lap / 2 * std::sqrt(rho * rho - lap * lap) + rho * rho / 2 * std::asin(lap / rho);
  };
  return F(hi) - F(lo);
}

// A sector piece's area from its angle, radii and allowances: the widened sector plus both lap strips.
double pieceArea(double A, double rout, double rin, const Allowances& al) {
  const double hi = rout + al.ab, lo = rin - al.as;
  return A / 2 * (hi * hi - lo * lo) + (al.lap > 0 ? 2 * lapStrip(lo, hi, al.lap) : 0);
}

// Relative tolerance for lengths and areas of arcs drawn through samples angle step A / samples apart: the
// polygon falls short of the arc by about step^2 / 24 in length and step^2 / 6 in area.
double sampledTol(double A, int samples) {
  const double step = A / samples;
  return std::max(1e-5, 0.2 * step * step);
}

// The bounding box of a net annular sector found by sampling it densely.
BBox denseBox(double rin, double rout, double A) {
  SectorPiece frame;
  frame.A = A;
  std::vector<P2> pts;
  for (int i = 0; i <= 20000; ++i) {
    pts.push_back(frame.P(rin, A * i / 20000));
    pts.push_back(frame.P(rout, A * i / 20000));
  }
  return bboxOf(pts);
}

// ---- cone reducer ----

TEST(CalcCone, ReferenceTable) {
  struct Case {
    ConeInput in;
    double rs, rb, angDeg, chordB, chordS, height, trapB, trapS, cutC;
  };
  const std::vector<Case> cases{
      {{300, 240, 30, 11, 10}, 120, 150, 114.59, 252.441, 201.953, 85.164, 13.636, 10.909, 260},
      {{600, 200, 100, 4, 50}, 50, 150, 229.18, 272.789, 90.930, 212.422, 75, 25, 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in.Cb);
    const ConeModel m = calcCone(c.in);
    EXPECT_NEAR(m.rs, c.rs, 1e-9);
    EXPECT_NEAR(m.rb, c.rb, 1e-9);
    EXPECT_NEAR(m.angDeg, c.angDeg, 5e-3);
    EXPECT_NEAR(m.chordB, c.chordB, 5e-4);
    EXPECT_NEAR(m.chordS, c.chordS, 5e-4);
    EXPECT_NEAR(m.height, c.height, 5e-4);
    EXPECT_NEAR(m.trapB, c.trapB, 5e-4);
    EXPECT_NEAR(m.trapS, c.trapS, 5e-4);
    EXPECT_DOUBLE_EQ(m.trapH, c.in.L);
    EXPECT_NEAR(m.cutC, c.cutC, 1e-9);
    // The net height is the height of the sector itself, also past a half turn where the seam ends drop
    // below the apex (rb - rs cos(ang/2) would give 170.807 for the second case).
    EXPECT_NEAR(m.height, denseBox(m.rs, m.rb, m.ang).h, 1e-6);
  }
}

// A slant no longer than the difference of the end radii cannot join the ends: the sector would reach a
// full turn or more (a slant of 9 at the defaults gives a 382° fan).
TEST(CalcCone, SlantAgainstTheRadiusDifference) {
  const double dR = coneRadiusDifference(300, 240);
  EXPECT_NEAR(dR, 9.549, 5e-4);
  EXPECT_NEAR(calcCone({300, 240, 9, 11, 1}).angDeg, 381.97, 5e-3);
  EXPECT_NEAR(calcCone({300, 240, dR, 11, 1}).ang, 2 * PI, 1e-12);
  for (double L : {9.6, 12.0, 30.0, 300.0})
    EXPECT_LT(calcCone({300, 240, L, 11, 1}).ang, 2 * PI) << L;
}

TEST(ConeFlatPieces, RollBackOntoTheFrustum) {
  const Allowances al{5, 5, 2.5};
  for (const ConeInput& in :
       {ConeInput{300, 240, 30, 11, 10}, ConeInput{600, 200, 100, 4, 50}, ConeInput{1000, 100, 400, 1, 1}}) {
    SCOPED_TRACE(in.Cb);
    const ConeModel m = calcCone(in);
    const double R = in.Cb / (2 * PI), r = in.Cs / (2 * PI);
    const SectorPiece net = coneFlatPiece(m, {});
    ASSERT_TRUE(net.ok);
    const double tol = sampledTol(m.ang, 48);
    EXPECT_NEAR(pathLength(net.netOuter), in.Cb, tol * in.Cb);
    EXPECT_NEAR(pathLength(net.netInner), in.Cs, tol * in.Cs);
    const double lateral = PI * (R + r) * in.L;
    EXPECT_NEAR(std::fabs(polyArea(net.outline)), lateral, tol * lateral);

    for (int count : {1, 3, 8}) {
      const auto pieces = coneFlatPieces(m, al, count);
      ASSERT_EQ(pieces.size(), static_cast<size_t>(count));
      double angle = 0, outer = 0;
      for (const auto& pc : pieces) {
        ASSERT_TRUE(pc.ok);
        EXPECT_FALSE(pc.overlapsItself);
        angle += pc.A;
        outer += pathLength(pc.netOuter);
        const double want = pieceArea(pc.A, m.rb, m.rs, al);
        EXPECT_NEAR(std::fabs(polyArea(pc.outline)), want, sampledTol(pc.A, 48) * want) << count;
      }
      EXPECT_NEAR(angle, m.ang, 1e-12);
      EXPECT_NEAR(outer, in.Cb, tol * in.Cb);
    }
  }
}

// ---- multi-course cone ----

TEST(CalcBands, ReferenceCoursesAndCustomList) {
  const BandsModel b = calcBands({1648, 648, 1000, std::vector<double>(10, 100), 8});
  EXPECT_DOUBLE_EQ(b.rs, 648);
  EXPECT_DOUBLE_EQ(b.rb, 1648);
  EXPECT_DOUBLE_EQ(b.kk, 1);
  ASSERT_EQ(b.rows.size(), 10u);
  EXPECT_EQ(b.total, 80);
  const CourseRow& first = b.rows.front();
  EXPECT_EQ(first.m, 1);
  EXPECT_NEAR(first.rin, 1548, 1e-9);
  EXPECT_NEAR(first.rout, 1648, 1e-9);
  EXPECT_NEAR(first.arcLo, 206, 1e-9);
  EXPECT_NEAR(first.arcHi, 193.5, 1e-9);
  EXPECT_NEAR(first.W, 103.022, 5e-4);
  const CourseRow& last = b.rows.back();
  EXPECT_NEAR(last.rin, 648, 1e-9);
  EXPECT_NEAR(last.arcLo, 93.5, 1e-9);
  EXPECT_NEAR(last.arcHi, 81, 1e-9);

  const BandsModel custom = calcBands({1648, 648, 1000, {300, 300, 400}, 8});
  ASSERT_EQ(custom.rows.size(), 3u);
  EXPECT_EQ(custom.total, 24);
  EXPECT_NEAR(custom.rows[0].rout, 1648, 1e-9);
  EXPECT_NEAR(custom.rows[2].rin, 648, 1e-9);
  EXPECT_NEAR(custom.rest, 0, 1e-9);
}

TEST(CalcBands, CoursesRollBackOntoTheCone) {
  const Allowances al{5, 5, 2.5};
  for (const BandsInput& in :
       {BandsInput{1648, 648, 1000, std::vector<double>(10, 100), 8},
        BandsInput{1648, 648, 1000, {300, 300, 400}, 3}, BandsInput{300, 240, 12, {5, 7}, 1}}) {
    SCOPED_TRACE(std::to_string(in.Cb) + " " + std::to_string(in.n));
    const BandsModel b = calcBands(in);
    double fromLarge = 0;
    for (size_t i = 0; i < b.rows.size(); ++i) {
      const CourseRow& row = b.rows[i];
      // The circumference grows linearly along the slant of a cone.
      const double wantLo = in.Cb - (in.Cb - in.Cs) * fromLarge / in.L;
      fromLarge += row.c;
      const double wantHi = in.Cb - (in.Cb - in.Cs) * fromLarge / in.L;
      EXPECT_NEAR(row.Clo, wantLo, 1e-9 * in.Cb);
      EXPECT_NEAR(row.Chi, wantHi, 1e-9 * in.Cb);
      EXPECT_NEAR(row.rout - row.rin, row.c, 1e-9);
      if (i + 1 < b.rows.size()) {
        EXPECT_NEAR(row.rin, b.rows[i + 1].rout, 1e-9); // the courses meet
      }
      // The panels of a course close its ring.
      const SectorPiece net = bandFlatPiece(row, {});
      ASSERT_TRUE(net.ok);
      const double tol = sampledTol(panelAngle(row), 30);
      EXPECT_NEAR(pathLength(net.netOuter) * in.n, row.Clo, tol * row.Clo);
      EXPECT_NEAR(pathLength(net.netInner) * in.n, row.Chi, tol * row.Chi);
      const double lateral = (row.Clo + row.Chi) / 2 * row.c;
      EXPECT_NEAR(std::fabs(polyArea(net.outline)) * in.n, lateral, tol * lateral);
      // The panel height is its true bounding box, past a half turn too.
      EXPECT_NEAR(row.W, denseBox(row.rin, row.rout, panelAngle(row)).h, 1e-6);
      const SectorPiece pc = bandFlatPiece(row, al);
      const double want = pieceArea(panelAngle(row), row.rout, row.rin, al);
      EXPECT_NEAR(std::fabs(polyArea(pc.outline)), want, tol * want);
    }
    EXPECT_NEAR(b.rows.back().Chi, in.Cs, 1e-9 * in.Cb);
  }
}

// ---- dome cap ----

TEST(CalcCap, ReferenceNodesAndRings) {
  const CapModel k = calcCap({1850.4, 72.5, 40, 22, 5});
  EXPECT_NEAR(k.a, 294.500, 5e-4);
  EXPECT_NEAR(k.Rs, 634.391, 5e-4);
  EXPECT_NEAR(k.phi, 27.66, 5e-3);
  EXPECT_NEAR(k.arc, 306.258, 5e-4);
  EXPECT_NEAR(k.ds, 57.252, 5e-4);
  EXPECT_NEAR(k.dphiDeg, 5.1708, 5e-5);
  EXPECT_NEAR(k.bigC, 2 * PI * k.Rs, 1e-9);
  const std::vector<double> radii{294.5, 242.662, 188.848, 133.498, 77.061, 19.997};
  ASSERT_EQ(k.nodes.size(), radii.size());
  for (size_t m = 0; m < radii.size(); ++m)
    EXPECT_NEAR(k.nodes[m].rad, radii[m], 5e-4) << m;
  ASSERT_EQ(k.rings.size(), 5u);
  EXPECT_NEAR(k.rings[0].rin, 268.002, 5e-4);
  EXPECT_NEAR(k.rings[0].rout, 325.253, 5e-4);
  EXPECT_NEAR(k.rings[0].bw, 84.109, 5e-4);
  EXPECT_NEAR(k.rings[0].sw, 69.304, 5e-4);
  for (const auto& rg : k.rings)
    EXPECT_FALSE(rg.pole);
}

TEST(CalcCap, GoresRollBackOntoTheSphere) {
  const Allowances al{5, 5, 2.5};
  for (const CapInput& in : {CapInput{1850.4, 72.5, 40, 22, 5}, CapInput{1850.4, 72.5, 0, 22, 5},
                             CapInput{1000, 120, 60, 3, 12}}) {
    SCOPED_TRACE(std::to_string(in.cap) + " " + std::to_string(in.gores));
    const CapModel k = calcCap(in);
    // The sphere through the rim circle and the crown.
    const double a = in.C / (2 * PI);
    EXPECT_NEAR((k.Rs - in.rise) * (k.Rs - in.rise) + a * a, k.Rs * k.Rs, 1e-9 * k.Rs * k.Rs);
    EXPECT_NEAR(k.nodes.front().rad, a, 1e-9);
    // The meridian from the rim: the rings, then the pole cap.
    EXPECT_NEAR(k.ds * in.segs + in.cap / 2, k.arc, 1e-9);
    for (const auto& rg : k.rings) {
      const CapNode &big = k.nodes[static_cast<size_t>(rg.m) - 1], &sml = k.nodes[static_cast<size_t>(rg.m)];
      // The gores close the parallel circles at both ends.
      EXPECT_NEAR(rg.bw * in.gores, 2 * PI * big.rad, 1e-9);
      EXPECT_NEAR(rg.sw * in.gores, 2 * PI * sml.rad, 1e-9);
      const SectorPiece net = *capFlatPiece(rg, {});
      const double tol = sampledTol(goreAngle(rg), 30);
      EXPECT_NEAR(pathLength(net.netOuter), rg.bw, tol * rg.bw);
      EXPECT_NEAR(rg.rout - rg.rin, rg.ds, 1e-9);
      // The gores cover the spherical zone (a frustum of slant ds stands in for it: 1 part in 1000 more).
      const double zone = 2 * PI * k.Rs * k.Rs * (std::cos(sml.deg * RAD) - std::cos(big.deg * RAD));
      EXPECT_NEAR(std::fabs(polyArea(net.outline)) * in.gores, zone, (tol + 1e-3) * zone);
      const auto pc = capFlatPiece(rg, al);
      ASSERT_TRUE(pc.has_value());
      EXPECT_TRUE(pc->ok);
      if (!rg.pole) {
        const double want = pieceArea(goreAngle(rg), rg.rout, rg.rin, al);
        EXPECT_NEAR(std::fabs(polyArea(pc->outline)), want, tol * want);
      }
    }
  }
}

TEST(CalcCap, RingAtThePoleAndSmallEndsThatDoNotFit) {
  const CapModel k = calcCap({1850.4, 72.5, 0, 22, 5});
  const CapRing& pole = k.rings.back();
  EXPECT_TRUE(pole.pole);
  EXPECT_DOUBLE_EQ(pole.rin, 0);
  EXPECT_DOUBLE_EQ(pole.chordS, 0);
  // The pole gore takes no small-end collar: its small end is the apex itself.
  const auto pc = capFlatPiece(pole, {5, 5, 2.5});
  ASSERT_TRUE(pc.has_value());
  EXPECT_TRUE(pc->ok);
  EXPECT_DOUBLE_EQ(pc->al.as, 0);
  EXPECT_EQ(pc->outline.back(), (P2{0, 0}));
  for (const auto& c : pc->cols)
    EXPECT_DOUBLE_EQ(c.lo, 0);

  const CapModel d = calcCap({1850.4, 72.5, 40, 22, 5});
  const CapRing& top = d.rings.back();
  EXPECT_FALSE(top.pole);
  EXPECT_TRUE(capFlatPiece(top, {5, 5, 2.5}).has_value());
  EXPECT_FALSE(capFlatPiece(top, {5, top.rin - 2.5, 2.5}).has_value()); // collar + lap = rin exactly
  EXPECT_FALSE(capFlatPiece(top, {5, top.rin, 2.5}).has_value());
  EXPECT_TRUE(capFlatPiece(d.rings.front(), {5, top.rin, 2.5}).has_value());
}

} // namespace
} // namespace pf
