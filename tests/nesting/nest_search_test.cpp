#include "nest_test_support.hpp"
#include "nesting/nest_search.hpp"
#include "nesting/nesting_layout.hpp"
#include "nesting/outline.hpp"
#include "nesting/pack_problem.hpp"

#include <gtest/gtest.h>
#include <limits>

namespace pf::nest {
namespace {

using test::addShape;
using test::rectangle;

struct Parts {
  std::vector<Outline> outlines;
  std::vector<PackInput> inputs;
  Parts(const std::vector<geo::Entity>& shape, int copies) {
    outlines.reserve(static_cast<std::size_t>(copies));
    for (int i = 0; i < copies; ++i)
      outlines.push_back(partOutline(shape));
    for (const auto& o : outlines)
      inputs.push_back(PackInput{&o});
  }
};

TEST(NestSearch, TheHeightFloorIsTheTallestPartOrTheAreaOverTheWidth) {
  struct Case {
    const char* name;
    double w, h;
    int copies;
    std::vector<double> rotations;
    double spacing, margin, sheetWidth, sheetHeight;
    double floorMm; // -1: no floor (a part fits nowhere)
  };
  const Case cases[] = {
      {"one part, lying flat", 100, 50, 1, {0, 90}, 0, 0, 1000, 1000, 50},
      {"one part, standing only", 50, 100, 1, {0}, 0, 0, 1000, 1000, 100},
      {"many parts: their area over the width", 100, 50, 10, {0}, 0, 0, 200, 1000, 250},
      {"spacing and margin keep the edge gap", 100, 50, 1, {0}, 5, 2, 1000, 1000, 7 + 50},
      {"area over the width between the edge gaps", 100, 50, 18, {0}, 0, 50, 1000, 1000, 50 + 90000.0 / 900},
      {"a part too large for the sheet", 100, 50, 1, {0}, 0, 0, 80, 1000, -1},
  };
  for (const auto& c : cases) {
    const Parts parts(rectangle(c.w, c.h), c.copies);
    const PackProblem pb =
        makePackProblem(parts.inputs, c.rotations, c.spacing, c.margin, c.sheetWidth, c.sheetHeight);
    const Coord floor = heightFloor(pb);
    if (c.floorMm < 0)
      EXPECT_EQ(floor, std::numeric_limits<Coord>::max()) << c.name;
    else
      EXPECT_NEAR(toMm(floor), c.floorMm, 1e-3) << c.name;
  }
}

TEST(NestSearch, APassAtTheFloorEndsABudgetedSearchAtOnce) {
  // Every part lies on the sheet's bottom edge in the first pass: no later pass can be lower.
  const Parts parts(rectangle(100, 50), 3);
  const PackProblem pb = makePackProblem(parts.inputs, {0, 90}, 2, 0, 1000, 1000);
  SearchOptions o;
  o.maxMs = 3500;
  o.threads = 2;
  const SearchResult r = searchBest(pb, o);
  EXPECT_TRUE(r.best.complete);
  EXPECT_TRUE(r.best.unplaced.empty());
  EXPECT_EQ(r.best.usedTop, heightFloor(pb));
  EXPECT_EQ(r.steps, 0u);

  NestingLayout l(Stock{1000, 1000});
  for (int i = 0; i < 3; ++i)
    addShape(l, rectangle(100, 50));
  NestOptions defaults;
  defaults.gap = 0;
  const NestResult nested = l.autoNest(defaults);
  EXPECT_EQ(nested.placed, 3);
  EXPECT_NEAR(nested.usedHeight, 50, 1e-9);
  EXPECT_EQ(nested.steps, 0u);
}

} // namespace
} // namespace pf::nest
