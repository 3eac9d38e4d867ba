// Valve and flange boxes against their reference examples, and the flat pieces rolled back onto the box
// they cover: the section is described here from the pipe, the insulation and the box top alone (sampled
// finely, never from the development), the ring from its circle.
#include "base/error.hpp"
#include "kernel/geometry_helpers.hpp"
#include "kernel/valve_boxes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace pf {
namespace {

double pathLength(const std::vector<P2>& p) {
  double l = 0;
  for (size_t i = 1; i < p.size(); ++i)
    l += v2::len(v2::sub(p[i], p[i - 1]));
  return l;
}

// The half section of a valve box: the box top at r + H above the pipe centre, the side r + ts out, the
// round bottom r + tb below, round of the side's radius; from the top centre down to the bottom, sampled.
std::vector<P2> halfSection(double C, double tb, double H, double ts) {
  const double r = C / (2 * PI), side = r + ts, bottom = -(r + tb), top = r + H;
  const double centre = bottom + side; // the round bottom's centre: one side radius above its lowest point
  std::vector<P2> p{{0, top}, {side, top}, {side, centre}};
  for (int k = 1; k <= 20000; ++k) {
    const double t = -PI / 2 * k / 20000;
    p.push_back({side * std::cos(t), centre + side * std::sin(t)});
  }
  return p;
}

TEST(ValveBox, ReferenceExample) {
  const ValveSq m = calcValveSq({100, 5, 20, 5, 0.7});
  const struct {
    const char* name;
    double got, want;
  } rows[] = {{"D", m.D, 31.831},
              {"capH", m.capH, 56.831},
              {"capR", m.capR, 20.915},
              {"yc", m.yc, 0},
              {"top", m.top, 35.915},
              {"corner", m.corner, 35.915},
              {"quarter", m.quarter, 32.854},
              {"band", m.band, 89.685},
              {"capHa", m.capHa, 58.231},
              {"capRa", m.capRa, 21.615}};
  for (const auto& r : rows)
    EXPECT_NEAR(r.got, r.want, 5e-4) << r.name;
  const ValveBoxParts p = valveBoxParts({m, 0.7, 50, 2.5, 2.5, 4.1, 0.9, 10, 12 / 25.4});
  EXPECT_NEAR(p.band.X, 94.685, 5e-4);
  EXPECT_NEAR(p.band.Y, 55, 1e-12);
  EXPECT_NEAR(p.band.g, 1.2, 1e-12);
  ASSERT_EQ(p.band.markX.size(), 2u);
  EXPECT_NEAR(p.band.markX[0] - 2.5, 20.915, 5e-4);
  EXPECT_NEAR(p.band.markX[1] - 2.5, 56.831, 5e-4);
}

TEST(ValveBox, BandRollsBackOntoTheSection) {
  struct Case {
    double C, tb, H, ts;
  };
  for (const Case c : {Case{100, 5, 20, 5}, Case{900, 50, 250, 80}, Case{40, 3, 0, 1}, Case{120, 0, 15, 9}}) {
    SCOPED_TRACE(c.C);
    const ValveSq m = calcValveSq({c.C, c.tb, c.H, c.ts, 0});
    const ValveBoxParts p = valveBoxParts({m, 0, 50, 2.5, 2.5, 4.1, 0.5, 10, 0.1});
    const std::vector<P2> sec = halfSection(c.C, c.tb, c.H, c.ts);
    const double girth = pathLength(sec);
    // The net band is the half girth; the bend mark stands at the box-top corner and the arc start mark a
    // quarter circle from the far end, where the round bottom begins.
    const double tol = 1e-6 * girth;
    EXPECT_NEAR(p.band.X - 2 * p.band.lap, girth, tol);
    EXPECT_NEAR(p.band.markX[0] - p.band.lap, sec[1].x, tol);
    EXPECT_NEAR(p.band.markX[1] - p.band.lap, pathLength({sec.begin(), sec.begin() + 3}), tol);
    // Two half rings close the full girth.
    EXPECT_NEAR(2 * (p.band.X - 2 * p.band.lap), 2 * girth, 2 * tol);
  }
}

TEST(ValveBox, BandAreaIsTheRectangleLessItsNotchesAndMarks) {
  const BandPlate b = bandPlate({89.685, 50, 2.5, 2.5, 4.1, {20, 56}, 0.9, 10});
  const double hw = 0.9 * std::tan(5 * RAD);
  const double notch = b.lap * b.B + b.lap * b.g / 2;
  EXPECT_NEAR(std::fabs(polyArea(b.outline)), b.X * b.Y - 4 * notch - 4 * hw * 0.9, 1e-9);
  EXPECT_GT(polyArea(b.outline), 0); // counter-clockwise
  // Without a lap (or a notch length) the corners stay square.
  const BandPlate plain = bandPlate({80, 40, 0, 2, 4.1, {}, 0, 10});
  EXPECT_FALSE(plain.notched);
  EXPECT_EQ(plain.outline.size(), 4u);
  EXPECT_NEAR(polyArea(plain.outline), 80 * 44, 1e-9);
}

TEST(BandPlate, RefusesMarksAndNotchesThatDoNotFit) {
  struct Case {
    BandPlateInput in;
    std::string text;
  };
  const std::vector<Case> cases{
      {{80, 40, 2.5, 2.5, 4.1, {20}, -1, 10}, "Invalid mark notch depth or angle"},
      {{80, 40, 2.5, 2.5, 4.1, {20}, 0.9, 90}, "Invalid mark notch depth or angle"},
      {{80, 40, 2.5, 2.5, 4.1, {20}, 0.9, NAN}, "Invalid mark notch depth or angle"},
      {{80, 40, 2.5, 2.5, 4.1, {20}, 22.5, 10}, "Mark notch depth must be less than half the strip width"},
      {{80, 40, 2.5, 2.5, 4.1, {0}, 0.9, 10},
       "Mark notch extends beyond the net plate edge; reduce the depth or "
       "angle"},
      {{80, 40, 2.5, 2.5, 4.1, {79.95}, 0.9, 10},
       "Mark notch extends beyond the net plate edge; reduce the depth "
       "or angle"},
      {{80, 40, 2.5, 2.5, 4.1, {20, 20.1}, 0.9, 10},
       "Mark notches overlap each other; reduce the depth or angle"},
      {{80, 10, 2.5, 0, 4.1, {}, 0, 10},
       "Corner notch plus bevel exceeds half the strip width; the notches at both "
       "ends would meet"},
  };
  for (const auto& c : cases) {
    try {
      bandPlate(c.in);
      ADD_FAILURE() << c.text;
    } catch (const UserError& e) {
      EXPECT_EQ(std::string(e.what()), c.text);
      EXPECT_EQ(e.code(), ErrorCode::MarkNotch);
    }
  }
  // A depth of 0 cuts no marks, wherever they would stand.
  EXPECT_TRUE(bandPlate({80, 40, 2.5, 2.5, 4.1, {0, 80}, 0, 10}).markX.empty());
}

TEST(HalfPlate, SquareTopOutlineAndItsMirror) {
  const ValveSq m = calcValveSq({100, 5, 20, 5, 0.7});
  const double groove = 12 / 25.4;
  const HalfPlate p = halfPlate({m.capR, m.top, m.yc, 0.7, 2.5, 40, groove});
  const double R0 = m.capR, Ra = m.capR + 0.7;
  // The hem point on the 45° line through the net bottom lies on the hem circle.
  EXPECT_NEAR(std::hypot(p.u, R0 + p.u), Ra, 1e-12);
  EXPECT_LT(p.u, 0.7);
  const BBox b = bboxOf(p.outline);
  EXPECT_NEAR(b.y1, m.top + 0.7, 1e-12);
  EXPECT_NEAR(b.y0, m.yc - R0 - p.u, 1e-12);
  EXPECT_NEAR(b.x0, -2.5, 1e-12);
  EXPECT_NEAR(b.x1, R0 + 0.7, 1e-12);
  EXPECT_EQ(p.outline.front(), (P2{-2.5, m.top - groove}));
  EXPECT_EQ(p.outline.back(), (P2{-2.5, m.yc - R0 + groove}));
  // The hem arc is one true arc run of N + 1 points on the hem circle.
  ASSERT_EQ(p.arcs.size(), 1u);
  EXPECT_EQ(p.arcs[0].i1 - p.arcs[0].i0, 40);
  for (int i = p.arcs[0].i0; i <= p.arcs[0].i1; ++i)
    EXPECT_NEAR(std::hypot(p.outline[i].x, p.outline[i].y - m.yc), Ra, 1e-9);
  // The mirror is the same plate turned over (mirrored and walked back: the same turning sense).
  ASSERT_EQ(p.mirrored.size(), p.outline.size());
  EXPECT_NEAR(polyArea(p.mirrored), polyArea(p.outline), 1e-9);
  ASSERT_EQ(p.mirroredArcs.size(), 1u);
  const ArcSpan& ma = p.mirroredArcs[0];
  EXPECT_NEAR(p.mirrored[ma.i0].x, Ra * std::cos(ma.a0), 1e-9);
  EXPECT_NEAR(p.mirrored[ma.i1].y - m.yc, Ra * std::sin(ma.a1), 1e-9);

  // Without a hem the corner stays square and no 45° hem point is added.
  const HalfPlate bare = halfPlate({m.capR, m.top, m.yc, 0, 2.5, 40, groove});
  EXPECT_EQ(bare.u, 0);
  EXPECT_NE(std::find(bare.outline.begin(), bare.outline.end(), P2{m.capR, m.top}), bare.outline.end());
  EXPECT_NEAR(bboxOf(bare.outline).y0, m.yc - m.capR, 1e-12);

  for (const auto& [g, text] :
       {std::pair{-1.0, "Invalid butt-joint groove bevel length"},
        std::pair{
            40.0,
            "Butt-joint groove bevel is too long; the top and bottom grooves would meet at the seam edge"}}) {
    try {
      halfPlate({m.capR, m.top, m.yc, 0.7, 2.5, 40, g});
      ADD_FAILURE() << text;
    } catch (const UserError& e) {
      EXPECT_EQ(std::string(e.what()), text);
    }
  }
}

TEST(HalfPlate, RoundPlateFollowsTheNetCircleAtTheLap) {
  const HalfPlate p = halfPlate({10, std::nullopt, 0, 0.7, 2, 40, 0});
  EXPECT_NEAR(p.outline.front().x, -2, 1e-12);
  EXPECT_NEAR(std::hypot(p.outline.front().x, p.outline.front().y), 10, 1e-12);
  EXPECT_NEAR(std::hypot(p.outline.back().x, p.outline.back().y), 10, 1e-12);
  double hem = 0;
  for (const ArcSpan& a : p.arcs)
    hem += std::fabs(a.a1 - a.a0) * a.r;
  // From the top hem point round to the bottom one on the hem circle.
  const double tUp = std::atan2(10 + p.u, p.u);
  EXPECT_NEAR(hem, 2 * tUp * 10.7, 1e-9);
}

double segmentArea(double r, double th) {
  return r * r / 2 * (th - std::sin(th));
}

// The area an outline encloses with its arc runs cut as true arcs: each chord's segment added where the arc
// turns with the outline (bulging out) and taken away where it turns against it.
double trueArea(const std::vector<P2>& pts, const std::vector<ArcSpan>& arcs) {
  double a = polyArea(pts);
  const double sense = a >= 0 ? 1 : -1;
  for (const ArcSpan& s : arcs) {
    const int steps = s.i1 - s.i0;
    const double step = std::fabs(s.a1 - s.a0) / steps;
    a += sense * (s.a1 > s.a0 ? 1 : -1) * steps * segmentArea(s.r, step);
  }
  return std::fabs(a);
}

TEST(FlangeSector, RingSegmentsCloseTheCircleWithTrueArcs) {
  struct Case {
    double ro, ri, outer, inner;
    int n;
    double lap, fold, bevel;
    size_t arcs;
  };
  const std::vector<Case> cases{{16.615, 12.732, 0.7, 0.7, 4, 0.984, 0.276, 0.445, 2},
                                {254.6, 111.4, 7, 7, 6, 25, 7, 11.3, 2},
                                {23.87, 0, 0.25, 0, 4, 2.5, 0.7, 1.13, 1},
                                {16.615, 12.732, 0, 0.7, 4, 0.984, 0.276, 0.445, 2},
                                {20, 8, 0.5, 0.5, 3, 0, 0.7, 1.1, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.ro) + " n " + std::to_string(c.n));
    const FlangeSector s = flangeSector({c.ro, c.ri, c.outer, c.inner, c.n, 24, c.lap, c.fold, c.bevel});
    EXPECT_NEAR(s.angle * c.n, 2 * PI, 1e-12); // the n segments of an end close the circle
    ASSERT_EQ(s.arcs.size(), c.arcs);
    const double rO = c.ro + c.outer, rI = s.disc ? 0 : c.ri - c.inner;
    EXPECT_EQ(s.arcs[0].r, rO);
    for (const ArcSpan& a : s.arcs)
      for (int i = a.i0; i <= a.i1; ++i)
        EXPECT_NEAR(v2::len(s.outline[static_cast<size_t>(i)]), a.r, 1e-9);
    // Area: the cut annular sector less the corner scrap of every notched end.
    const double half = PI / c.n;
    double want = (rO * rO - rI * rI) * half;
    const auto scrap = [&](double r, bool outerSide) {
      const double th = std::asin(c.lap / r), y = std::sqrt(r * r - c.lap * c.lap);
      // Local coordinates along the split line (u) and across it (v): the scrap corner's polygon.
      const double land = outerSide ? y - c.fold - c.bevel : y + c.fold + c.bevel;
      const double edge = outerSide ? y - c.fold : y + c.fold;
      const std::vector<P2> poly = outerSide ? std::vector<P2>{{land, 0}, {r, 0}, {y, c.lap}, {edge, c.lap}}
                                             : std::vector<P2>{{r, 0}, {land, 0}, {edge, c.lap}, {y, c.lap}};
      return std::fabs(polyArea(poly)) + (outerSide ? segmentArea(r, th) : -segmentArea(r, th));
    };
    if (s.outerNotched) want -= 2 * scrap(rO, true);
    if (s.innerNotched) want -= 2 * scrap(rI, false);
    EXPECT_NEAR(trueArea(s.outline, s.arcs), want, 1e-9 * rO * rO);
    // Net arcs for the figure: the net circles over the whole span.
    EXPECT_NEAR(pathLength(s.netOuter), 2 * c.ro * 24 * std::sin(half / 24), 1e-9);
    ASSERT_EQ(s.seamLines.size(), 2u);
    EXPECT_NEAR(v2::len(s.seamLines[1][1]), s.landOut, 1e-9);
  }
}

