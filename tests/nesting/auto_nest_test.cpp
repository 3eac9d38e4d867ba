/*
 * Runs automatic nesting on small layouts and checks where the parts end up, what stays in the
 * tray and which requests are refused. A test builds a NestingLayout with a sheet size, adds
 * shapes and calls autoNest, which changes that layout in place and also returns a NestResult, so
 * both are checked. Most options come from one helper with a fixed step count, which keeps the
 * results repeatable. Refusals arrive as UserError, and the tests then compare the layout with the
 * state it had before the call.
 */
#include "base/error.hpp"
#include "nest_test_support.hpp"
#include "nesting/nesting_layout.hpp"

#include <gtest/gtest.h>
#include <stop_token>

namespace pf::nest {
namespace {

using test::addShape;
using test::expectValidNesting;
using test::rectangle;

// No time budget, so that a loaded machine changes nothing: both size orders and a few search steps.
NestOptions quick(double gap = 0) {
  NestOptions o;
  o.gap = gap;
  o.maxMs = 0;
  o.maxSteps = 10;
  o.threads = 2;
  return o;
}

TEST(AutoNest, PlacesSinglePartsWhereTheRulesSay) {
  struct Case {
    const char* name;
    double w, h, gap;
    // Left empty, the nester uses its own default angles, and the strip case shows that 90 degrees
    // is one of them; a list restricts it to the given angles.
    std::optional<std::vector<double>> rotations;
    double margin;
    bool placed;
    // Read only for a placed part; the refused cases just fill them with zeros.
    double dx, dy, angle;
  };
  // The sheet is 1500 wide and 3000 high. The 2000 × 100 strip fits only upright; turned by 90
  // degrees about its origin it spans x from -100 to 0, so dx = 100 brings it back to the left
  // edge. With spacing 5 and margin 10 the corner moves to 15, the sum of both. The 1600 × 3100
  // plate is too wide as drawn, and still too wide at 3100 when turned.
  const Case cases[] = {
      {"corner without spacing", 100, 50, 0, std::nullopt, 0, true, 0, 0, 0},
      {"spacing keeps it off the edges", 100, 50, 5, std::nullopt, 0, true, 5, 5, 0},
      {"margin adds to the spacing", 100, 50, 5, std::nullopt, 10, true, 15, 15, 0},
      {"a long strip turns by 90 degrees", 2000, 100, 0, std::nullopt, 0, true, 100, 0, 90},
      {"without rotations the strip cannot fit", 2000, 100, 0, std::vector<double>{0}, 0, false, 0, 0, 0},
      {"larger than the sheet every way", 1600, 3100, 0, std::nullopt, 0, false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NestingLayout l(Stock{1500, 3000});
    addShape(l, rectangle(c.w, c.h), "p");
    NestOptions o = quick(c.gap);
    o.rotations = c.rotations;
    o.margin = c.margin;
    const NestResult r = l.autoNest(o);
    EXPECT_EQ(r.placed, c.placed ? 1 : 0);
    if (!c.placed) {
      EXPECT_EQ(r.unplaced, std::vector<std::string>{"p"});
      ASSERT_EQ(l.tray().size(), 1u);
      EXPECT_TRUE(l.parts().empty()) << "an unplaced part waits in the tray, never beside the sheet";
      // A part left in the tray has no position on the sheet to compare.
      continue;
    }
    const PartRecord& p = *l.part("p");
    EXPECT_NEAR(p.transform.dx, c.dx, 1e-9);
    EXPECT_NEAR(p.transform.dy, c.dy, 1e-9);
    EXPECT_EQ(p.transform.angle, c.angle);
    // Nesting also stores the spacing it used as the layout's own gap, so later steps work with
    // the same value.
    EXPECT_EQ(l.gap(), c.gap);
  }
}

TEST(AutoNest, EqualRectanglesTouchWithoutSpacingAndKeepItWithSpacing) {
  for (const double gap : {0.0, 3.0}) {
    NestingLayout l(Stock{1500, 3000});
    addShape(l, rectangle(100, 50), "a");
    addShape(l, rectangle(100, 50), "b");
    NestOptions o = quick(gap);
    // With turning ruled out, the distance between the two parts along x has one right value: 100
    // without spacing and 103 with 3 mm.
    o.rotations = std::vector<double>{0};
    l.autoNest(o);
    const auto& a = l.part("a")->transform;
    const auto& b = l.part("b")->transform;
    EXPECT_NEAR(a.dy, gap, 1e-9);
    EXPECT_NEAR(b.dy, gap, 1e-9);
    // Either part may be placed first, so only the distance counts, not which one lies on the
    // left.
    EXPECT_NEAR(std::fabs(b.dx - a.dx), 100 + gap, 0.01)
        << "side by side, facing edges " << gap << " mm apart";
    expectValidNesting(l, gap, 0);
  }
}

TEST(AutoNest, APartTakesASlotOfExactlyItsWidth) {
  NestingLayout l(Stock{1000, 1000});
  addShape(l, rectangle(900, 900), "big");
  // The 900 mm square leaves a strip 1000 - 900 = 100 mm wide on its right, exactly the small
  // part's width. A rounding error of one grid unit in the wrong direction would close that slot
  // and push the part up to the strip above.
  addShape(l, rectangle(100, 100), "small");
  NestOptions o = quick();
  o.rotations = std::vector<double>{0};
  const NestResult r = l.autoNest(o);
  EXPECT_EQ(r.placed, 2);
  EXPECT_EQ(l.part("small")->transform.dx, 900);
  EXPECT_EQ(l.part("small")->transform.dy, 0);
  expectValidNesting(l, 0, 0);
}

TEST(AutoNest, RefusesBadOptionsBeforeChangingAnything) {
  struct Case {
    const char* message;
    Stock stock;
    NestOptions options;
    bool withPart;
  };
  NestOptions negativeGap;
  negativeGap.gap = -1;
  NestOptions noRotations;
  // An empty list is refused, unlike an unset one, since it would leave no angle to try.
  noRotations.rotations = std::vector<double>{};
  NestOptions nanRotation;
  nanRotation.rotations = std::vector<double>{0, NAN};
  NestOptions badMargin;
  badMargin.margin = -2;
  const Case cases[] = {
      {"Part spacing must be a non-negative number in mm", {1500, 3000}, negativeGap, true},
      {"Rotation angles must be a list of numbers", {1500, 3000}, noRotations, true},
      {"Rotation angles must be a list of numbers", {1500, 3000}, nanRotation, true},
      {"Enter the sheet size (width and height) first", {0, 0}, NestOptions{}, true},
      {"Sheet margin must be a non-negative number in mm", {1500, 3000}, badMargin, true},
      {"No parts to nest yet", {1500, 3000}, NestOptions{}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    NestingLayout l(c.stock);
    if (c.withPart) addShape(l, rectangle(10, 10), "p");
    // Nesting would put a single part into the lower left corner, so a part still at x = 700
    // afterwards shows that the check came before any change.
    if (c.withPart) l.move("p", 700, 800);
    try {
      l.autoNest(c.options);
      // Reached only if autoNest accepts the bad options.
      ADD_FAILURE() << "nested";
    } catch (const UserError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    if (c.withPart) {
      EXPECT_EQ(l.part("p")->transform.dx, 700);
    }
  }
}

TEST(AutoNest, EveryOneOfManySmallTabsFindsAPlace) {
  // A cap on candidate corners used to leave a third of these unplaced on a sheet that stays mostly empty.
  NestingLayout l(Stock{1000, 1000});
  for (int i = 0; i < 156; ++i)
    addShape(l, rectangle(30, 20));
  NestOptions o = quick(2);
  o.maxMs = 0; // the two size orders only
  const NestResult r = l.autoNest(o);
  EXPECT_EQ(r.placed, 156);
  EXPECT_TRUE(r.unplaced.empty());
  // Each tab covers 30 × 20 = 600 mm², so 156 of them fill 93,600 of 1,000,000 mm², a ratio of
  // 0.0936.
  EXPECT_NEAR(r.utilization.ratio, 156 * 600.0 / 1e6, 1e-9);
  expectValidNesting(l, 2, 0);
}

TEST(AutoNest, ConcaveAndHoledPartsInterlockWithoutOverlap) {
  NestingLayout l(Stock{400, 400});
  for (int i = 0; i < 4; ++i)
    addShape(l, test::lShape(150, 150, 40));
  for (int i = 0; i < 3; ++i)
    addShape(l, test::uShape(120, 100, 25));
  addShape(l, test::plateWithHole(200, 200, 80), "plate");
  for (int i = 0; i < 6; ++i)
    addShape(l, rectangle(40, 25));
  // Copied before the first run, so that the timed run starts from the same parts in their
  // original positions.
  NestingLayout timed = l;
  const NestResult r = l.autoNest(quick(2));
  expectValidNesting(l, 2, 0);
  EXPECT_EQ(r.placed, 14) << "57 % of the sheet: everything fits";
  // Within a time budget the search may get less far on a busy machine, but what it places is sound.
  NestOptions o = quick(2);
  o.maxMs = 200;
  o.maxSteps = 0;
  timed.autoNest(o);
  expectValidNesting(timed, 2, 0);
}

TEST(AutoNest, SmallPartsFillTheHoleOfAPlate) {
  // The plate with its spacing takes the whole sheet; the tabs can only go into its hole.
  NestingLayout l(Stock{204, 204});
  addShape(l, test::plateWithHole(200, 200, 80), "plate");
  for (int i = 0; i < 4; ++i)
    addShape(l, rectangle(40, 25));
  const NestResult r = l.autoNest(quick(2));
  EXPECT_EQ(r.placed, 5);
  expectValidNesting(l, 2, 2 - 1e-9);
  for (const auto& p : l.placed()) {
    if (p.id == "plate") continue;
    const double px = (p.bounds->minX + p.bounds->maxX) / 2, py = (p.bounds->minY + p.bounds->maxY) / 2;
    // The plate starts at 2, so its centre, and that of its hole, is at 2 + 100 = 102. A tab whose
    // own centre is less than the hole's radius of 80 from there lies in the hole.
    EXPECT_LT(std::hypot(px - 102, py - 102), 80) << p.id;
  }
}

TEST(AutoNest, TheSearchIsRepeatableForASeedAndNeverWorseThanTheSizeOrders) {
  // Each call builds a new layout, so two runs differ only in seed and step count. Three threads
  // are used on purpose: the result must not depend on which of them finishes first.
  const auto run = [](std::uint64_t seed, std::uint64_t steps) {
    NestingLayout l(Stock{300, 300});
    for (int i = 0; i < 5; ++i)
      addShape(l, test::lShape(120, 90, 30));
    for (int i = 0; i < 8; ++i)
      addShape(l, rectangle(70, 35));
    NestOptions o;
    o.gap = 1;
    o.maxMs = 0;
    o.threads = 3;
    o.seed = seed;
    o.maxSteps = steps;
    const NestResult r = l.autoNest(o);
    // The serialized text holds every position, so one string comparison covers the whole layout.
    return std::make_pair(r, l.serialize());
  };
  const auto [first, firstText] = run(7, 25);
  const auto [again, againText] = run(7, 25);
  EXPECT_EQ(firstText, againText);
  const auto [plain, plainText] = run(7, 0);
  EXPECT_GE(first.utilization.area, plain.utilization.area - 1e-6);
  // Placed area ranks before height. A run that places more may rightly end higher, so the heights
  // are compared only when the areas are equal.
  if (first.utilization.area <= plain.utilization.area + 1e-6) {
    EXPECT_LE(first.usedHeight, plain.usedHeight + 1e-6);
  }
}

TEST(AutoNest, ACancelledRunChangesNothing) {
  NestingLayout l(Stock{1500, 3000});
  addShape(l, rectangle(100, 50), "p");
  l.move("p", 600, 600);
  std::stop_source stop;
  // Requested before the call, so the nester meets the stop without any dependence on timing.
  stop.request_stop();
  NestOptions o = quick();
  o.stop = stop.get_token();
  try {
    l.autoNest(o);
    ADD_FAILURE() << "nested";
  } catch (const UserError& e) {
    EXPECT_STREQ(e.what(), "Automatic nesting was cancelled");
  }
  EXPECT_EQ(l.part("p")->transform.dx, 600);
  EXPECT_TRUE(l.tray().empty());
}

TEST(AutoNest, UtilizationCountsOnlyMaterialOnTheSheet) {
  NestingLayout l(Stock{100, 100});
  addShape(l, rectangle(40, 40), "half-out");
  l.move("half-out", 80, 0); // half of it beyond the right edge
  addShape(l, test::plateWithHole(20, 20, 5), "ring");
  l.move("ring", 10, 10);
  addShape(l, rectangle(10, 10), "away");
  l.move("away", 500, 500);
  const Utilization u = l.utilization();
  const double ring = 400 - std::numbers::pi * 25;
  // The first part spans x from 80 to 120, of which 20 × 40 = 800 mm² lies on the sheet. The ring
  // adds 400 - 25π, about 321.5, because its hole does not count as material.
  EXPECT_NEAR(u.area, 800 + ring, 0.05);
  EXPECT_EQ(u.sheet, 10000);
  EXPECT_NEAR(u.ratio, (800 + ring) / 10000, 1e-5);
  EXPECT_EQ(u.parts, 3);
  // A part that is only partly on the sheet still counts as being on it; the one at 500, 500 does
  // not.
  EXPECT_EQ(u.onSheet, 2);
}

} // namespace
} // namespace pf::nest
