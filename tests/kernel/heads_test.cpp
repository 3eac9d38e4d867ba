// Head gores and their cut gore against the worked example, and rolled back onto the head they cover: the
// meridian's true length, the circles the gores close around and the head's surface are worked out here
// from the ellipse itself (arc length by fine summation, the spheroid's area formula), never from the gores.
#include "kernel/geometry_helpers.hpp"
#include "kernel/heads.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace pf {
namespace {

const HeadInput DEFAULTS{600, 70, 32, 15, 20, 0.4, 0.05, 0, 0};
const HeadCutInput PUNCH{5, 0.3, 10, 1.4, 2};

double polygonArea(const std::vector<P2>& pts) {
  return std::fabs(polyArea(pts));
}

// The quarter ellipse from the pole (0, rise) to the base (R, 0), summed in fine steps.
double meridianLength(double R, double rise) {
  double s = 0;
  P2 prev{0, rise};
  for (int i = 1; i <= 200000; ++i) {
    const double p = PI / 2 * i / 200000;
    const P2 q{R * std::sin(p), rise * std::cos(p)};
    s += v2::len(v2::sub(q, prev));
    prev = q;
  }
  return s;
}

// Half the surface of the oblate spheroid with equatorial radius a and polar half axis c < a.
double halfSpheroidArea(double a, double c) {
  const double e = std::sqrt(1 - c * c / (a * a));
  return PI * a * a * (1 + (1 - e * e) / e * std::atanh(e));
}

TEST(CalcHead, WorkedExample) {
  const HeadModel g = calcHead(DEFAULTS);
  EXPECT_NEAR(g.R, 95.493, 5e-4);
  EXPECT_NEAR(g.total, 131.440, 5e-4);
  ASSERT_TRUE(g.holeCut);
  EXPECT_NEAR(*g.holeCut, 10.058, 5e-4);
  EXPECT_NEAR(g.bigNet, 18.75, 1e-12);
  EXPECT_NEAR(g.bigW, 19.55, 1e-12);
  EXPECT_NEAR(g.holeW, 1.963, 5e-4);
  ASSERT_EQ(g.seg.size(), 15u);
  EXPECT_NEAR(g.acc.front(), g.total, 1e-12);
  EXPECT_EQ(g.acc.back(), 0);

  const HeadCut c = headCut(g, PUNCH);
  EXPECT_NEAR(c.tot, 136.440, 5e-4);
  EXPECT_NEAR(c.Lrem, 126.383, 5e-4);
  EXPECT_NEAR(c.s, 12.638, 5e-4);
  ASSERT_EQ(c.rows.size(), 10u);
  for (int k = 0; k < 9; ++k) {
    EXPECT_FALSE(c.rows[static_cast<size_t>(k)].mid);
    EXPECT_TRUE(c.rows[static_cast<size_t>(k)].ok) << k;
    EXPECT_EQ(c.rows[static_cast<size_t>(k)].k, k + 1);
  }
  EXPECT_NEAR(c.rows.front().d, 1.4, 1e-12);
  EXPECT_NEAR(c.rows[8].d, 102.506, 5e-4);
  EXPECT_TRUE(c.rows.back().mid);
  EXPECT_TRUE(c.rows.back().ok);
  EXPECT_NEAR(c.rows.back().x - c.cut, 2, 1e-12);
  EXPECT_EQ(headHoleCount(c), 19);
}

TEST(CalcHead, ApexHoleEdges) {
  HeadInput in = DEFAULTS;
  in.hole = 0;
  EXPECT_EQ(calcHead(in).holeCut, 0.0);
  in.hole = 2 * 95.5;
  EXPECT_FALSE(calcHead(in).holeCut) << "a hole wider than the base cannot be cut";
  // A hole as wide as the base cuts off the whole gore.
  in.hole = 600 / PI;
  const HeadModel g = calcHead(in);
  ASSERT_TRUE(g.holeCut);
  EXPECT_NEAR(*g.holeCut, g.total, 1e-9);
  EXPECT_NEAR(headCut(g, {0, 0, 0, 0, 0}).Lrem, 0, 1e-9);
}

// Holes closer to the side edge than their radius would break through it: no row may keep them.
TEST(HeadCut, EdgeInsetBelowTheHoleRadiusPunchesNoRow) {
  const HeadModel g = calcHead(DEFAULTS);
  const HeadCut c = headCut(g, {5, 0.3, 10, 0.1, 0});
  ASSERT_EQ(c.rows.size(), 10u);
  for (const auto& h : c.rows)
    EXPECT_FALSE(h.ok) << h.k;
  EXPECT_EQ(headHoleCount(c), 0);
}

// Rows listed but too narrow: near the apex the paired holes would cross the apex cut or meet.
TEST(HeadCut, NarrowRowsAreListedWithoutHoles) {
  const HeadModel g = calcHead(DEFAULTS);
  const HeadCut c = headCut(g, {5, 0.3, 200, 1.4, 0});
  ASSERT_EQ(c.rows.size(), 200u);
  int usable = 0;
  for (const auto& h : c.rows) {
    usable += h.ok ? 1 : 0;
    if (h.ok) {
      EXPECT_GT(h.x - 0.15, c.cut);
      EXPECT_GT(h.y - 0.15, 0);
      EXPECT_NEAR(headWidthAt(g, h.x) - h.y, 1.4, 1e-9) << "inset across from the edge";
    }
  }
  EXPECT_GT(usable, 0);
  EXPECT_LT(usable, 200);
  EXPECT_FALSE(c.rows.back().ok);
}

TEST(HeadCut, CutOutlineStartsAtTheApexCutAndEndsPastTheBase) {
  const HeadModel g = calcHead(DEFAULTS);
  const HeadCut c = headCut(g, PUNCH);
  const BBox b = bboxOf(c.outline);
  EXPECT_NEAR(b.x0, c.cut, 1e-12);
  EXPECT_NEAR(b.x1, c.tot, 1e-12);
  EXPECT_NEAR(b.h, g.bigW, 1e-12);
  EXPECT_NEAR(c.cutW, 2 * headWidthAt(g, c.cut), 1e-12);
  const auto cutView = headFlatGeometry(g, c, {true, true});
  ASSERT_EQ(cutView.size(), 1u + 19u);
  EXPECT_EQ(bboxOf(cutView.front().points).x0, 0);
  for (size_t i = 1; i < cutView.size(); ++i) {
    ASSERT_TRUE(cutView[i].circ);
    EXPECT_EQ(cutView[i].circ->r, 0.15);
    EXPECT_EQ(cutView[i].layer, LayerKey::Cut);
  }
  const auto original = headFlatGeometry(g, c, {false, false});
  ASSERT_EQ(original.size(), 2u);
  EXPECT_TRUE(original[0].closed);
  EXPECT_FALSE(original[1].closed);
  EXPECT_EQ(original[1].points.front().x, c.cut);
  EXPECT_NEAR(original[1].points.back().y, 1.15 * g.bigW / 2, 1e-12);
}

TEST(CalcHead, GoresRollBackOntoTheHead) {
  for (const HeadInput& base :
       {HeadInput{600, 70, 32, 15, 0, 0, 0, 0, 0}, HeadInput{1500, 150, 64, 20, 0, 0, 0, 0, 0},
        HeadInput{300, 45, 3, 10, 0, 0, 0, 0, 0}}) {
    SCOPED_TRACE(base.C);
    const HeadModel g = calcHead(base);
    // The gores close around every parallel circle of the head.
    for (size_t m = 0; m < g.pts.size(); ++m)
      EXPECT_NEAR(base.gores * 2 * g.w[m], 2 * PI * g.pts[m].x, 1e-9 * base.C);
    // The gore runs the meridian's length, short of it only by the chords between the nodes.
    const double arc = meridianLength(g.R, base.rise);
    EXPECT_LT(g.total, arc);
    EXPECT_NEAR(g.total, arc, 2e-3 * arc);
    // All gores together cover the head's surface, short of it by the facets between the nodes.
    const HeadCut c = headCut(g, {});
    const double area = base.gores * polygonArea(c.outline), head = halfSpheroidArea(g.R, base.rise);
    EXPECT_NEAR(area, head, 1e-2 * head);
  }
}

// The side seam lap adds a strip of its width along both edges; the stretch lengthens each stretched
// segment by itself; the taper trim narrows the gore by itself at the pole and keeps the base.
TEST(CalcHead, AllowancesAddWhatTheyName) {
  HeadInput bare = DEFAULTS;
  bare.edge = 0;
  bare.stretch = 0;
  const HeadModel net = calcHead(bare);
  HeadInput lapped = bare;
  lapped.edge = 0.4;
  const HeadModel lap = calcHead(lapped);
  const HeadCut cn = headCut(net, {5, 0, 0, 0, 0}), cl = headCut(lap, {5, 0, 0, 0, 0});
  EXPECT_NEAR(polygonArea(cl.outline) - polygonArea(cn.outline), 2 * 0.4 * cl.Lrem, 1e-9);

  HeadInput stretched = bare;
  stretched.stretch = 0.1;
  stretched.sf = 4;
  EXPECT_NEAR(calcHead(stretched).total - net.total, 0.4, 1e-12);

  HeadInput trimmed = lapped;
  trimmed.narrow = 0.3;
  const HeadModel t = calcHead(trimmed);
  EXPECT_NEAR(lap.w.front() - t.w.front(), 0.3, 1e-12);
  EXPECT_NEAR(t.w.back(), lap.w.back(), 1e-12);
}

TEST(CircleBlank, TrueCircleWithItsDrawingPolygon) {
  const DrawPrim c = circleBlank(15.915);
  ASSERT_TRUE(c.circ);
  EXPECT_EQ(*c.circ, (Circ{0, 0, 15.915}));
  EXPECT_TRUE(c.closed);
  EXPECT_EQ(c.layer, LayerKey::Cut);
  EXPECT_EQ(c.points.size(), 73u);
  for (const P2& p : c.points)
    EXPECT_NEAR(v2::len(p), 15.915, 1e-12);
}

} // namespace
} // namespace pf
