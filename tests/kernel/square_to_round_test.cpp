// Square-to-round transitions against their reference examples, and the flat pieces rolled back onto the
// transition they develop: the solid is described here from the rectangle and the round end alone (corners,
// points on the circle, its smooth surface area by fine sampling), never from the development.
#include "base/error.hpp"
#include "kernel/geometry_helpers.hpp"
#include "kernel/square_to_round.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace pf {
namespace {

double dist(P2 a, P2 b) {
  return v2::len(v2::sub(a, b));
}
double dist3(P3 a, P3 b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}
P3 cross3(P3 a, P3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double triArea3(P3 a, P3 b, P3 c) {
  const P3 w = cross3({b.x - a.x, b.y - a.y, b.z - a.z}, {c.x - a.x, c.y - a.y, c.z - a.z});
  return std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z) / 2;
}

// The transition itself: rectangle [x0, x1] x [-W/2, W/2] at z = 0, round end of radius r centred over the
// origin at z = H, angles from +y towards +x.
struct Transition {
  double x0, x1, W, H, r;
  P3 corner(int q) const {
    switch (q) {
    case 1:
      return {x1, W / 2, 0};
    case 2:
      return {x1, -W / 2, 0};
    case 3:
      return {x0, -W / 2, 0};
    default:
      return {x0, W / 2, 0};
    }
  }
  P3 round(double deg) const {
    const double t = deg * PI / 180;
    return {r * std::sin(t), r * std::cos(t), H};
  }
  // The vertex as this description places it; seam points of the sides are checked to lie on a side.
  P3 at(const SqVertex& v) const {
    if (v.kind == 'Q') return corner(v.q);
    if (v.kind == 'C') return round(v.phi);
    return v.p;
  }
  bool onRectangleSide(const P3& p) const {
    const double tol = 1e-9 * std::max(1.0, x1 - x0);
    const bool onLong = std::fabs(std::fabs(p.y) - W / 2) < tol && p.x >= x0 - tol && p.x <= x1 + tol;
    const bool onShort = (std::fabs(p.x - x0) < tol || std::fabs(p.x - x1) < tol) && std::fabs(p.y) < tol;
    return std::fabs(p.z) < tol && (onLong || onShort);
  }
  // Surface area of the smooth transition: four flat side triangles and four corner cones, sampled finely.
  double area() const {
    const int M = 20000;
    double a = 0;
    const double xs[4] = {x1, x1, x0, x0};
    for (int q = 0; q < 4; ++q)
      for (int j = 0; j < M; ++j) {
        const double t0 = 90.0 * q + 90.0 * j / M, t1 = 90.0 * q + 90.0 * (j + 1) / M;
        a += triArea3(corner(q + 1), round(t0), round(t1));
        (void)xs;
      }
    // The side triangles between the corners and the tangent points.
    a += triArea3(corner(4), corner(1), round(0)) + triArea3(corner(1), corner(2), round(90)) +
         triArea3(corner(2), corner(3), round(180)) + triArea3(corner(3), corner(4), round(270));
    return a;
  }
};

Transition of(const SqPiecesInput& in) {
  return {in.x0, in.x1, in.W, in.H, in.r};
}

SqPiecesInput concentric(double L, double W, double H, double C, int n, int parts) {
  SqPiecesInput in;
  in.x0 = -L / 2;
  in.x1 = L / 2;
  in.W = W;
  in.H = H;
  in.r = C / (2 * PI);
  in.n = n;
  in.parts = parts;
  return in;
}

SqPiecesInput eccentric(double L, double W, double H, double C, double e, int parts) {
  const Sq2rOffModel m = calcSq2rOff({L, W, H, C, e});
  SqPiecesInput in = concentric(L, W, H, C, 36, parts);
  in.x0 = -m.a;
  in.x1 = m.b;
  return in;
}

std::vector<P2> outlinePts(const SqPiece& pc) {
  std::vector<P2> p;
  for (const auto& o : pc.outline)
    p.push_back(o.p);
  return p;
}

// ---- hand-layout numbers ----

TEST(CalcSq2r, ReferenceTable) {
  struct Case {
    Sq2rInput in;
    double r, hLong, hWide, pitch;
    std::vector<double> phis, lens;
    size_t nLong, nWide;
  };
  const std::vector<Case> cases{
      {{500, 500, 100, 1570.8, 20},
       250.0006,
       100.000,
       100.000,
       78.54,
       {0, 18, 36, 54, 72, 90},
       {269.258, 199.977, 151.326, 151.326, 199.977, 269.258},
       3,
       3},
      // A rectangle: the long side's triangle is the taller one, lines at every 10 degrees.
      {{800, 400, 300, 628.32, 36},
       100.0002,
       316.228,
       424.264,
       17.4533,
       {0, 10, 20, 30, 40, 50, 60, 70, 80, 90},
       {},
       5,
       5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in.n);
    const Sq2rModel m = calcSq2r(c.in);
    EXPECT_NEAR(m.r, c.r, 5e-5);
    EXPECT_NEAR(m.hLong, c.hLong, 5e-4);
    EXPECT_NEAR(m.hWide, c.hWide, 5e-4);
    EXPECT_NEAR(m.pitch, c.pitch, 5e-5);
    ASSERT_EQ(m.pts.size(), c.phis.size());
    for (size_t i = 0; i < m.pts.size(); ++i) {
      EXPECT_NEAR(m.pts[i].phi, c.phis[i], 1e-12);
      if (!c.lens.empty()) {
        EXPECT_NEAR(m.pts[i].len, c.lens[i], 5e-4) << i;
      }
    }
    ASSERT_EQ(m.longLines.size(), c.nLong);
    ASSERT_EQ(m.wideLines.size(), c.nWide);
    EXPECT_EQ(m.longLines.front().phi, 0);
    EXPECT_EQ(m.wideLines.front().phi, 90); // the wide side's lines run from 90 degrees down
  }
}

TEST(CalcSq2r, TrueLinesAreCornerToRoundPointDistances) {
  const Sq2rInput in{730, 415, 260, 1100, 36};
  const Sq2rModel m = calcSq2r(in);
  const Transition t{-in.L / 2, in.L / 2, in.W, in.H, in.C / (2 * PI)};
  for (const auto& l : m.pts)
    EXPECT_NEAR(l.len, dist3(t.corner(1), t.round(l.phi)), 1e-9) << l.phi;
  // The side triangles' heights: from the middle of a side to the tangent point.
  EXPECT_NEAR(m.hLong, dist3({0, in.W / 2, 0}, t.round(0)), 1e-9);
  EXPECT_NEAR(m.hWide, dist3({in.L / 2, 0, 0}, t.round(90)), 1e-9);
  EXPECT_THROW(calcSq2r({500, 500, 100, 1570.8, 22}), UserError);
}

TEST(CalcSq2rOff, ReferenceTable) {
  const Sq2rOffModel m = calcSq2rOff({200, 200, 120, 628.32, 0});
  EXPECT_NEAR(m.r, 100.0002, 5e-5);
  EXPECT_NEAR(m.a, 100.0002, 5e-5);
  EXPECT_NEAR(m.b, 99.9998, 5e-5);
  EXPECT_NEAR(m.triLong, 120.000, 5e-4);
  EXPECT_NEAR(m.triNear, 120.000, 5e-4);
  EXPECT_NEAR(m.triFar, 120.000, 5e-4);
  const std::vector<double> farLong{156.205, 145.708, 136.988, 130.688, 127.371};
  for (size_t k = 0; k < 5; ++k)
    EXPECT_NEAR(m.farLong[k], farLong[k], 5e-4) << k;
  EXPECT_NEAR(m.pitch, 17.453, 5e-4);

  // Every line is a corner-to-round-point distance of the shifted transition.
  const Sq2rOffModel o = calcSq2rOff({900, 500, 350, 1200, -40});
  const Transition t{-o.a, o.b, 500, 350, o.r};
  for (int k = 0; k <= 4; ++k) {
    EXPECT_NEAR(o.farLong[k], dist3(t.corner(1), t.round(10.0 * k)), 1e-9);
    EXPECT_NEAR(o.farWide[k], dist3(t.corner(1), t.round(90.0 - 10.0 * k)), 1e-9);
    EXPECT_NEAR(o.nearLong[k], dist3(t.corner(4), t.round(-10.0 * k)), 1e-9);
    EXPECT_NEAR(o.nearWide[k], dist3(t.corner(4), t.round(-90.0 + 10.0 * k)), 1e-9);
  }
  EXPECT_NEAR(o.triNear, dist3({-o.a, 0, 0}, t.round(270)), 1e-9);
  EXPECT_NEAR(o.triFar, dist3({o.b, 0, 0}, t.round(90)), 1e-9);
}

// ---- piece sets ----

struct SetCase {
  std::string name;
  SqPiecesInput in;
};

std::vector<SetCase> setCases() {
  std::vector<SetCase> cs;
  for (int parts : {1, 2, 4, 8}) {
    SqPiecesInput a = concentric(500, 500, 100, 1570.8, 20, parts);
    a.aSq = 5, a.aRd = 5, a.lap = 2.5;
    cs.push_back({"concentric defaults, " + std::to_string(parts) + " pieces", a});
    SqPiecesInput b = concentric(900, 420, 380, 1000, 36, parts);
    cs.push_back({"rectangle 36 div, " + std::to_string(parts) + " pieces", b});
    SqPiecesInput c = eccentric(700, 400, 260, 900, 30, parts);
    c.aSq = 4, c.aRd = 6, c.lap = 3;
    cs.push_back({"eccentric, " + std::to_string(parts) + " pieces", c});
    SqPiecesInput d = eccentric(300, 260, 200, 700, -60, parts);
    cs.push_back({"eccentric overhanging, " + std::to_string(parts) + " pieces", d});
    // A division count the catalog does not offer: its triangulation is worked out for the call alone.
    SqPiecesInput e = concentric(640, 380, 240, 1200, 28, parts);
    e.aSq = 3, e.aRd = 4, e.lap = 2;
    cs.push_back({"28 divisions, " + std::to_string(parts) + " pieces", e});
  }
  // The round end larger than the rectangle.
  SqPiecesInput big = concentric(300, 300, 150, PI * 420, 20, 4);
  big.aSq = 5, big.aRd = 5, big.lap = 2.5;
  cs.push_back({"round end larger than the rectangle", big});
  return cs;
}

TEST(SqPieces, FlatEdgesAreTheTrueLengthsAndThePiecesCoverTheWholeSurface) {
  for (const auto& c : setCases()) {
    SCOPED_TRACE(c.name);
    const SqPieceSet set = sqPieces(c.in);
    const Transition t = of(c.in);
    ASSERT_EQ(set.pieces.size(), static_cast<size_t>(c.in.parts));
    double square = 0, roundEdge = 0, flatArea = 0;
    const double tol = 1e-9 * std::max(1.0, set.sqBox);
    double orientation = 0;
    for (const auto& pc : set.pieces) {
      // Every triangle keeps its three true lengths.
      for (const auto& tri : pc.tl) {
        for (int k = 0; k < 3; ++k) {
          const int a = tri[static_cast<size_t>(k)], b = tri[static_cast<size_t>((k + 1) % 3)];
          EXPECT_NEAR(dist(pc.flat(a), pc.flat(b)), dist3(t.at(set.V[a]), t.at(set.V[b])), 1e-7);
        }
        flatArea += std::fabs(v2::cross(v2::sub(pc.flat(tri[1]), pc.flat(tri[0])),
                                        v2::sub(pc.flat(tri[2]), pc.flat(tri[0])))) /
                    2;
      }
      for (int v : pc.sq)
        EXPECT_TRUE(t.onRectangleSide(set.V[v].p));
      // Net edges by kind: the square end sums to the rectangle's perimeter, the round end to the
      // circle's (as the polygon through the round points).
      for (const auto& e : pc.E) {
        const double len = dist(pc.netPts[static_cast<size_t>(e.a)], pc.netPts[static_cast<size_t>(e.b)]);
        if (e.type == 's') square += len;
        if (e.type == 'r') roundEdge += len;
      }
      // Seen from outside: every piece runs the same way round, the round end above the square end.
      const double o = polyArea(pc.netPts) > 0 ? 1 : -1;
      if (orientation == 0) orientation = o;
      EXPECT_EQ(o, orientation);
      double ySq = 0, yRd = 0;
      for (int v : pc.sq)
        ySq += pc.flat(v).y / static_cast<double>(pc.sq.size());
      for (int v : pc.ci)
        yRd += pc.flat(v).y / static_cast<double>(pc.ci.size());
      EXPECT_GT(yRd, ySq);
    }
    const double L = c.in.x1 - c.in.x0;
    EXPECT_NEAR(square, 2 * (L + c.in.W), tol * 100);
    // The round points are at most 2.25 degrees apart: the polygon is short of the circle by 1e-4.
    EXPECT_NEAR(roundEdge, 2 * PI * c.in.r, 1e-4 * 2 * PI * c.in.r);
    EXPECT_NEAR(flatArea, t.area(), 2e-4 * t.area());
  }
}

TEST(SqPieces, SeamsMeetTheirNeighbourAndTheSplitFollowsThePieceCount) {
  for (const auto& c : setCases()) {
    SCOPED_TRACE(c.name);
    const SqPieceSet set = sqPieces(c.in);
    const Transition t = of(c.in);
    // Seam edges in 3D: each is a line from the square end to the round end, met by two pieces (or, for one
    // piece, by the same piece twice).
    std::map<std::pair<long long, long long>, std::vector<double>> seams;
    const auto keyOf = [](const P3& p) {
      return std::llround(p.x * 1e6) * 1000003 + std::llround(p.y * 1e6);
    };
    for (const auto& pc : set.pieces)
      for (const auto& e : pc.E) {
        if (e.type != 'j') continue;
        const SqVertex& a = set.V[pc.net[static_cast<size_t>(e.a)]];
        const SqVertex& b = set.V[pc.net[static_cast<size_t>(e.b)]];
        const SqVertex& s = a.kind == 'C' ? b : a;
        const SqVertex& r = a.kind == 'C' ? a : b;
        ASSERT_NE(s.kind, 'C');
        ASSERT_EQ(r.kind, 'C');
        const double len = dist(pc.netPts[static_cast<size_t>(e.a)], pc.netPts[static_cast<size_t>(e.b)]);
        EXPECT_NEAR(len, dist3(t.at(s), t.at(r)), 1e-7);
        seams[{keyOf(t.at(s)), keyOf(t.at(r))}].push_back(len);
      }
    for (const auto& [k, lens] : seams)
      EXPECT_EQ(lens.size(), 2u);
    const size_t lines = c.in.parts == 8 ? 8 : static_cast<size_t>(c.in.parts);
    EXPECT_EQ(seams.size(), lines);
    if (c.in.parts == 1) {
      // Both seam edges of the single piece lie on the left side's centre line.
      for (const auto& [k, lens] : seams)
        EXPECT_EQ(k, std::make_pair(keyOf({c.in.x0, 0, 0}), keyOf(t.round(270))));
    }
    if (c.in.parts == 8) {
      // The left side plate is one piece with the whole left square edge; the corner sectors hold one
      // corner and a quarter of the round end, lying with their round-end chord along +x.
      const SqPiece& left = set.pieces.front();
      ASSERT_EQ(left.sq.size(), 3u);
      EXPECT_EQ(set.V[left.sq.front()].q, 3);
      EXPECT_EQ(set.V[left.sq.back()].q, 4);
      for (size_t i = 1; i < set.pieces.size(); i += 2) {
        const SqPiece& sector = set.pieces[i];
        ASSERT_EQ(sector.sq.size(), 1u);
        const P2 a = sector.flat(sector.ci.front()), b = sector.flat(sector.ci.back());
        EXPECT_NEAR(a.y, b.y, 1e-9 * set.sqBox);
        EXPECT_GT(a.y, sector.flat(sector.sq.front()).y);
        // Turned the same way round as the side plates: its round end runs like their square end.
        const SqPiece& plate = set.pieces[i - 1];
        const double plateRun = plate.flat(plate.sq.back()).x - plate.flat(plate.sq.front()).x;
        EXPECT_GT((b.x - a.x) * plateRun, 0);
      }
    }
  }
}

// The cut outline is the net grown by the allowances. With one allowance a on every edge and no marks, its
// area is the net's plus a times the net perimeter, plus a^2 tan(theta / 2) at each mitred corner turning
// by theta (negative where it turns inward), nothing at a notched corner (both bands end square), and the
// triangle between the bands where a mitre would reach too far.
TEST(SqPieces, CutOutlineAreaIsTheNetPlusItsAllowances) {
  for (int parts : {1, 2, 4, 8})
    for (const SqPiecesInput& base :
         {concentric(500, 500, 100, 1570.8, 20, parts), eccentric(700, 400, 260, 900, 30, parts),
          concentric(300, 300, 150, PI * 420, 20, parts)}) {
      SqPiecesInput in = base;
      const double a = 3;
      in.aSq = in.aRd = in.lap = a;
      const SqPieceSet set = sqPieces(in);
      for (size_t i = 0; i < set.pieces.size(); ++i) {
        SCOPED_TRACE(std::to_string(parts) + " pieces, piece " + std::to_string(i));
        const SqPiece& pc = set.pieces[i];
        const auto& P = pc.netPts;
        const size_t N = P.size();
        const double o = polyArea(P) > 0 ? 1 : -1;
        double expect = std::fabs(polyArea(P));
        for (size_t k = 0; k < N; ++k) {
          const P2 d1 = v2::unit(v2::sub(P[k], P[(k + N - 1) % N]));
          const P2 d2 = v2::unit(v2::sub(P[(k + 1) % N], P[k]));
          expect += a * dist(P[k], P[(k + 1) % N]);
          const double theta = std::atan2(v2::cross(d1, d2) * o, v2::dot(d1, d2));
          bool notched = false;
          for (const auto& n : set.cornerNotch)
            notched = notched || (n.piece == static_cast<int>(i) && !n.overlap && dist(n.at, P[k]) < 1e-9);
          // A mitre reaching further than 4 a from the corner is cut off as a bevel.
          if (notched) continue;
          if (1 / std::cos(theta / 2) <= 4)
            expect += a * a * std::tan(theta / 2);
          else
            expect += a * a * std::sin(theta) / 2;
        }
        EXPECT_NEAR(std::fabs(polyArea(outlinePts(pc))), expect, 1e-6 * expect);
      }
    }
}

TEST(SqPieces, CornerNotchesOpenByTheTurnAndOverlapsAreReported) {
  SqPiecesInput sq = concentric(500, 500, 100, 1570.8, 20, 2);
  sq.aSq = 5, sq.aRd = 5, sq.lap = 2.5;
  const SqPieceSet a = sqPieces(sq);
  ASSERT_EQ(a.cornerNotch.size(), 4u);
  for (const auto& n : a.cornerNotch) {
    EXPECT_FALSE(n.overlap);
    EXPECT_NEAR(n.deg, a.cornerNotch.front().deg, 1e-9); // a square: the same notch at every corner
    // The notch's opening is the turn of the outline at the corner: 180 minus the material angle, which is
    // the sum of the corner's face angles on the solid.
    EXPECT_GT(n.deg, 0);
    EXPECT_LT(n.deg, 180);
  }
  // The material angle at a corner, summed on the solid: the half side triangles and the corner fan.
  const Transition t = of(sq);
  double material = 0;
  const auto angleAt = [](P3 o, P3 p, P3 q) {
    const P3 u{p.x - o.x, p.y - o.y, p.z - o.z}, v{q.x - o.x, q.y - o.y, q.z - o.z};
    return std::acos((u.x * v.x + u.y * v.y + u.z * v.z) / (dist3(o, p) * dist3(o, q))) * 180 / PI;
  };
  // The corner fan through the round points every 2.25 degrees (20 divisions of 8 parts each).
  for (int j = 0; j < 40; ++j)
    material += angleAt(t.corner(1), t.round(j * 2.25), t.round((j + 1) * 2.25));
  material += angleAt(t.corner(1), {0, 250, 0}, t.round(0)) + angleAt(t.corner(1), {250, 0, 0}, t.round(90));
  EXPECT_NEAR(a.cornerNotch.front().deg, 180 - material, 1e-6);

  // The round end larger than the rectangle: the side triangles lean outward and the corners overlap.
  SqPiecesInput big = concentric(300, 300, 150, PI * 420, 20, 4);
  big.aSq = 5, big.aRd = 5, big.lap = 2.5;
  const SqPieceSet b = sqPieces(big);
  ASSERT_EQ(b.cornerNotch.size(), 4u);
  for (const auto& n : b.cornerNotch)
    EXPECT_TRUE(n.overlap);
  // No allowances: nothing to notch.
  EXPECT_TRUE(sqPieces(concentric(500, 500, 100, 1570.8, 20, 2)).cornerNotch.empty());
}

// Each V mark: three outline points, the tip at the given depth from the opening, the opening
// 2 d tan(angle / 2) wide, next to its own division point (beyond it across the round allowance) and, where a
// corner owns the division line, at most one depth off that line (the V stands square to its edge).
void checkMarks(const SqPieceSet& set, double d, double ang, double aRd) {
  const double w = 2 * d * std::tan(ang * PI / 360);
  for (const auto& pc : set.pieces) {
    std::vector<P2> m;
    for (const auto& o : pc.outline)
      if (o.mark) m.push_back(o.p);
    ASSERT_EQ(m.size(), 3 * static_cast<size_t>(pc.marks));
    for (size_t k = 0; k + 2 < m.size(); k += 3) {
      EXPECT_NEAR(dist(m[k], m[k + 2]), w, 1e-3 * w);
      const P2 e = v2::unit(v2::sub(m[k + 2], m[k]));
      // (a V centred on a corner of the round edge spans its 2 degree bend)
      EXPECT_NEAR(std::fabs(v2::cross(e, v2::sub(m[k + 1], m[k]))), d, 5e-3 * d);
      int near = -1;
      for (int v : pc.ci)
        if (set.V[v].div && (near < 0 || dist(pc.flat(v), m[k + 1]) < dist(pc.flat(near), m[k + 1])))
          near = v;
      ASSERT_GE(near, 0);
      // The division lines cross the round edge at up to 60 degrees off square.
      EXPECT_LE(dist(pc.flat(near), m[k + 1]), 2 * aRd + d + w);
      // Without a round allowance the V is centred on the division point itself.
      if (!(aRd > 0)) {
        EXPECT_NEAR(dist(pc.flat(near), v2::mul(v2::add(m[k], m[k + 2]), 0.5)), 0, 1e-2 * w);
      }
      if (std::fmod(set.V[near].phi, 90) == 0) continue;
      for (const auto& l : pc.lines)
        if (dist(l.b, pc.flat(near)) < 1e-9) {
          const P2 u = v2::unit(v2::sub(l.b, l.a));
          EXPECT_LE(std::fabs(v2::cross(u, v2::sub(m[k + 1], l.a))), d);
        }
    }
  }
}

TEST(SqPieces, VMarksAtTheInnerDivisionsInCncModeOnly) {
  struct Case {
    std::string name;
    SqPiecesInput in;
    std::vector<int> marks; // per piece
  };
  std::vector<Case> cases;
  for (int parts : {1, 2, 4, 8}) {
    SqPiecesInput in = concentric(500, 500, 100, 1570.8, 20, parts);
    in.aSq = 5, in.aRd = 5, in.lap = 2.5;
    in.mark = SqMark{0.5, 10};
    // 20 divisions; the seam ends of each piece carry none.
    const std::map<int, std::vector<int>> expect{
        {1, {19}}, {2, {9, 9}}, {4, {4, 4, 4, 4}}, {8, {0, 4, 0, 4, 0, 4, 0, 4}}};
    cases.push_back({std::to_string(parts) + " pieces", in, expect.at(parts)});
  }
  SqPiecesInput noRound = concentric(500, 500, 100, 1570.8, 36, 2);
  noRound.aSq = 5, noRound.lap = 2.5;
  noRound.mark = SqMark{0.8, 30};
  cases.push_back({"no round allowance", noRound, {17, 17}});
  SqPiecesInput depth0 = noRound;
  depth0.mark = SqMark{0, 10};
  cases.push_back({"depth 0", depth0, {0, 0}});
  SqPiecesInput manual = noRound;
  manual.mark.reset();
  cases.push_back({"manual", manual, {0, 0}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SqPieceSet set = sqPieces(c.in);
    ASSERT_EQ(set.pieces.size(), c.marks.size());
    for (size_t i = 0; i < c.marks.size(); ++i)
      EXPECT_EQ(set.pieces[i].marks, c.marks[i]) << i;
    if (c.in.mark) checkMarks(set, c.in.mark->d, c.in.mark->ang, c.in.aRd);
  }
  // A mark wider than the subdivided round edge it sits on.
  SqPiecesInput wide = cases.front().in;
  wide.mark = SqMark{20, 80};
  try {
    sqPieces(wide);
    ADD_FAILURE() << "no failure";
  } catch (const UserError& e) {
    EXPECT_STREQ(e.what(), "Mark notch is wider than the edge it sits on; reduce the depth or angle");
  }
}

// At a tangent point (0, 90, 180 or 270 degrees) no corner owns the division line: it leaves square to the
// round edge, along the bisector of the two round edges, and so meets their allowances exactly at the
// corner where they are mitred together. The V is centred on that corner: its tip on the line, its two
// legs mirror images across it.
TEST(SqPieces, VMarksAtTangentPointsAreCentredOnTheAllowanceCorner) {
  struct Case {
    std::string name;
    SqPiecesInput in;
    int tangentMarks; // the tangent points that are not seam ends
  };
  std::vector<Case> cases;
  for (const auto& [parts, tangents] : {std::pair{1, 3}, {2, 2}}) {
    SqPiecesInput square = concentric(500, 500, 100, 1570.8, 20, parts);
    square.aSq = 5, square.aRd = 5, square.lap = 2.5;
    square.mark = SqMark{0.5, 10};
    cases.push_back({"concentric defaults, " + std::to_string(parts) + " pieces", square, tangents});
    SqPiecesInput rect = concentric(900, 420, 380, 1000, 36, parts);
    rect.aSq = 5, rect.aRd = 8, rect.lap = 2.5;
    rect.mark = SqMark{0.8, 30};
    cases.push_back({"rectangle 36 div, " + std::to_string(parts) + " pieces", rect, tangents});
    SqPiecesInput off = eccentric(700, 400, 260, 900, 30, parts);
    off.aSq = 4, off.aRd = 6, off.lap = 3;
    off.mark = SqMark{0.5, 10};
    cases.push_back({"eccentric, " + std::to_string(parts) + " pieces", off, tangents});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SqPieceSet set = sqPieces(c.in);
    int found = 0;
    for (const auto& pc : set.pieces) {
      std::vector<P2> m;
      for (const auto& o : pc.outline)
        if (o.mark) m.push_back(o.p);
      ASSERT_EQ(m.size() % 3, 0u);
      for (size_t k = 1; k + 1 < pc.ci.size(); ++k) {
        const SqVertex& v = set.V[pc.ci[k]];
        if (std::fmod(v.phi, 90) != 0) continue;
        ++found;
        const P2 R = pc.flat(pc.ci[k]);
        const P2 d1 = v2::unit(v2::sub(R, pc.flat(pc.ci[k - 1])));
        const P2 d2 = v2::unit(v2::sub(pc.flat(pc.ci[k + 1]), R));
        const P2 line = v2::unit(v2::sub(d1, d2));
        size_t best = 0;
        for (size_t i = 0; i < m.size(); i += 3)
          if (dist(m[i + 1], R) < dist(m[best + 1], R)) best = i;
        ASSERT_LT(dist(m[best + 1], R), 2 * c.in.aRd) << "no mark at " << v.phi;
        const P2 tip = m[best + 1];
        EXPECT_LE(std::fabs(v2::cross(line, v2::sub(tip, R))), 1e-9) << "tip off the line at " << v.phi;
        // The first leg mirrored across the line is the second.
        const P2 w = v2::sub(m[best], R);
        const P2 mirrored = v2::sub(v2::add(R, v2::mul(line, 2 * v2::dot(w, line))), w);
        EXPECT_LE(dist(mirrored, m[best + 2]), 1e-9) << "legs not symmetric at " << v.phi;
        // Cut into the material: the tip lies between the corner and the division point.
        EXPECT_LT(dist(tip, R), dist(m[best], R));
      }
    }
    EXPECT_EQ(found, c.tangentMarks);
  }
}

TEST(SqPieceFlatGeometry, GridOfPiecesThatNeverOverlap) {
  for (const auto& [parts, cols, rows] : {std::tuple{1, 1, 1}, {2, 2, 1}, {4, 2, 2}, {8, 4, 2}}) {
    SCOPED_TRACE(parts);
    SqPiecesInput in = eccentric(700, 400, 260, 900, 30, parts);
    in.aSq = 4, in.aRd = 6, in.lap = 3;
    const SqPieceSet set = sqPieces(in);
    const SqFlatLayout f = sqPieceFlatGeometry(set);
    EXPECT_EQ(f.cols, cols);
    EXPECT_EQ(f.rows, rows);
    ASSERT_EQ(f.cutGeo.size(), static_cast<size_t>(parts));
    std::vector<BBox> boxes;
    for (size_t i = 0; i < f.cutGeo.size(); ++i) {
      EXPECT_TRUE(f.cutGeo[i].closed);
      EXPECT_EQ(f.cutGeo[i].layer, LayerKey::Cut);
      const BBox b = bboxOf(f.cutGeo[i].points);
      // Laid out, the piece keeps its size (y flipped only).
      EXPECT_NEAR(b.w, set.pieces[i].box.w, 1e-9);
      EXPECT_NEAR(b.h, set.pieces[i].box.h, 1e-9);
      EXPECT_NEAR(std::fabs(polyArea(f.cutGeo[i].points)), std::fabs(polyArea(outlinePts(set.pieces[i]))),
                  1e-6);
      for (const BBox& o : boxes)
        EXPECT_TRUE(b.x0 >= o.x1 || o.x0 >= b.x1 || b.y0 >= o.y1 || o.y0 >= b.y1);
      boxes.push_back(b);
    }
    const auto [w, h] = sqMaterialPerPiece(set);
    EXPECT_NEAR(w, f.mw, 1e-12);
    EXPECT_NEAR(h, f.mh, 1e-12);
  }
}

} // namespace
} // namespace pf
