// The constant-radius builder makes the piece the general builder makes from the same constant radii (every
// point, arc and box to 1e-12, for the constant builder turns its directions in closed form and reflects
// the second half; every check exactly), and a piece built for cutting alone has the same cut outline,
// arcs, box and checks.
#include "kernel/sector_constant.hpp"
#include "kernel/sector_piece.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace pf;

namespace {

// Equal to 1e-12 of the value (1e-12 absolute below one): rounding passes, a point that moved does not.
bool same(double a, double b) {
  return std::fabs(a - b) <= 1e-12 * std::max({1.0, std::fabs(a), std::fabs(b)});
}
void expectSame(const std::vector<P2>& a, const std::vector<P2>& b, const std::string& what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  for (size_t i = 0; i < a.size(); ++i)
    EXPECT_TRUE(same(a[i].x, b[i].x) && same(a[i].y, b[i].y)) << what << " point " << i;
}
void expectSameCut(const SectorPiece& a, const SectorPiece& b) {
  expectSame(a.outline, b.outline, "outline");
  ASSERT_EQ(a.arcs.size(), b.arcs.size());
  for (size_t i = 0; i < a.arcs.size(); ++i) {
    const ArcSpan &p = a.arcs[i], &q = b.arcs[i];
    EXPECT_TRUE(same(p.r, q.r) && same(p.a0, q.a0) && same(p.a1, q.a1)) << "arc " << i;
    EXPECT_EQ(p.i0, q.i0);
    EXPECT_EQ(p.i1, q.i1);
  }
  for (auto m : {&BBox::x0, &BBox::y0, &BBox::x1, &BBox::y1, &BBox::w, &BBox::h})
    EXPECT_TRUE(same(a.box.*m, b.box.*m));
  EXPECT_EQ(a.ok, b.ok);
  EXPECT_EQ(a.overlapsItself, b.overlapsItself);
}

struct Case {
  const char* what;
  ConstantSector s;
};

} // namespace

TEST(ConstantSectorPiece, IsTheGeneralPieceOfConstantRadii) {
  const std::vector<Case> cases{
      {"course panel", {0.125, 1648, 1548, {5, 5, 2.5}, 30}},
      {"cone fan", {2.0, 150, 120, {5, 5, 2.5}, 48}},
      {"fan past a half turn", {4.4, 280, 80, {5, 5, 2.5}, 48}},
      {"no lap", {0.7, 300, 200, {5, 5, 0}, 30}},
      {"no allowances", {0.7, 300, 200, {}, 30}},
      {"gore closing at the pole", {0.2, 60, 0, {5, 0, 2.5}, 30}},
      {"lap wider than the small end", {0.3, 50, 4, {1, 1, 8}, 30}},
      {"collar past the small end", {0.3, 50, 4, {1, 6, 1}, 30}},
      {"laps meeting round a full turn", {2 * PI - 0.05, 100, 80, {0, 0, 5}, 48}},
      {"one sample step", {0.5, 10, 5, {0.5, 0.5, 0.25}, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SectorInput in;
    in.A = c.s.A;
    in.radii = [&](double) { return SectorRadii{c.s.rout, c.s.rin}; };
    in.al = c.s.al;
    in.phis = evenPhis(c.s.A, c.s.samples);
    const SectorPiece general = sectorPiece(in);
    const SectorPiece all = constantSectorPiece(c.s);
    expectSameCut(all, general);
    ASSERT_EQ(all.cols.size(), general.cols.size());
    for (size_t i = 0; i < all.cols.size(); ++i) {
      const SectorColumn &p = all.cols[i], &q = general.cols[i];
      EXPECT_TRUE(same(p.phi, q.phi) && same(p.lo, q.lo) && same(p.hi, q.hi)) << "column " << i;
      EXPECT_EQ(p.lap, q.lap);
    }
    expectSame(all.netOuter, general.netOuter, "net outer arc");
    expectSame(all.netInner, general.netInner, "net inner arc");
    expectSame({all.seam0[0], all.seam0[1], all.seam1[0], all.seam1[1]},
               {general.seam0[0], general.seam0[1], general.seam1[0], general.seam1[1]}, "seams");

    const SectorPiece cut = constantSectorPiece(c.s, SectorParts::Cut);
    expectSameCut(cut, general);
    EXPECT_TRUE(cut.cols.empty());
    EXPECT_TRUE(cut.netOuter.empty());
  }
}
