// The layout editing tools: copy up, batch copies, split, common edges, closing contours, the cleanup.
#include "base/error.hpp"
#include "geometry/primitives.hpp"
#include "geometry/sheet_geometry.hpp"
#include "nest_test_support.hpp"
#include "nesting/layout_tools.hpp"

#include <gtest/gtest.h>
#include <numbers>

namespace pf::nest {
namespace {

using test::addShape;
using test::rectangle;

// Gives the part's box where it lies on the sheet. For an id that is not there it records a
// failure and returns a default box, so the test goes on instead of crashing.
geo::Bounds boxOf(const NestingLayout& l, const std::string& id) {
  for (const auto& p : l.placed())
    if (p.id == id) return geo::partBox(p);
  ADD_FAILURE() << id << " is not on the sheet";
  return {};
}

// The text for an accepted call matches no real message, so a missing refusal shows clearly in the
// test output.
std::string refusal(const std::function<void()>& f) {
  try {
    f();
  } catch (const UserError& e) {
    return e.what();
  }
  return "(accepted)";
}

// Sums the areas of closed contours on the CUT layer. An open contour adds nothing, so a half that
// was not closed shows up as missing area. The absolute value would add a separate hole instead of
// subtracting it, so it suits shapes whose material has a single outline.
double closedArea(const std::vector<geo::Entity>& entities) {
  geo::PartsLayout l({geo::PlacedPart{"p", entities, std::nullopt, std::nullopt}});
  double a = 0;
  for (const auto& p : geo::orderedPaths(l))
    if (p.layer == "CUT" && p.closed) a += std::abs(p.area);
  return a;
}

TEST(DuplicateUp, ACopyGoesDirectlyAboveAPartOnTheBottomEdgeOrIntoThePocketBelowAFloatingOne) {
  NestingLayout l({1000, 1000});
  addShape(l, rectangle(100, 50), "base");
  const DuplicateResult r = duplicateUp(l, "base", 5);
  ASSERT_TRUE(r.placed);
  const geo::Bounds b = boxOf(l, r.partId);
  EXPECT_NEAR(b.minX, 0, 1e-9);
  // The part's height of 50 plus the spacing of 5.
  EXPECT_NEAR(b.minY, 55, 1e-9);

  NestingLayout f({1000, 1000});
  addShape(f, rectangle(100, 50), "float");
  // Leaves 300 mm of empty sheet below the part, enough for a copy 50 mm high, which must then
  // drop to the bottom edge.
  f.move("float", 0, 300);
  const DuplicateResult p = duplicateUp(f, "float", 0);
  ASSERT_TRUE(p.placed);
  EXPECT_LT(boxOf(f, p.partId).maxY, 300 + 0.01) << "the empty area below is filled first";
  EXPECT_NEAR(boxOf(f, p.partId).minY, 0, 1e-6);
}

TEST(DuplicateUp, ACopyOfASetPieceIsALoosePartAndFullSheetsSendItToTheTray) {
  // The part takes 50 of the 60 mm in height, and the 10 mm that remain cannot hold a copy.
  NestingLayout l({100, 60});
  PartRecord piece;
  piece.id = "piece";
  piece.entities = rectangle(100, 50);
  piece.source = ComponentSource{1, "g", "snap", "inst", "body", 1, 1, 1, 1};
  l.addPart(piece);
  const DuplicateResult r = duplicateUp(l, "piece", 0);
  EXPECT_FALSE(r.placed);
  EXPECT_EQ(r.reason, "Not enough space above the sheet");
  ASSERT_EQ(l.tray().size(), 1u);
  // The copy loses its link to the component set; with it, the set would seem to have the same
  // piece twice.
  EXPECT_FALSE(l.tray().front().source);
}

TEST(Copies, TheFiveHundredPartCapHoldsForSingleAndBatchCopies) {
  NestingLayout l({100000, 100000});
  addShape(l, rectangle(10, 10), "src");
  // Starts at 1 because "src" is already there: 1 + 498 = 499 parts.
  for (int i = 1; i < 499; ++i)
    addShape(l, rectangle(10, 10));
  ASSERT_EQ(l.parts().size(), 499u);
  auto ids = [] { return std::string("x"); };
  // Two copies would make 501, so the whole batch is refused and not cut down to the one that
  // still fits. The single copy accepted next shows that the refused batch added nothing.
  EXPECT_EQ(refusal([&] {
              repeatPart(l, "src", {2, 1, 0, 20}, ids);
            }),
            "The sheet and staging tray already hold 500 parts; cannot copy more");
  EXPECT_NO_THROW(duplicateUp(l, "src", 0));
  EXPECT_EQ(refusal([&] { duplicateUp(l, "src", 0); }),
            "The sheet and staging tray already hold 500 parts; cannot copy more");
}

TEST(Copies, BatchCopiesFillTheGridAndRefuseAZeroStepWithSeveralParts) {
  NestingLayout l({5000, 5000});
  addShape(l, rectangle(100, 50), "src");
  l.move("src", 10, 20);
  int n = 0;
  auto ids = [&n] { return "i" + std::to_string(++n); };
  // Asks for 5 copies, 3 parts to a row, 200 mm apart both ways.
  const auto made = repeatPart(l, "src", {5, 3, 200, 200}, ids);
  ASSERT_EQ(made.size(), 5u);
  // Column and row of each copy. The original holds cell 0, 0, so the first row takes only two
  // copies; the third copy starts the second row at x = 10, y = 220.
  const std::pair<int, int> grid[] = {{1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(l.part(made[i])->transform.dx, 10 + 200 * grid[i].first);
    EXPECT_EQ(l.part(made[i])->transform.dy, 20 + 200 * grid[i].second);
  }
  // One copy and the original share a row of two, so a zero x step would put them on top of each
  // other.
  EXPECT_EQ(refusal([&] {
              repeatPart(l, "src", {1, 2, 0, 200}, ids);
            }),
            "Step cannot be zero in a direction with multiple parts");
  EXPECT_EQ(refusal([&] {
              repeatPart(l, "src", {101, 1, 0, 10}, ids);
            }),
            "Number of copies to add must be an integer from 1 to 100");
  // Three copies and the original are 4 parts, fewer than the 5 columns asked for.
  EXPECT_EQ(refusal([&] {
              repeatPart(l, "src", {3, 5, 10, 10}, ids);
            }),
            "Columns per row must be an integer from 1 to the total count");
  EXPECT_EQ(repeatPart(l, "src", {1, 2, 200, 0}, ids).size(), 1u) << "a single row needs no y step";
}

TEST(Split, ARectangleSplitsIntoTwoClosedHalvesThatKeepLabelMaterialAndThickness) {
  NestingLayout l({1500, 3000});
  PartRecord p;
  p.id = "plate";
  p.entities = rectangle(200, 100);
  p.label = "Cover";
  p.material = "304";
  p.thickness = 0.8;
  l.addPart(p);
  l.move("plate", 500, 1000);
  // The plate covers x from 500 to 700 and y from 1000 to 1100. A line at 90 degrees through x =
  // 600 halves it into two squares of 100 × 100.
  const auto [a, b] = splitPart(l, "plate", {600, 1050, 90});
  EXPECT_EQ(a, "plate-A");
  EXPECT_EQ(b, "plate-B");
  // The halves replace the plate, so two parts remain and not three.
  ASSERT_EQ(l.parts().size(), 2u);
  for (const auto& id : {a, b}) {
    const PartRecord& half = *l.part(id);
    EXPECT_NEAR(closedArea(half.entities), 100 * 100, 1e-6) << id;
    EXPECT_EQ(half.label, "Cover");
    EXPECT_EQ(half.material, "304");
    EXPECT_EQ(half.thickness, 0.8);
  }
  EXPECT_EQ(refusal([&] {
              splitPart(l, "plate-A", {5000, 0, 90});
            }),
            "Cut line does not pass through any part; adjust position or angle");
  EXPECT_EQ(refusal([&] {
              splitPart(l, "plate-A", {500, 0, 90});
            }),
            "Cut line does not pass through any part; adjust position or angle")
      << "a line along an edge only touches the part";
}

TEST(Split, ARingSplitThroughItsCentreClosesAcrossTheMaterialNotTheHole) {
  const auto ring = test::plateWithHole(200, 200, 50);
  const auto [a, b] = splitGeometry(ring, {100, 100, 90});
  // The ring has 40,000 - 7,854 = 32,146 mm² of material, so each half must have about 16,073.
  // Closing straight across the hole would instead give a half plate of 20,000 and a half disc of
  // 3,927.
  const double full = 200 * 200 - std::numbers::pi * 50 * 50;
  EXPECT_NEAR(closedArea(a), full / 2, 0.5);
  EXPECT_NEAR(closedArea(b), full / 2, 0.5);
}

TEST(CommonEdges, TheSecondRectangleMovesOntoTheFirstsLongEdgeCentred) {
  NestingLayout l({1500, 3000});
  addShape(l, rectangle(100, 50), "a");
  l.move("a", 100, 100);
  addShape(l, rectangle(100, 50), "b");
  l.move("b", 400, 300);
  EXPECT_EQ(joinCommonEdges(l, {"a", "b"}), 2);
  const geo::Bounds b = boxOf(l, "b");
  // The first part spans x from 100 to 200 and the second is equally long, so being centred on
  // that edge means starting at the same x.
  EXPECT_NEAR(b.minX, 100, 1e-6);
  // The second part may join above the first, at y = 150, or below it, ending at y = 100; both are
  // long edges.
  EXPECT_TRUE(std::abs(b.minY - 150) < 1e-6 || std::abs(b.maxY - 100) < 1e-6) << b.minY;
  EXPECT_EQ(refusal([&] { joinCommonEdges(l, {"a"}); }), "Common-line snapping requires at least two parts");
}

// Draws a 100 × 50 rectangle from four separate lines. The first starts at x = gap while the last
// ends at 0, 0, so the contour has one opening of that width at the lower left corner.
std::vector<geo::Entity> openRectangle(double gap) {
  auto line = [](geo::Point p, geo::Point q) {
    geo::Segment s;
    s.start = p;
    s.end = q;
    return geo::segmentEntity(s, "CUT");
  };
  return {line({gap, 0}, {100, 0}), line({100, 0}, {100, 50}), line({100, 50}, {0, 50}),
          line({0, 50}, {0, 0})};
}

TEST(Cleanup, AGapWithinTheToleranceIsClosedAndALargerOneReported) {
  const struct {
    double tolerance;
    int closed;
    std::size_t remaining;
  } cases[] = {{1, 1, 0}, {0.4, 0, 1}};
  // The opening is 0.5 mm: a tolerance of 1 closes it, while 0.4 leaves it open and reports it
  // with its width.
  for (const auto& c : cases) {
    NestingLayout l({1500, 3000});
    addShape(l, openRectangle(0.5), "r");
    const CloseResult r = closeOpenContours(l, c.tolerance);
    EXPECT_EQ(r.closed, c.closed) << c.tolerance;
    ASSERT_EQ(r.remaining.size(), c.remaining) << c.tolerance;
    if (c.remaining) {
      EXPECT_NEAR(r.remaining[0].gap, 0.5, 1e-9);
    }
  }
}

TEST(Cleanup, OverlappingPartsAreReportedAndKeepCommonEdgeCuttingOff) {
  NestingLayout l({1500, 3000});
  addShape(l, rectangle(100, 50), "first");
  addShape(l, rectangle(100, 50), "second");
  l.move("second", 50, 0);
  const CamReport r = optimizeForCam(l);
  // An overlapping pair is reported through one of its parts, so the second one is not listed.
  EXPECT_EQ(r.overlapping, std::vector<std::string>{"first"});
  EXPECT_FALSE(r.commonEdge);
  EXPECT_FALSE(l.commonEdge());

  NestingLayout touching({1500, 3000});
  addShape(touching, rectangle(100, 50), "a");
  addShape(touching, rectangle(100, 50), "b");
  // Puts the second part's left edge exactly on the first one's right edge at x = 100. They share
  // that line but no area, so this is not an overlap and the cleanup turns common-edge cutting on
  // in the layout itself.
  touching.move("b", 100, 0);
  const CamReport t = optimizeForCam(touching);
  EXPECT_GT(t.sharedEdges, 0);
  EXPECT_TRUE(touching.commonEdge());
}

} // namespace
} // namespace pf::nest
