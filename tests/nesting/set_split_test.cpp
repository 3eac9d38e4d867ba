/*
 * Checks how a full set, one long strip with seam lines across it, is recognised and cut at its
 * seams into segments that fit the sheet width. The helpers build such a strip from a list of page
 * boundaries and wrap it in a layout with one component instance. The tests then go from reading
 * the seams and the label, through splitting directly, to automatic nesting, which splits before
 * it places. Labels, piece counts and positions are checked after the split.
 */
#include "nest_test_support.hpp"
#include "nesting/nesting_layout.hpp"
#include "nesting/set_split.hpp"

#include <gtest/gtest.h>

namespace pf::nest {
namespace {

using test::expectValidNesting;

// Built as a closed polyline so that the bulges match the points in number, then opened.
geo::Entity openLine(std::vector<geo::Point> pts) {
  geo::Entity e = test::closedPolyline(std::move(pts));
  e.closed = false;
  return e;
}

// A whole set as the elbows cut it: one 300 mm wide strip running down from y = 0, its border closed and
// a wavy open seam line (10 mm lower in the middle) across it at each page boundary.
std::vector<geo::Entity> strip(const std::vector<double>& boundaries) {
  // Boundaries are running distances from the top, and the last one is the length of the strip.
  const double len = boundaries.back();
  std::vector<geo::Entity> e{test::closedPolyline({{0, 0}, {300, 0}, {300, -len}, {0, -len}})};
  // The last boundary gets no seam because the bottom edge of the border already lies there: six
  // boundaries give five seams.
  for (std::size_t i = 0; i + 1 < boundaries.size(); ++i)
    e.push_back(openLine({{0, -boundaries[i]}, {150, -boundaries[i] - 10}, {300, -boundaries[i]}}));
  return e;
}

// The part's source carries the same id as the component instance, which is what ties the segments
// to the instance whose required piece count the tests read. The label names the pages from 1 to
// the number of boundaries; the split rewrites that range for each segment.
NestingLayout setLayout(double width, double height, const std::vector<double>& boundaries) {
  NestingLayout l(Stock{width, height});
  ComponentInstance c;
  c.componentInstanceId = "elbow-1";
  l.addComponentInstance(c);
  PartRecord p;
  p.id = "set";
  p.entities = strip(boundaries);
  p.label = "E1 Full set (end gore 1 to gore " + std::to_string(boundaries.size()) + ") 12 ga";
  p.material = "Aluminium";
  ComponentSource s;
  s.componentInstanceId = "elbow-1";
  p.source = s;
  l.addPart(std::move(p));
  return l;
}

const std::vector<double> SIX_PAGES{400, 800, 1200, 1600, 2000, 2400};

TEST(SetSplit, PageLinesFollowTheStripAndItsSeams) {
  const auto lines = setPageLines(strip(SIX_PAGES));
  ASSERT_TRUE(lines);
  EXPECT_EQ(lines->direction, -1);
  // Five seams and the two ends of the border make seven lines for six pages.
  ASSERT_EQ(lines->lines.size(), 7u);
  EXPECT_DOUBLE_EQ(pagesWidth(*lines, 1, 1), 410) << "the first seam dips 10 mm into page 2";
  // Pages 2 and 3 run from 400 to 1200, plus the 10 mm dip of the seam at their lower end. The
  // whole strip ends in a straight edge, so nothing is added to its 2400.
  EXPECT_DOUBLE_EQ(pagesWidth(*lines, 2, 3), 810);
  EXPECT_DOUBLE_EQ(pagesWidth(*lines, 1, 6), 2400);
  // Not a set: a loose line short of the full width, or two borders.
  auto shortLine = strip(SIX_PAGES);
  shortLine.push_back(openLine({{10, -50}, {200, -50}}));
  EXPECT_FALSE(setPageLines(shortLine));
  auto twoBorders = strip(SIX_PAGES);
  twoBorders.push_back(test::closedPolyline({{0, 10}, {5, 10}, {5, 15}}));
  EXPECT_FALSE(setPageLines(twoBorders));
}

// Brackets are optional and so are the blanks around the numbers, but the word "end" before the
// first gore is required. A first page of 0 in the table means that no range may be found.
TEST(SetSplit, ThePageRangeIsReadWithAnyBlanks) {
  struct Case {
    const char* label;
    int first, last;
  };
  const Case cases[] = {{"Full set (end gore 1 to gore 7)", 1, 7},
                        {"x Full set(end gore2to gore 5) y", 2, 5},
                        {"Full set end gore 3 to gore 3", 3, 3},
                        {"Full set (gore 1 to gore 7)", 0, 0}};
  for (const auto& c : cases) {
    const auto r = pageRange(c.label);
    EXPECT_EQ(r.has_value(), c.first > 0) << c.label;
    if (r) {
      EXPECT_EQ(r->first, c.first) << c.label;
      EXPECT_EQ(r->last, c.last) << c.label;
    }
  }
}

TEST(SetSplit, ASetIsCutIntoSegmentsThatFitTheSheetWidth) {
  struct Case {
    double width, gap;
    std::vector<std::string> ranges;
  };
  // Pages 1 to 3 need 1200 + 10 = 1210 mm and pages 1 to 4 need 1610, so a 1500 mm sheet takes
  // three at a time. At 1000 mm two pages (810) fit and three do not.
  const Case cases[] = {
      {1500, 0, {"1 to gore 3", "4 to gore 6"}},
      {1500, 10, {"1 to gore 3", "4 to gore 6"}},
      {1000, 0, {"1 to gore 2", "3 to gore 4", "5 to gore 6"}},
  };
  for (const auto& c : cases) {
    NestingLayout l = setLayout(c.width, 3000, SIX_PAGES);
    SplitOptions o;
    o.gap = c.gap;
    const SplitReport r = l.splitSetsToStock(o);
    const auto n = c.ranges.size();
    EXPECT_EQ(r.splits, 1);
    EXPECT_EQ(r.ranges, static_cast<int>(n));
    EXPECT_EQ(r.touching, c.gap == 0);
    EXPECT_TRUE(r.oversize.empty());
    ASSERT_EQ(l.parts().size(), n);
    for (std::size_t k = 0; k < n; ++k) {
      const PartRecord& p = l.parts()[k];
      EXPECT_EQ(*p.label, "E1 Full set (end gore " + c.ranges[k] + ") 12 ga");
      EXPECT_EQ(p.material, "Aluminium");
      ASSERT_TRUE(p.source);
      // Ordinals count from 1 in the order of the segments along the strip.
      EXPECT_EQ(p.source->pieceOrdinal, static_cast<int>(k) + 1);
      EXPECT_EQ(p.source->requiredPieceCount, static_cast<int>(n));
      EXPECT_TRUE(setPageLines(p.entities)) << "a segment is a set strip itself";
    }
    EXPECT_EQ(l.componentInstances()[0].requiredPieceCount, static_cast<int>(n));
    // Nothing else on the sheet: the segments lie in shelf rows, turned, inside the sheet and apart.
    EXPECT_TRUE(r.shelfPlaced);
    // The strip runs down its own y axis; at 270 degrees that length lies along the sheet's width,
    // which is why the width limits a segment.
    for (const auto& p : l.parts())
      EXPECT_EQ(p.transform.angle, 270);
    expectValidNesting(l, c.gap, 0);
  }
}

TEST(SetSplit, APageWiderThanTheSheetStaysAPieceOfTheSetInTheTray) {
  // The pages are 400, 600 and 400 mm long. The second needs 610 with the dip of its seam, more
  // than the 500 mm sheet, while the others fit singly (410 and 400). The oversize page still
  // counts as one of the three required pieces.
  NestingLayout l = setLayout(500, 3000, {400, 1000, 1400});
  const SplitReport r = l.splitSetsToStock(SplitOptions{});
  ASSERT_EQ(r.oversize.size(), 1u);
  EXPECT_EQ(r.oversize[0].page, 2);
  EXPECT_NEAR(r.oversize[0].width, 610, 1e-9);
  EXPECT_EQ(r.ranges, 3);
  ASSERT_EQ(l.parts().size(), 2u);
  ASSERT_EQ(l.tray().size(), 1u);
  EXPECT_EQ(*l.tray()[0].label, "E1 Full set (end gore 2 to gore 2) 12 ga");
  EXPECT_EQ(l.tray()[0].source->requiredPieceCount, 3);
  EXPECT_EQ(l.componentInstances()[0].requiredPieceCount, 3);
}

TEST(SetSplit, AutomaticNestingSplitsSetsAndNestsThemWithOtherParts) {
  NestingLayout alone = setLayout(1000, 3000, SIX_PAGES);
  NestOptions o;
  o.gap = 0;
  o.maxMs = 0;
  const NestResult r = alone.autoNest(o);
  EXPECT_EQ(r.setsSplit, 1);
  EXPECT_EQ(r.setRanges, 3);
  EXPECT_EQ(r.placed, 3);
  EXPECT_EQ(alone.parts()[0].transform.angle, 270) << "shelf rows";
  expectValidNesting(alone, 0, 0);

  NestingLayout mixed = setLayout(1000, 3000, SIX_PAGES);
  test::addShape(mixed, test::rectangle(200, 100), "plate");
  o.gap = 3;
  const NestResult m = mixed.autoNest(o);
  EXPECT_EQ(m.setsSplit, 1);
  // Three segments of the set and the plate.
  EXPECT_EQ(m.placed, 4);
  EXPECT_TRUE(m.unplaced.empty());
  expectValidNesting(mixed, 3, 0);
}

} // namespace
} // namespace pf::nest
