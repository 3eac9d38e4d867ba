// Lifting-lug boxes against their reference example, and the pieces laid back onto the box: the wall is
// followed here from the top corner along its slope until it touches the pipe (by bisection, not by the
// kernel's root), and the belt and sock must span the box top and both walls down to that point.
#include "base/error.hpp"
#include "kernel/geometry_helpers.hpp"
#include "kernel/lug_boxes.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace pf {
namespace {

EarBoxInput defaults() {
  return {200, 20, 25, 30, 5, 0.7, 2.5, 0.3, 2};
}

// The distance along the wall from the top corner to where it first reaches the pipe circle.
double wallToPipe(const EarBoxInput& in) {
  const double r = in.C / (2 * PI), ht = in.topW / 2, y0 = r + in.H;
  const double l = std::hypot(in.flare, in.H);
  const auto at = [&](double t) { return P2{ht + in.flare / l * t, y0 - in.H / l * t}; };
  double lo = 0, hi = 0;
  while (v2::len(at(hi)) > r && hi < 100 * l)
    hi += l / 64;
  lo = hi - l / 64;
  for (int k = 0; k < 200; ++k) {
    const double mid = (lo + hi) / 2;
    (v2::len(at(mid)) > r ? lo : hi) = mid;
  }
  return lo;
}

TEST(LugBox, ReferenceExample) {
  const EarBox m = calcEarBox(defaults());
  const struct {
    const char* name;
    double got, want;
  } rows[] = {{"r", m.r, 31.831},           {"yTop", m.yTop, 61.831},     {"wall", m.wall, 30.414},
              {"tPipe", m.tPipe, 34.606},   {"wx", m.W1.x, 15.689},       {"wy", m.W1.y, 27.696},
              {"belt w", m.belt.w, 89.212}, {"belt l", m.belt.l, 29},     {"sock l", m.sock.l, 93.212},
              {"sock w", m.sock.w, 30},     {"arcR", m.cap.arcR, 30.831}, {"arcDeg", m.cap.arcDeg, 59.89},
              {"cap w", m.cap.w, 32.759},   {"cap h", m.cap.h, 35.815},   {"top edge", m.cap.topW, 18}};
  for (const auto& r : rows)
    EXPECT_NEAR(r.got, r.want, 5e-3) << r.name;
  EXPECT_TRUE(m.wallHit);
  EXPECT_TRUE(m.capHit);
}

TEST(LugBox, BeltAndSockSpanTheBoxDownToThePipe) {
  for (EarBoxInput in : {defaults(), EarBoxInput{600, 90, 100, 40, 10, 3, 10, 1, 8},
                         EarBoxInput{300, 40, 60, 80, 0, 1, 2, 0.5, 3}}) {
    SCOPED_TRACE(in.C);
    const EarBox m = calcEarBox(in);
    const double wall = wallToPipe(in);
    EXPECT_NEAR(m.tPipe, wall, 1e-9 * in.C);
    EXPECT_NEAR(v2::len(m.W1), m.r, 1e-9 * m.r); // the wall's foot sits on the pipe
    EXPECT_NEAR(m.belt.w, in.topW + 2 * wall, 1e-9 * in.C);
    EXPECT_NEAR(m.belt.l, in.length + 2 * in.kEnds, 1e-12);
    const BandPlate sock = earSockPlate(m, 4.1, 0, 10);
    EXPECT_NEAR(sock.X, in.topW + 2 * wall + 2 * in.kEnds, 1e-9 * in.C);
    EXPECT_NEAR(sock.Y, in.length + 2 * in.kSock, 1e-12);
    // The cap's fold line is the box section: its top is the box top, its wall ends are the wall feet.
    const EarCapShape face = earCapFace(m, 16);
    EXPECT_NEAR(face.points[face.points.size() - 3].x, in.topW / 2, 1e-12);
    EXPECT_NEAR(face.points[face.points.size() - 3].y, m.yTop, 1e-12);
    // The cut outline holds the fold line: the hems only add.
    EXPECT_GT(std::fabs(polyArea(earCapOutline(m, 24).points)), std::fabs(polyArea(face.points)));
  }
}

TEST(LugBox, CapArcIsATrueArc) {
  const EarBox m = calcEarBox(defaults());
  const EarCapShape cap = earCapOutline(m, 24);
  EXPECT_EQ(cap.arc.i1 - cap.arc.i0, 24);
  for (int i = cap.arc.i0; i <= cap.arc.i1; ++i)
    EXPECT_NEAR(v2::len(cap.points[static_cast<size_t>(i)]), m.cap.arcR, 1e-9);
  EXPECT_NEAR((cap.arc.a1 - cap.arc.a0) / RAD, m.cap.arcDeg, 1e-9);
  const auto geo = earBoxNestingGeometry(m, "cap", earSockPlate(m, 4.1, 0, 10));
  ASSERT_EQ(geo.size(), 2u);
  EXPECT_EQ(geo[0].layer, LayerKey::Cut);
  EXPECT_EQ(geo[1].layer, LayerKey::Bend);
  const BBox b = bboxOf(geo[0].points);
  EXPECT_NEAR(b.w, m.cap.w, 1e-9);
  EXPECT_NEAR(b.h, m.cap.h, 1e-9);
  EXPECT_NEAR(b.y0, 0, 1e-12); // the top edge on y = 0
}

TEST(LugBox, WallsThatMissThePipe) {
  struct Case {
    double flare, H;
    bool hit;
  };
  // Steep walls reach the pipe; a flare so wide that the wall line passes outside it does not.
  for (const Case c : {Case{5, 30, true}, Case{60, 30, false}, Case{400, 1, false}, Case{0, 30, true}}) {
    EarBoxInput in = defaults();
    in.flare = c.flare;
    in.H = c.H;
    EXPECT_EQ(calcEarBox(in).wallHit, c.hit) << c.flare << " " << c.H;
  }
}

TEST(LugBox, PiecesGeometry) {
  const EarBox m = calcEarBox(defaults());
  const BandPlate sock = earSockPlate(m, 4.1, 0.9, 10);
  EXPECT_EQ(sock.markX.size(), 2u);
  const auto belt = earBoxNestingGeometry(m, "belt", sock);
  ASSERT_EQ(belt.size(), 5u);
  EXPECT_NEAR(belt[1].points[0].x, m.tPipe, 1e-12);
  EXPECT_NEAR(belt[2].points[0].x, m.tPipe + 20, 1e-12);
  const auto sk = earBoxNestingGeometry(m, "sock", sock);
  ASSERT_EQ(sk.size(), 7u);
  EXPECT_EQ(sk[0].points, sock.outline);
  // The wall/top bend lines stand on the V marks.
  EXPECT_NEAR(sk[3].points[0].x, sock.markX[0], 1e-12);
  EXPECT_NEAR(sk[4].points[0].x, sock.markX[1], 1e-12);
}

} // namespace
} // namespace pf