TEST(FlangeSector, RefusesWhatTheSegmentCannotTake) {
  struct Case {
    FlangeSectorInput in;
    std::string text;
  };
  const std::vector<Case> cases{
      {{16, 12, 0.7, 0.7, 4, 24, 1, -1, 0.4}, "Invalid straight-cut flange length"},
      {{16, 12, 0.7, 0.7, 4, 24, 1, 0.3, NAN}, "Invalid bevel length"},
      {{15.915, 12.7, 0.7, 0.7, 4, 24, 25, 7, 11.3},
       "Lap is too large: the arc end setback exceeds the half-span angle of this piece; reduce the lap or "
       "the "
       "number of segments"},
      {{16, 0, 0.7, 0, 4, 24, 11.7, 0.3, 0.4},
       "Ring plate width is insufficient: the lap pushes the outer straight-cut flange past the bisector of "
       "this "
       "piece; reduce the lap or the number of segments"},
      {{16, 12, 0.7, 0.7, 4, 24, 1, 3, 4},
       "Ring radial plate width is too small for the straight-cut flange and bevel; the grooves at both ends "
       "would meet at the split seam"},
  };
  for (const auto& c : cases) {
    try {
      flangeSector(c.in);
      ADD_FAILURE() << c.text;
    } catch (const UserError& e) {
      EXPECT_EQ(std::string(e.what()), c.text);
    }
  }
}

