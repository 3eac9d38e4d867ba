// Input steps: the declared groups match the field lists, and the packing into one or two steps.
#include "catalog/component_flow.hpp"
#include "catalog/compute.hpp"
#include "catalog/pages.hpp"

#include <gtest/gtest.h>

namespace pf {
namespace {

namespace flow = CVComponentFlow;

// Joins the field ids in declared order. It serves for groups and for steps, as both are lists of
// Group, so comparing the two results shows that packing loses, repeats and reorders nothing.
std::vector<std::string> declaredIds(const std::vector<flow::Group>& gs) {
  std::vector<std::string> ids;
  for (const auto& g : gs)
    ids.insert(ids.end(), g.fields.begin(), g.fields.end());
  return ids;
}

// Guards the two places that name a type's fields: adding or renaming a field in one and not the
// other fails here for the type and mode concerned.
TEST(ComponentFlow, DeclaredGroupsListExactlyTheFieldsOfEveryTypeAndMode) {
  EXPECT_EQ(flow::keys().size(), PAGES.size());
  int checked = 0;
  for (const auto& page : PAGES) {
    for (const auto& mode : modeIds(page)) {
      Values v;
      // The mode travels as an ordinary value under the page key plus _mode, such as t1_mode. A
      // type without modes has one empty mode and gets no such value.
      if (!mode.empty()) v[page.key + "_mode"] = mode;
      CalcInput in{v, Unit::In, FabMode::Manual};
      auto fields = fieldsOf(page.key, in);
      if (!fields) continue; // the family is not built yet
      std::vector<std::string> ids;
      for (const auto& f : *fields)
        ids.push_back(f.id);
      // An empty optional means agreement; otherwise the message names the type that is out of
      // step.
      EXPECT_EQ(flow::mismatch(page.key, mode, ids), std::nullopt) << page.key << " " << mode;
      ++checked;
    }
  }
  // Without this floor the test would pass even if the skip above applied to every type.
  EXPECT_GE(checked, 4); // at least the tees (two modes of t1, t2, t3)
}

TEST(ComponentFlow, MismatchesAreNamed) {
  EXPECT_EQ(flow::mismatch("t2", "", {"t2_Cm"}),
            "Universal Angle Lateral Tee input steps do not match its field definitions");
  // The id e1_n carries no division number, so the groups of e1 cannot be formed and the answer is
  // a missing task, not a mismatch. An unknown key has no title, so the message shows the key
  // itself.
  EXPECT_EQ(flow::mismatch("e1", "arc", {"e1_n"}), "90° Mitered Gore Elbow has no input task defined");
  EXPECT_EQ(flow::mismatch("q9", "", {}), "q9 has no input task defined");
  EXPECT_FALSE(flow::steps("q9", "", {}));
}

TEST(ComponentFlow, PackingIntoStepsForEveryDeclaration) {
  struct Case {
    std::string key, mode;
    size_t steps;
    size_t firstStepGroups; // groups in step 1 when there are two
  };
  const std::vector<Case> cases{
      {"t1", "con", 1, 0},  {"t1", "ecc", 1, 0},  {"t2", "", 2, 1},     {"t3", "", 1, 0},
      {"r1", "ecc", 2, 1},  {"r1", "two", 2, 1},  {"r2", "", 2, 2},     {"r3", "", 2, 1},
      {"r5", "", 2, 2},     {"r7", "", 2, 1},     {"s1", "", 2, 2},     {"s2", "", 2, 2},
      {"e3", "edge", 2, 2}, {"e4", "edge", 2, 2}, {"e5", "edge", 2, 2}, {"h2", "", 1, 0},
      {"v1", "box", 2, 2},  {"v1", "fl", 2, 2},   {"v4", "belt", 2, 2}, {"v5", "", 2, 2},
      {"v6", "", 2, 2},     {"v7", "", 1, 0},
  };
  for (const auto& c : cases) {
    // No field ids are passed, because the declarations in this table do not depend on a division
    // prefix.
    auto gs = flow::groups(c.key, c.mode, {});
    ASSERT_TRUE(gs) << c.key;
    auto st = flow::steps(c.key, c.mode, {});
    ASSERT_TRUE(st) << c.key;
    // ASSERT is needed here, since the checks below index the second step.
    ASSERT_EQ(st->size(), c.steps) << c.key << " " << c.mode;
    EXPECT_EQ(declaredIds(*st), declaredIds(*gs)) << c.key;
    if (c.steps == 2) {
      size_t n = 0;
      // Adds up the fields of the leading groups, which must equal the size of step 1: a step
      // boundary falls between groups and never splits one.
      for (size_t i = 0; i < c.firstStepGroups; ++i)
        n += (*gs)[i].fields.size();
      EXPECT_EQ((*st)[0].fields.size(), n) << c.key << " " << c.mode;
      EXPECT_EQ((*st)[0].name, "Primary Dimensions & Geometry");
      EXPECT_EQ((*st)[1].name, "Allowances, Seams & Cut Settings");
    }
  }
  // A type that fits in one step gets a step name of its own instead of the two shared names.
  EXPECT_EQ((*flow::steps("t1", "con", {}))[0].name, "Dimensions & Shop Allowances");
  EXPECT_EQ((*flow::steps("h2", "", {}))[0].name, "Circle Calculation Mode & Dimension");
  // r1 ecc: 3 + 2 + 3 fields; boundaries 1 and 2 are equally balanced, the earlier wins.
  EXPECT_EQ((*flow::steps("r1", "ecc", {}))[0].fields, (std::vector<std::string>{"r1_Cb", "r1_Cs", "r1_h"}));
  EXPECT_EQ((*flow::groups("r1", "obl", {}))[1].fields,
            (std::vector<std::string>{"r1_n", "r1_parts", "r1_eobl"}));
}

// These types have ids with the division count inside, such as e1_16_P, so the groups are built
// from a prefix found in the ids passed in.
TEST(ComponentFlow, DivisionPrefixedDeclarations) {
  auto e1 = flow::groups("e1", "chord", {"e1_n", "e1_view", "e1_16_P", "e1_16_C"});
  ASSERT_TRUE(e1);
  EXPECT_EQ((*e1)[0].fields, (std::vector<std::string>{"e1_n", "e1_view", "e1_16_P"}));
  // The last two ids were not passed in: only the prefix e1_16_ comes from the caller, and the
  // declaration supplies the rest. In arc mode the second field is e1_12_arc instead of a chord
  // id.
  EXPECT_EQ((*e1)[1].fields, (std::vector<std::string>{"e1_16_C", "e1_16_ch", "e1_16_d"}));
  EXPECT_EQ((*flow::groups("e1", "arc", {"e1_12_C"}))[1].fields[1], "e1_12_arc");
  EXPECT_EQ((*e1)[2].name, "Seam Bite, Seam Lap & Bulge");

  auto e2 = flow::groups("e2", "", {"e2_n", "e2_view", "e2_80_Ps", "e2_80_C", "e2_80_Ci"});
  ASSERT_TRUE(e2);
  EXPECT_EQ((*e2)[0].fields, (std::vector<std::string>{"e2_n", "e2_view", "e2_80_Ps"}));
  EXPECT_EQ((*e2)[1].fields, (std::vector<std::string>{"e2_80_C", "e2_80_Ci"}));
  // The ids also decide which fields are declared: with e2_80_Ps and e2_80_Ci the second group
  // holds C and Ci, while with e2_24_P and e2_24_d it holds C and d. e2_view is listed even though
  // it was not passed.
  auto e2b = flow::groups("e2", "", {"e2_n", "e2_24_P", "e2_24_d"});
  EXPECT_EQ((*e2b)[0].fields, (std::vector<std::string>{"e2_n", "e2_view", "e2_24_P"}));
  EXPECT_EQ((*e2b)[1].fields, (std::vector<std::string>{"e2_24_C", "e2_24_d"}));

  auto h1 = flow::groups("h1", "", {"h1_n", "h1_view", "h1_15_C"});
  ASSERT_TRUE(h1);
  EXPECT_EQ(h1->size(), 6u);
  EXPECT_EQ((*h1)[3].fields, (std::vector<std::string>{"h1_15_sf", "h1_15_nw", "h1_ext"}));
  // Step 2 opens with the first field of the fourth group, so the first three groups of the six
  // make up step 1.
  EXPECT_EQ(flow::steps("h1", "", {"h1_15_C"})->at(1).fields.front(), "h1_15_sf");
  EXPECT_FALSE(flow::groups("h1", "", {"h1_n", "h1_view"})); // no prefix to be found
}

} // namespace
} // namespace pf
