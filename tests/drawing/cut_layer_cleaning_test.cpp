/*
 * Checks which lines clean keeps around a closed cut outline. The table adds one line to the same
 * plate and expects either both back or the plate alone; the separate tests cover input without a
 * usable contour, a hole, and closed shapes outside the plate. Open Cut lines go when they repeat
 * the outline or lie wholly off the material, while the Bend and Mark lines tried here stay. Whole
 * prims are compared, so whatever survives must come back unchanged and in order.
 */
#include "drawing/cut_layer_cleaning.hpp"

#include "support/sheet_builders.hpp"

#include <gtest/gtest.h>

namespace {

using pf::test::drawPrim;

using pf::DrawPrim;
using pf::P2;
using pf::drawing::adapter::clean;

// A 100 x 50 plate in drawing coordinates (y down).
DrawPrim plate() {
  return drawPrim(pf::LayerKey::Cut, {{0, 0}, {100, 0}, {100, 50}, {0, 50}}, true);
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
  // Guards the front() and back() calls below, which are undefined on an empty vector.
  ASSERT_GE(out.size(), 1u);
  EXPECT_EQ(out.front(), plate()) << "the outline itself always stays";
  EXPECT_EQ(out.size(), c.kept ? 2u : 1u);
  if (c.kept) {
    EXPECT_EQ(out.back(), c.line);
  }
}

// End points alone do not decide a case. The line from x = -20 to 120 has both ends outside but
// runs through the plate at y = 25, so it stays; the one starting at (100, 25) only touches the
// edge and stays too.
INSTANTIATE_TEST_SUITE_P(
    Lines, CutLayerCleaning,
    ::testing::Values(
        CleanCase{"repeatsTopEdge", drawPrim(pf::LayerKey::Cut, {{0, 0}, {100, 0}}), false},
        CleanCase{"repeatsPartOfTwoEdges", drawPrim(pf::LayerKey::Cut, {{50, 0}, {100, 0}, {100, 25}}),
                  false},
        CleanCase{"insideThePlate", drawPrim(pf::LayerKey::Cut, {{10, 10}, {90, 40}}), true},
        CleanCase{"endsOutsideButCrossesThePlate", drawPrim(pf::LayerKey::Cut, {{-20, 25}, {120, 25}}), true},
        CleanCase{"whollyOutside", drawPrim(pf::LayerKey::Cut, {{-30, -30}, {-10, -30}, {-10, 80}}), false},
        CleanCase{"outsideButTouchingTheOutline", drawPrim(pf::LayerKey::Cut, {{100, 25}, {140, 25}}), true},
        CleanCase{"startsOnTheEdgeAndRunsInside", drawPrim(pf::LayerKey::Cut, {{0, 25}, {40, 25}}), true},
        CleanCase{"outsideOnTheBendLayer", drawPrim(pf::LayerKey::Bend, {{-30, -30}, {-10, -30}}), true},
        CleanCase{"onTheOutlineOnTheMarkLayer", drawPrim(pf::LayerKey::Mark, {{0, 0}, {100, 0}}), true},
        CleanCase{"onlyNonFinitePoints", drawPrim(pf::LayerKey::Cut, {{NAN, 0}, {1, INFINITY}}), false}),
    [](const auto& p) { return std::string(p.param.name); });

// Neither closed prim counts as a contour: one has just two points and encloses nothing, the other
// is on the Bend layer.
TEST(CutLayerCleaning, WithoutAClosedContourNothingIsDropped) {
  const std::vector<DrawPrim> geo{drawPrim(pf::LayerKey::Cut, {{0, 0}, {100, 0}}),
                                  drawPrim(pf::LayerKey::Cut, {{0, 0}, {5, 5}}, true),
                                  drawPrim(pf::LayerKey::Bend, {{0, 0}, {9, 9}, {9, 0}}, true)};
  EXPECT_EQ(clean(geo), geo);
}

TEST(CutLayerCleaning, ALineInsideAHoleIsOutsideThePiece) {
  // A square hole 40..60 x 20..30 inside the plate: a line wholly inside the hole cuts air.
  const std::vector<DrawPrim> geo{plate(),
                                  drawPrim(pf::LayerKey::Cut, {{40, 20}, {60, 20}, {60, 30}, {40, 30}}, true),
                                  drawPrim(pf::LayerKey::Cut, {{45, 24}, {55, 26}})};
  // The two left are the plate and the hole. Lying within the outer outline is not enough to keep
  // the line.
  EXPECT_EQ(clean(geo).size(), 2u);
}

// The circle and the far square both lie off the plate, where an open line would be dropped; being
// closed is what keeps them.
TEST(CutLayerCleaning, ClosedContoursAndCirclesAreNeverDropped) {
  DrawPrim circle = drawPrim(pf::LayerKey::Cut, {{-50, -50}, {-49, -50}, {-49, -49}}, true);
  circle.circ = pf::Circ{-49.5, -49.5, 0.5};
  DrawPrim outsideSquare = drawPrim(pf::LayerKey::Cut, {{200, 0}, {210, 0}, {210, 10}}, true);
  const std::vector<DrawPrim> geo{plate(), circle, outsideSquare};
  EXPECT_EQ(clean(geo), geo);
}

} // namespace