TEST(FlangeBox, BandsCloseTheGirth) {
  const FlangeBoxParts p = flangeBoxParts({100, 80, 0, 0.7, 0.7, 4, 50, 0.984, 2.5, 4.1, 0.276, 0.445});
  EXPECT_NEAR(p.m.r, 100 / (2 * PI), 1e-12);
  EXPECT_NEAR(4 * (p.band.X - 2 * p.band.lap), 100, 1e-9);
  EXPECT_NEAR(p.ri, 80 / (2 * PI), 1e-12);
  EXPECT_TRUE(p.band.markX.empty());
}

TEST(PlatesLayout, BandAbovePlateBelowAndMirrorBeside) {
  const ValveSq m = calcValveSq({100, 5, 20, 5, 0.7});
  const ValveBoxParts p = valveBoxParts({m, 0.7, 50, 2.5, 2.5, 4.1, 0, 10, 0.47});
  const PlateShape shape = plateShape(p.plate);
  const auto geo = boxPlatesFlatGeometry(p.band, shape, {true, {p.w0}});
  ASSERT_EQ(geo.size(), 3u + 2u + 1u); // three outlines, two socket folds, the box-top bend
  const BBox band = bboxOf(geo[0].points), plate = bboxOf(geo[1].points), mirror = bboxOf(geo[2].points);
  EXPECT_NEAR(band.x0, 0, 1e-12);
  EXPECT_NEAR(band.y0, -55, 1e-12);
  EXPECT_NEAR(band.y1, 0, 1e-12);
  EXPECT_NEAR(plate.x0, 0, 1e-12);
  EXPECT_NEAR(plate.y0, std::max(0.45 * 55, 6.0), 1e-12);
  EXPECT_GT(mirror.x0, plate.x1);
  EXPECT_NEAR(mirror.y0, plate.y0, 1e-12);
  // The arcs are carried with the plate: every run's points lie on its circle, in drawing coordinates.
  for (size_t k = 1; k <= 2; ++k) {
    ASSERT_EQ(geo[k].arcs.size(), 1u);
    const ArcSpan& a = geo[k].arcs[0];
    for (int i = a.i0; i <= a.i1; ++i)
      EXPECT_NEAR(v2::len(v2::sub(geo[k].points[static_cast<size_t>(i)], a.c)), a.r, 1e-9);
    EXPECT_NEAR(geo[k].points[static_cast<size_t>(a.i0)].x, a.c.x + a.r * std::cos(a.a0), 1e-9);
    EXPECT_NEAR(geo[k].points[static_cast<size_t>(a.i0)].y, a.c.y + a.r * std::sin(a.a0), 1e-9);
  }
  EXPECT_EQ(geo[5].layer, LayerKey::Bend);
  EXPECT_NEAR(geo[5].points[0].x, 2.5 + p.w0, 1e-12);
}

} // namespace
} // namespace pf
