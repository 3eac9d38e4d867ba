// The reducer family against its reference examples, and rolled back onto the reducer it develops: the
// solid is rebuilt here from the two end circles alone (no apex, no integration), and the flat pieces must
// measure what that solid measures.
#include "kernel/geometry_helpers.hpp"
#include "kernel/reducers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace pf {
namespace {

struct V3 {
  double x, y, z;
};
V3 minus(V3 a, V3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
double norm(V3 a) {
  return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}
double triArea(V3 a, V3 b, V3 c) {
  const V3 u = minus(b, a), v = minus(c, a);
  const V3 w{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
  return norm(w) / 2;
}
double pathLength(const std::vector<P2>& p) {
  double s = 0;
  for (size_t i = 1; i < p.size(); ++i)
    s += v2::len(v2::sub(p[i], p[i - 1]));
  return s;
}
double dist(P2 a, P2 b) {
  return v2::len(v2::sub(a, b));
}
// Distance from q to the polyline p.
double distToPath(P2 q, const std::vector<P2>& p) {
  double best = 1e300;
  for (size_t i = 0; i + 1 < p.size(); ++i) {
    const P2 d = v2::sub(p[i + 1], p[i]);
    const double t = std::clamp(v2::dot(v2::sub(q, p[i]), d) / std::max(1e-300, v2::dot(d, d)), 0.0, 1.0);
    best = std::min(best, dist(q, v2::add(p[i], v2::mul(d, t))));
  }
  return best;
}

// The universal reducer as a solid: the large end at z = 0 with its reference-side point at the origin, the
// small end at z = h set in by the offset e on that side. Points at angle t from the reference side.
struct Solid {
  double R, r, h, e;
  V3 large(double t) const { return {R * (1 - std::cos(t)), R * std::sin(t), 0}; }
  V3 small(double t) const { return {e + r * (1 - std::cos(t)), r * std::sin(t), h}; }
  double element(double t) const { return norm(minus(large(t), small(t))); }
  double area() const {
    const int M = 4000;
    double a = 0;
    for (int j = 0; j < M; ++j) {
      const double t0 = 2 * PI * j / M, t1 = 2 * PI * (j + 1) / M;
      a += triArea(large(t0), large(t1), small(t1)) + triArea(large(t0), small(t1), small(t0));
    }
    return a;
  }
};

struct RefCase {
  std::string name;
  ReducerInput in;
  double Lb1, Ls1, Lu1; // station 1 (the reference side)
  double LbMid, LsMid;  // the station at 180°
  double stepB, stepS, angleDeg;
};

TEST(CalcReducer, ReferenceTable) {
  const double dR = 40 / (2 * PI);
  const std::vector<RefCase> cases{
      {"flat on side, 16", {100, 60, 25, 0, 16}, 62.5, 37.5, 25, 70.139, 42.083, 6.210, 3.726, 85.21},
      {"flat on side, 12", {100, 60, 25, 0, 12}, 62.5, 37.5, 25, 70.139, 42.083, 8.238, 4.943, 85.21},
      {"concentric", {100, 60, 25, dR, 16}, 64.495, 38.697, 25.798, 64.495, 38.697, 6.210, 3.726, 88.84},
      {"dual taper", {100, 60, 25, 3, 16}, 62.948, 37.769, 25.179, 67.069, 40.241, 6.210, 3.726, 87.79},
      {"oblique", {100, 60, 25, -5, 12}, 63.738, 38.243, 25.495, 76.626, 45.975, 8.238, 4.943, 78.34},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ReducerModel m = calcReducer(c.in);
    EXPECT_NEAR(m.R, 15.915, 5e-4);
    EXPECT_NEAR(m.r, 9.549, 5e-4);
    EXPECT_NEAR(m.Hs, 37.5, 1e-9);
    EXPECT_NEAR(m.Hb, 62.5, 1e-9);
    ASSERT_EQ(m.st.size(), static_cast<size_t>(c.in.n) + 1);
    ASSERT_EQ(m.dev.size(), m.st.size());
    EXPECT_NEAR(m.st[0].Lb, c.Lb1, 5e-4);
    EXPECT_NEAR(m.st[0].Ls, c.Ls1, 5e-4);
    EXPECT_NEAR(m.st[0].Lu, c.Lu1, 5e-4);
    const auto& mid = m.st[static_cast<size_t>(c.in.n) / 2];
    EXPECT_DOUBLE_EQ(mid.deg, 180);
    EXPECT_NEAR(mid.Lb, c.LbMid, 5e-4);
    EXPECT_NEAR(mid.Ls, c.LsMid, 5e-4);
    EXPECT_NEAR(m.stepB, c.stepB, 5e-4);
    EXPECT_NEAR(m.stepS, c.stepS, 5e-4);
    EXPECT_NEAR(m.totalAngle / RAD, c.angleDeg, 5e-3);
    EXPECT_DOUBLE_EQ(m.dev.front().phi, 0);
    EXPECT_DOUBLE_EQ(m.dev.back().phi, m.totalAngle);
    EXPECT_NEAR(m.eCon, dR, 1e-12);
    // The last station repeats the first.
    EXPECT_DOUBLE_EQ(m.st.back().Lb, m.st.front().Lb);
    EXPECT_DOUBLE_EQ(m.st.back().Ls, m.st.front().Ls);
  }
  // Concentric: every element alike, and the integrated angle is the exact cone angle.
  const ReducerModel con = calcReducer({100, 60, 25, dR, 16});
  for (const auto& s : con.st)
    EXPECT_NEAR(s.Lb, con.st[0].Lb, 1e-9);
  EXPECT_NEAR(con.totalAngle, 2 * PI * con.R / std::hypot(con.Hb, con.R), 1e-10);
}

// The shortest small-end element at the defaults is 37.5, but it comes out of the apex height one unit in
// the last place long: a collar and lap adding up to 37.5 must still be refused.
TEST(CalcReducer, SmallEndCollarCheckHoldsAtTheExactLimit) {
  const ReducerModel m = calcReducer({100, 60, 25, 0, 16});
  EXPECT_NEAR(m.shortestLs(), 37.5, 1e-12);
  EXPECT_GE(m.shortestLs(), 37.5); // the rounding the tolerance has to absorb
  EXPECT_FALSE(smallEndFits(35, 2.5, m.shortestLs()));
  EXPECT_FALSE(smallEndFits(36, 2.5, m.shortestLs()));
  EXPECT_TRUE(smallEndFits(34.99, 2.5, m.shortestLs()));
  EXPECT_TRUE(smallEndFits(5, 2.5, m.shortestLs()));
}

TEST(CalcReducer, DevelopmentRollsBackOntoTheSolid) {
  const double dR = 40 / (2 * PI);
  struct Case {
    double e;
    int n;
  };
  for (const Case c : {Case{0, 16}, Case{0, 12}, Case{dR, 16}, Case{3, 12}, Case{-5, 16}, Case{-5, 12}}) {
    SCOPED_TRACE("e " + std::to_string(c.e) + " n " + std::to_string(c.n));
    const ReducerModel m = calcReducer({100, 60, 25, c.e, c.n});
    const Solid s{m.R, m.r, 25, c.e};
    const ReducerShape sh = reducerShape(m);
    ASSERT_TRUE(reducerPiece(m, {}).ok);
    for (int i = 0; i <= c.n; ++i) {
      const double t = 2 * PI * i / c.n;
      const auto ii = static_cast<size_t>(i);
      // Element lines keep their true length in the flat, and the model's net length is that length.
      EXPECT_NEAR(m.st[ii].Lu, s.element(t), 1e-9);
      EXPECT_NEAR(dist(sh.out[ii], sh.inn[ii]), s.element(t), 1e-9);
      if (i == c.n) continue;
      // The step between stations is the straight chord of the round end in space, which is shorter than
      // the step along the flat pattern's arc; both are shorter than the arc itself.
      const double chordB = norm(minus(s.large(t), s.large(2 * PI * (i + 1) / c.n)));
      EXPECT_NEAR(m.stepB, chordB, 1e-9);
      EXPECT_NEAR(m.stepS, norm(minus(s.small(t), s.small(2 * PI * (i + 1) / c.n))), 1e-9);
      const double flatStep = dist(sh.out[ii], sh.out[ii + 1]);
      EXPECT_GT(flatStep, chordB - 1e-9);
      EXPECT_LT(flatStep, 100.0 / c.n + 1e-9);
    }
    // The flat arcs are the circumferences they roll into (to 1 part in 1000: the arcs are sampled).
    EXPECT_NEAR(pathLength(sh.outer), 100, 0.1);
    EXPECT_NEAR(pathLength(sh.inner), 60, 0.06);
    // The net piece covers the solid's surface (to 1 part in 1000).
    const double area = s.area();
    EXPECT_NEAR(std::fabs(polyArea(sh.outline)), area, 1e-3 * area);
    // The piece closes: its seams are the same element line.
    EXPECT_NEAR(dist(sh.out.front(), sh.inn.front()), dist(sh.out.back(), sh.inn.back()), 1e-9);
  }
}

// A split reducer: the pieces close the full turn, each seam is shared by two pieces of the same length, and
// the lap beyond a seam lies on the neighbouring piece it overlaps: its outer corner on that piece's cut
// large-end edge. A lap mirroring the piece's own edge misses it by up to about 1.1 at the defaults.
TEST(ReducerPieces, SplitPiecesCloseAndLapsFollowTheirNeighbour) {
  const ReducerModel m = calcReducer({100, 60, 25, 0, 16});
  const Allowances al{5, 5, 2.5};
  for (int count : {1, 2, 3, 4, 24}) {
    SCOPED_TRACE("pieces " + std::to_string(count));
    const auto pieces = reducerPieces(m, al, count);
    ASSERT_EQ(pieces.size(), static_cast<size_t>(count));
    double angle = 0, outer = 0;
    for (size_t k = 0; k < pieces.size(); ++k) {
      const SectorPiece& pc = pieces[k];
      ASSERT_TRUE(pc.ok);
      EXPECT_FALSE(pc.overlapsItself);
      angle += pc.A;
      outer += pathLength(pc.netOuter);
      const SectorPiece& next = pieces[(k + 1) % pieces.size()];
      EXPECT_NEAR(dist(pc.seam1[0], pc.seam1[1]), dist(next.seam0[0], next.seam0[1]), 1e-9);
      if (count == 1) continue;
      // The lap corners of the next piece's first seam, carried into this piece's frame.
      std::vector<P2> outerCut;
      for (const auto& c : pc.cols)
        if (!c.lap) outerCut.push_back(pc.P(c.hi, c.phi));
      for (const auto& c : next.cols) {
        if (!c.lap || c.phi >= 0) continue;
        const P2 q = pc.P(c.hi, pc.A + c.phi);
        const bool onLargeArc = c.hi < 2.5 / std::sin(-c.phi) - 1e-9;
        if (onLargeArc) {
          EXPECT_LT(distToPath(q, outerCut), 0.01) << "lap column at " << c.phi;
        }
      }
    }
    EXPECT_NEAR(angle, m.totalAngle, 1e-12);
    EXPECT_NEAR(outer, 100, 0.1);
  }
  // The fixture shows the fault: at a quarter seam the piece's own edge and its neighbour's differ.
  const double q = reducerDevAt(m, PI / 2).phi, d = 0.03;
  EXPECT_GT(std::fabs(reducerAtPhi(m, q - d).Lb - reducerAtPhi(m, q + d).Lb), 0.5);
  // The whole piece meets itself across its one seam, so following the neighbour is its own mirror image.
  const SectorPiece whole = reducerPiece(m, al);
  for (const auto& c : whole.cols)
    if (c.lap && c.phi < 0) {
      EXPECT_NEAR(c.lo, reducerAtPhi(m, -c.phi).Ls - 5, 1e-9);
    }
}

// The shortcuts of symmetric and concentric developments give the pieces built column by column: the whole
// piece of an even division count reflects its first half across its bisector, and a concentric
// reducer's pieces repeat the first and take its development angle in closed form.
void expectSameOutline(const SectorPiece& a, const SectorPiece& b) {
  ASSERT_EQ(a.outline.size(), b.outline.size());
  for (size_t i = 0; i < a.outline.size(); ++i)
    EXPECT_LT(dist(a.outline[i], b.outline[i]), 1e-9) << "point " << i;
  EXPECT_NEAR(a.box.w, b.box.w, 1e-9);
  EXPECT_NEAR(a.box.h, b.box.h, 1e-9);
  EXPECT_EQ(a.ok, b.ok);
}

TEST(ReducerPieces, SymmetricAndConcentricShortcutsGiveThePiecesBuiltColumnByColumn) {
  struct Case {
    const char* what;
    ReducerInput in;
    int count;
  };
  const Case cases[] = {{"flat on side", {100, 60, 25, 0, 16}, 1},
                        {"oblique, 12 divisions", {100, 60, 25, -4, 12}, 1},
                        {"concentric in four", {100, 60, 25, 20 / PI, 12}, 4},
                        {"concentric in three, no laps", {300, 200, 40, 50 / PI, 16}, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ReducerModel m = calcReducer(c.in);
    const Allowances al = c.count == 3 ? Allowances{5, 5, 0} : Allowances{5, 5, 2.5};
    const SectorPiece whole = reducerPiece(m, al);
    SectorInput in;
    in.A = m.totalAngle;
    in.radii = [&m](double phi) {
      const DevPoint d = reducerAtPhi(m, phi);
      return SectorRadii{d.Lb, d.Ls};
    };
    in.al = al;
    for (const auto& col : whole.cols)
      if (!col.lap) in.phis.push_back(col.phi);
    in.continued = true;
    expectSameOutline(whole, sectorPiece(in));
    if (c.count == 1) continue;
    const auto pieces = reducerPieces(m, al, c.count);
    for (int k = 0; k < c.count; ++k) {
      const double p0 = reducerDevAt(m, 2 * PI * k / c.count).phi;
      const double p1 = reducerDevAt(m, 2 * PI * (k + 1) / c.count).phi;
      SCOPED_TRACE("piece " + std::to_string(k));
      expectSameOutline(pieces[static_cast<size_t>(k)], reducerPieceRange(m, p0, p1, al));
    }
    // A right cone's fan: the large end's circumference over its slant.
    EXPECT_NEAR(m.totalAngle, c.in.Cb / m.st[0].Lb, 1e-12);
  }
}

// Collars run out along the element lines; the lap is a strip parallel to each seam at the lap distance.
TEST(SectorPiece, CollarsAlongElementsAndLapsParallelToTheSeams) {
  const ReducerModel m = calcReducer({100, 60, 25, 3, 16});
  for (const Allowances al :
       {Allowances{0, 0, 0}, Allowances{5, 5, 0}, Allowances{5, 5, 2.5}, Allowances{0, 3, 4}}) {
    SCOPED_TRACE("ab " + std::to_string(al.ab) + " as " + std::to_string(al.as) + " lap " +
                 std::to_string(al.lap));
    const SectorPiece pc = reducerPiece(m, al);
    ASSERT_TRUE(pc.ok);
    size_t lapCols = 0;
    for (const auto& c : pc.cols)
      lapCols += c.lap ? 1 : 0;
    EXPECT_EQ(lapCols, al.lap > 0 ? 12u : 0u);
    // Seam 0 runs along -phi = 0 from the apex; a point at (rho, phi) lies rho*sin(-phi) from its line.
    for (const auto& c : pc.cols) {
      if (!c.lap || c.phi >= 0 || c.hi <= c.lo + 1e-9) continue;
      const double fromSeam = c.hi * std::sin(-c.phi);
      EXPECT_LE(fromSeam, al.lap + 1e-9);
      if (c.hi < reducerAtPhi(m, c.phi).Lb + al.ab - 1e-9) {
        EXPECT_NEAR(fromSeam, al.lap, 1e-9);
      }
    }
    // The collars lengthen the seam line at both ends.
    const P2 s0 = pc.P(m.dev[0].Ls - al.as, 0), b0 = pc.P(m.dev[0].Lb + al.ab, 0);
    if (al.lap == 0) {
      ASSERT_GE(pc.outline.size(), 2u);
      EXPECT_NEAR(dist(pc.outline.front(), b0), 0, 1e-9);
      EXPECT_NEAR(dist(pc.outline.back(), s0), 0, 1e-9);
    }
    EXPECT_NEAR(dist(s0, b0), m.st[0].Lu + al.ab + al.as, 1e-9);
  }
}

TEST(SectorPiece, ReportsPiecesThatCannotBeCut) {
  // A small-end collar longer than the element leaves no piece.
  const ReducerModel m = calcReducer({100, 60, 25, 0, 16});
  EXPECT_FALSE(reducerPiece(m, {5, 40, 0}).ok);
  // Laps that reach round a nearly flat development meet each other.
  SectorInput in;
  in.A = 2 * PI - 0.05;
  in.radii = [](double) { return SectorRadii{100, 80}; };
  in.al = {0, 0, 5};
  in.phis = evenPhis(in.A, 48);
  const SectorPiece pc = sectorPiece(in);
  EXPECT_TRUE(pc.ok);
  EXPECT_TRUE(pc.overlapsItself);
  in.al.lap = 1;
  EXPECT_FALSE(sectorPiece(in).overlapsItself);
}

TEST(AnnularSectorBox, FollowsTheSectorPastAHalfTurn) {
  for (double A : {0.3, 2.0, PI, 4.0, 6.0}) {
    std::vector<P2> dense;
    SectorPiece frame;
    frame.A = A;
    for (int i = 0; i <= 20000; ++i) {
      const double phi = A * i / 20000;
      dense.push_back(frame.P(50, phi));
      dense.push_back(frame.P(80, phi));
    }
    const BBox want = bboxOf(dense), got = annularSectorBox(50, 80, A);
    EXPECT_NEAR(got.w, want.w, 1e-6) << A;
    EXPECT_NEAR(got.h, want.h, 1e-6) << A;
    EXPECT_NEAR(got.y0, -80, 1e-12);
  }
}

// ---- triangulation ----

struct TriSolid {
  double R, r, X, h;
  // Large end centred at the origin, small end centred at (-X, 0) at height h; angles in degrees.
  V3 large(double t) const { return {R * cosd(t), R * sind(t), 0}; }
  V3 small(double t) const { return {r * cosd(t) - X, r * sind(t), h}; }
};

TEST(CalcTri, TrueLinesAndDiagonalsRollBackOntoTheSolid) {
  struct Case {
    TriInput in;
    double line1, line13;
  };
  for (const Case& c :
       {Case{{80, 100, 60, 0}, 81.007, 80}, Case{{40, 100, 60, 3}, 0, 0}, Case{{25, 300, 120, -10}, 0, 0}}) {
    SCOPED_TRACE("h " + std::to_string(c.in.h) + " e " + std::to_string(c.in.e));
    const TriModel m = calcTri(c.in);
    ASSERT_EQ(m.lines.size(), 13u);
    ASSERT_EQ(m.diag.size(), 12u);
    const TriSolid s{c.in.Cb / (2 * PI), c.in.Cs / (2 * PI), c.in.Cb / (2 * PI) - c.in.Cs / (2 * PI) + c.in.e,
                     c.in.h};
    if (c.line1 > 0) {
      EXPECT_NEAR(m.lines[0], c.line1, 5e-4);
      EXPECT_NEAR(m.lines[12], c.line13, 1e-9); // e = 0: the vertical side
    }
    EXPECT_DOUBLE_EQ(m.arcB, c.in.Cb / 24);
    EXPECT_DOUBLE_EQ(m.arcS, c.in.Cs / 24);
    for (int k = 0; k <= 12; ++k)
      EXPECT_NEAR(m.lines[static_cast<size_t>(k)], norm(minus(s.large(15 * k), s.small(15 * k))), 1e-9);
    for (int k = 0; k < 12; ++k)
      EXPECT_NEAR(m.diag[static_cast<size_t>(k)], norm(minus(s.large(15 * k), s.small(15 * (k + 1)))), 1e-9);

    const TriLayout L = triFlatGeometry(m, {});
    ASSERT_TRUE(L.closes);
    ASSERT_EQ(L.B.size(), 25u);
    ASSERT_EQ(L.S.size(), 25u);
    EXPECT_EQ(L.Lz, 24);
    double edgeB = 0, edgeS = 0;
    for (int i = 0; i <= 24; ++i) {
      const auto ii = static_cast<size_t>(i);
      const int no = i <= 12 ? 13 - i : i - 11; // line number of index i, both halves
      EXPECT_NEAR(dist(L.B[ii], L.S[ii]), m.lines[static_cast<size_t>(no) - 1], 1e-9) << i;
      if (i == 24) continue;
      edgeB += dist(L.B[ii], L.B[ii + 1]);
      edgeS += dist(L.S[ii], L.S[ii + 1]);
      // Diagonal from large No. k + 1 to small No. k + 2, on either half.
      const size_t big = i < 12 ? ii + 1 : ii, sml = i < 12 ? ii : ii + 1;
      const int k = i < 12 ? 11 - i : i - 12;
      EXPECT_NEAR(dist(L.B[big], L.S[sml]), m.diag[static_cast<size_t>(k)], 1e-9) << i;
    }
    // The edges are the circumferences (the bases are the 24th parts).
    EXPECT_NEAR(edgeB, c.in.Cb, 1e-9);
    EXPECT_NEAR(edgeS, c.in.Cs, 1e-9);
    // The flat pattern covers the solid's surface (to 1 part in 200: the triangles approximate the cone).
    double area3 = 0;
    for (int j = 0; j < 4000; ++j) {
      const double t0 = 360.0 * j / 4000, t1 = 360.0 * (j + 1) / 4000;
      area3 +=
          triArea(s.large(t0), s.large(t1), s.small(t1)) + triArea(s.large(t0), s.small(t1), s.small(t0));
    }
    EXPECT_NEAR(std::fabs(polyArea(L.outline.points)), area3, 5e-3 * area3);
  }
}

TEST(TriFlatPieces, SplitsAtTheStationsWithLapsOnBothSeams) {
  const TriModel m = calcTri({80, 100, 60, 0});
  // Two pieces, no allowances: 13 large and 13 small points each, split at No. 1 (index 12).
  const auto two = triFlatPieces(m, {}, 2);
  ASSERT_EQ(two.size(), 2u);
  const TriLayout L = triFlatGeometry(m, {});
  for (const auto& p : two)
    EXPECT_EQ(p.points.size(), 26u);
  EXPECT_EQ(two[0].points[12], L.B[12]);
  EXPECT_EQ(two[1].points[0], L.B[12]);

  const Allowances al{5, 5, 2.5};
  const TriLayout La = triFlatGeometry(m, al);
  for (int count : {1, 2, 3, 4, 24}) {
    SCOPED_TRACE("pieces " + std::to_string(count));
    const auto pieces = triFlatPieces(La, count);
    ASSERT_EQ(pieces.size(), static_cast<size_t>(count));
    const double step = 24.0 / count;
    for (int k = 0; k < count; ++k) {
      const auto& p = pieces[static_cast<size_t>(k)].points;
      const auto i0 = static_cast<size_t>(std::lround(step * k)),
                 i1 = static_cast<size_t>(std::lround(step * (k + 1)));
      EXPECT_EQ(p.size(), 2 * (i1 - i0 + 1) + 4);
      // Each lap edge is its seam line (with collars) moved out by the lap.
      const P2 u0 = v2::unit(v2::sub(La.B[i0], La.S[i0]));
      EXPECT_NEAR(std::fabs(v2::cross(u0, v2::sub(p[0], La.Se[i0]))), 2.5, 1e-9);
      EXPECT_NEAR(std::fabs(v2::cross(u0, v2::sub(p[1], La.Be[i0]))), 2.5, 1e-9);
      EXPECT_NEAR(dist(p[0], p[1]), dist(La.Se[i0], La.Be[i0]), 1e-9);
      // The lap lies outside the piece, away from its neighbouring line.
      EXPECT_LT(v2::dot(v2::sub(p[1], La.Be[i0]), v2::sub(La.B[i0 + 1], La.B[i0])), 0);
    }
  }
  // The collar lengthens every true-length line by both collars.
  for (size_t i = 0; i < La.B.size(); ++i)
    EXPECT_NEAR(dist(La.Be[i], La.Se[i]), dist(La.B[i], La.S[i]) + 10, 1e-9);
}

TEST(TriFlatGeometry, AFlatReducerThatCannotCloseIsReported) {
  EXPECT_TRUE(triFlatGeometry(calcTri({80, 100, 60, 0}), {}).closes);
  EXPECT_FALSE(triFlatGeometry(calcTri({0.001, 100, 60, 0}), {}).closes);
}

} // namespace
} // namespace pf
