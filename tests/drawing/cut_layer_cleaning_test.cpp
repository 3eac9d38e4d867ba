#include "drawing/cut_layer_cleaning.hpp"

#include <gtest/gtest.h>

namespace {

using pf::DrawPrim;
using pf::P2;
using pf::drawing::adapter::clean;

DrawPrim prim(std::string layer, std::vector<P2> p, bool closed = false) {
  DrawPrim g;
  g.l = std::move(layer);
  g.p = std::move(p);
  g.c = closed;
  return g;
}

// A 100 x 50 plate in drawing coordinates (y down), with a round hole given as its 25-point polygon.
DrawPrim plate() {
  return prim("cut", {{0, 0}, {100, 0}, {100, 50}, {0, 50}}, true);
}

struct CleanCase {
  const char* name;
  DrawPrim line;
  bool kept;
};

void PrintTo(const CleanCase& c, std::ostream* os) {
  *os << c.name;
}

class CutLayerCleaning : public ::testing::TestWithParam<CleanCase> {};

TEST_P(CutLayerCleaning, KeepsOnlyCutLinesTheMachineMustCut) {
  const auto& c = GetParam();
  const auto out = clean({plate(), c.line});
  ASSERT_GE(out.size(), 1u);
  EXPECT_EQ(out.front(), plate()) << "the outline itself always stays";
  EXPECT_EQ(out.size(), c.kept ? 2u : 1u);
  if (c.kept) {
    EXPECT_EQ(out.back(), c.line);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CutLayerCleaning,
    ::testing::Values(CleanCase{"repeatsTopEdge", prim("cut", {{0, 0}, {100, 0}}), false},
                      CleanCase{"repeatsPartOfTwoEdges", prim("cut", {{50, 0}, {100, 0}, {100, 25}}), false},
                      CleanCase{"insideThePlate", prim("cut", {{10, 10}, {90, 40}}), true},
                      CleanCase{"endsOutsideButCrossesThePlate", prim("cut", {{-20, 25}, {120, 25}}), true},
                      CleanCase{"whollyOutside", prim("cut", {{-30, -30}, {-10, -30}, {-10, 80}}), false},
                      CleanCase{"outsideButTouchingTheOutline", prim("cut", {{100, 25}, {140, 25}}), true},
                      CleanCase{"startsOnTheEdgeAndRunsInside", prim("cut", {{0, 25}, {40, 25}}), true},
                      CleanCase{"outsideOnTheBendLayer", prim("bend", {{-30, -30}, {-10, -30}}), true},
                      CleanCase{"onTheOutlineOnTheMarkLayer", prim("mark", {{0, 0}, {100, 0}}), true},
                      CleanCase{"onlyNonFinitePoints", prim("cut", {{NAN, 0}, {1, INFINITY}}), false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(CutLayerCleaning, WithoutAClosedContourNothingIsDropped) {
  const std::vector<DrawPrim> geo{prim("cut", {{0, 0}, {100, 0}}), prim("cut", {{0, 0}, {5, 5}}, true),
                                  prim("bend", {{0, 0}, {9, 9}, {9, 0}}, true)};
  EXPECT_EQ(clean(geo), geo);
}

TEST(CutLayerCleaning, ALineInsideAHoleIsOutsideThePiece) {
  // A square hole 40..60 x 20..30 inside the plate: a line wholly inside the hole cuts air.
  const std::vector<DrawPrim> geo{plate(), prim("cut", {{40, 20}, {60, 20}, {60, 30}, {40, 30}}, true),
                                  prim("cut", {{45, 24}, {55, 26}})};
  EXPECT_EQ(clean(geo).size(), 2u);
}

TEST(CutLayerCleaning, ClosedContoursAndCirclesAreNeverDropped) {
  DrawPrim circle = prim("cut", {{-50, -50}, {-49, -50}, {-49, -49}}, true);
  circle.circ = pf::Circ{-49.5, -49.5, 0.5};
  DrawPrim outsideSquare = prim("cut", {{200, 0}, {210, 0}, {210, 10}}, true);
  const std::vector<DrawPrim> geo{plate(), circle, outsideSquare};
  EXPECT_EQ(clean(geo), geo);
}

} // namespace
