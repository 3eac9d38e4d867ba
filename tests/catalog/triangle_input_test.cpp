// The triangle's input rule: the three most recently entered values stay, a fourth pushes out the oldest
// (never the one just typed), a value that is emptied leaves the order, and a restored record lists its
// values in field order.
#include "catalog/triangle_input.hpp"

#include <gtest/gtest.h>

namespace pf {
namespace {

using Ids = std::vector<std::string>;

TEST(TriangleInput, KeepsTheThreeMostRecent) {
  struct Case {
    std::string name;
    Values vals;
    Ids order;
    std::string edited;
    Ids want, dropped;
  };
  const std::vector<Case> cases{
      {"first value", {{"v7_B", "4"}}, {}, "v7_B", {"v7_B"}, {}},
      {"third value",
       {{"v7_A", "3"}, {"v7_B", "4"}, {"v7_E", "30"}},
       {"v7_B", "v7_A"},
       "v7_E",
       {"v7_B", "v7_A", "v7_E"},
       {}},
      {"a fourth pushes out the oldest",
       {{"v7_A", "3"}, {"v7_B", "4"}, {"v7_E", "30"}, {"v7_C", "5"}},
       {"v7_B", "v7_A", "v7_E"},
       "v7_C",
       {"v7_A", "v7_E", "v7_C"},
       {"v7_B"}},
      {"retyping one moves it last",
       {{"v7_A", "3"}, {"v7_B", "4"}, {"v7_E", "35"}},
       {"v7_E", "v7_A", "v7_B"},
       "v7_E",
       {"v7_A", "v7_B", "v7_E"},
       {}},
      {"an emptied value leaves the order",
       {{"v7_A", "3"}, {"v7_B", " "}, {"v7_E", "x"}},
       {"v7_A", "v7_B", "v7_E"},
       "v7_B",
       {"v7_A"},
       {}},
      // Values the order does not know yet (a restored record) come in field order before the edit.
      {"unknown values in field order",
       {{"v7_G", "60"}, {"v7_C", "5"}, {"v7_A", "3"}, {"v7_F", "40"}},
       {},
       "v7_F",
       {"v7_C", "v7_G", "v7_F"},
       {"v7_A"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TriLink link = triLinkField(c.vals, c.order, c.edited);
    EXPECT_EQ(link.order, c.want);
    EXPECT_EQ(link.dropped, c.dropped);
  }
}

TEST(TriangleInput, RestoreAndFieldsHoldingValues) {
  const Values v{{"v7_F", "40"}, {"v7_A", "3 1/2"}, {"v7_B", ""}, {"v7_C", 5}, {"t1_Cm", "450"}};
  EXPECT_EQ(triRestore(v), (Ids{"v7_A", "v7_C", "v7_F"}));
  EXPECT_TRUE(triHolds(v, "v7_A"));
  EXPECT_FALSE(triHolds(v, "v7_B"));
  EXPECT_FALSE(triHolds(v, "v7_E"));
  EXPECT_TRUE(isTriangleField("v7_G"));
  EXPECT_FALSE(isTriangleField("t1_Cm"));
}

} // namespace
} // namespace pf
