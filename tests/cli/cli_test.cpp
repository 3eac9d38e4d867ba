// plyforge list / fields / calc: the forms later checks rely on, their exit codes and outputs.
#include "base/json.hpp"
#include "cli_run.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using pf::test::CliRun;
using pf::test::plyforge;

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(CliList, CategoriesAndFittingsInCatalogOrder) {
  CliRun r = plyforge("list");
  EXPECT_EQ(r.code, 0);
  EXPECT_LT(r.out.find("Tees & Laterals"), r.out.find("Reducers & Cones"));
  // The spaces around each key keep the search from matching the same letters inside a longer
  // word.
  EXPECT_LT(r.out.find("  t1  "), r.out.find("  t3  "));
  EXPECT_LT(r.out.find("  v6  "), r.out.find("  v7  "));
  CliRun j = plyforge("list --json");
  ASSERT_EQ(j.code, 0);
  pf::Json cat = pf::Json::parse(j.out);
  ASSERT_EQ(cat["categories"].size(), 7u);
  EXPECT_EQ(cat["categories"][0]["components"][0]["key"], "t1");
  EXPECT_EQ(cat["categories"][0]["components"][0]["modes"][1]["id"], "ecc");
  // The total is summed over all categories, so a fitting that is lost from or added to any one of
  // them shows up here.
  size_t total = 0;
  for (const auto& c : cat["categories"])
    total += c["components"].size();
  EXPECT_EQ(total, 22u);
}

TEST(CliFields, FieldsGroupedInTheirSteps) {
  CliRun r = plyforge("fields t2 --json --unit mm");
  ASSERT_EQ(r.code, 0) << r.err;
  pf::Json f = pf::Json::parse(r.out);
  ASSERT_EQ(f["steps"].size(), 2u);
  EXPECT_EQ(f["steps"][0]["name"], "Primary Dimensions & Geometry");
  EXPECT_EQ(f["steps"][0]["fields"][0]["id"], "t2_Cm");
  EXPECT_EQ(f["steps"][0]["fields"][0]["unitHint"], "mm");
  EXPECT_EQ(f["steps"][0]["fields"][0]["measure"], "length");
  EXPECT_EQ(f["steps"][1]["fields"].back()["id"], "t2_lap");
  CliRun ecc = plyforge("fields t1 --mode ecc --json");
  ASSERT_EQ(ecc.code, 0);
  pf::Json e = pf::Json::parse(ecc.out);
  EXPECT_EQ(e["mode"], "ecc");
  // Fields are addressed by position, so this also pins their order within the step. The choice
  // lists its options as texts, not numbers.
  EXPECT_EQ(e["steps"][0]["fields"][3]["id"], "t1e_n");
  EXPECT_EQ(e["steps"][0]["fields"][3]["measure"], "choice");
  EXPECT_EQ(e["steps"][0]["fields"][3]["options"], pf::Json::array({"12", "16", "24"}));
  CliRun human = plyforge("fields t1");
  EXPECT_EQ(human.code, 0);
  EXPECT_TRUE(has(human.out, "Step 1 / 1: Dimensions & Shop Allowances (Unit: in)"));
  EXPECT_TRUE(has(human.out, "t1_Cm  Header Circumference [in]"));
  // Every fitting of the catalog computes now: the last ones built list their fields like any other.
  CliRun lug = plyforge("fields v4 --mode sock");
  EXPECT_EQ(lug.code, 0);
  EXPECT_TRUE(has(lug.out, "v4_k2  Sock belt factor [in]"));
  // An unknown fitting and an unknown mode of a known fitting both count as wrong usage and give
  // exit code 2.
  EXPECT_EQ(plyforge("fields zz").code, 2);
  EXPECT_EQ(plyforge("fields t1 --mode sideways").code, 2);
}

TEST(CliCalc, ComputesFromTypedTexts) {
  // The single quotes are for the shell: without them the space in 12 3/8 would split the value
  // into two arguments. The second value carries its unit mark directly after the number.
  CliRun r = plyforge("calc t1 --set 't1_Cb=12 3/8' --set 't1_Cm=40in'");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(has(r.out, "Key Dimensions"));
  EXPECT_TRUE(has(r.out, "Branch tee length: 50.00 in (50\")"));
  EXPECT_TRUE(has(r.out, "Cut List & Ordinates (4 items)"));
  EXPECT_TRUE(has(r.out, "Layout Station Ordinates (Measured from Start Edge)"));
  EXPECT_TRUE(has(r.out, "Tip\n"));

  CliRun j = plyforge("calc t1 --mode ecc --unit mm --manufacturing auto --json");
  ASSERT_EQ(j.code, 0);
  pf::Json res = pf::Json::parse(j.out);
  EXPECT_EQ(res["key"][3]["value"], "17.8");
  EXPECT_EQ(res["cutPieces"][0]["id"], "branch");

  // A choice is set by its full text, spaces included, so it needs the same quoting as a fraction.
  CliRun mm = plyforge("calc t3 --unit mm --set 't3_view=Plane ellipse hole'");
  EXPECT_EQ(mm.code, 0);
  EXPECT_TRUE(has(mm.out, "Plate size: 71.8 × 65.5 mm"));
}

TEST(CliCalc, ALengthIsReadInTheUnitItsMarkNames) {
  struct Case {
    std::string args;
    std::string row; // the key row, or the start of the refusal
  };
  // Every case types the same length, 6 in = 15.24 cm = 152.4 mm, so the results differ only in
  // the unit of display. The mark decides how the number is read and --unit how it is printed; the
  // last case has both the same and must leave the number alone.
  const std::vector<Case> cases{
      {"--unit mm --set 't1_L=6 in'", "Branch tee length: 152.4 mm"},
      {"--unit cm --set 't1_L=6\"'", "Branch tee length: 15.24 cm"},
      {"--unit in --set 't1_L=152.4mm'", "Branch tee length: 6.00 in (6\")"},
      {"--unit in --set 't1_L=15.24 cm'", "Branch tee length: 6.00 in (6\")"},
      {"--unit mm --set 't1_L=152.4 mm'", "Branch tee length: 152.4 mm"},
  };
  for (const auto& c : cases) {
    CliRun r = plyforge("calc t1 " + c.args);
    ASSERT_EQ(r.code, 0) << c.args << ": " << r.err;
    EXPECT_TRUE(has(r.out, c.row)) << c.args << "\n" << r.out;
  }
  // Two marks in one text are refused, not added up. The command line itself is well formed, so
  // this is a bad value with exit code 1, not a usage error.
  CliRun two = plyforge("calc t1 --unit mm --set 't1_L=6 in 3 mm'");
  EXPECT_EQ(two.code, 1);
  EXPECT_TRUE(has(two.err, "carries two unit marks (\"in\" and \"mm\")")) << two.err;
}

// Exit code 1 means the command was understood but the values give no result; exit code 2 means
// the command itself is wrong, such as an unknown fitting, unit, manufacturing mode or field.
TEST(CliCalc, ErrorResultsAndUsageErrors) {
  CliRun bad = plyforge("calc t1 --set t1_L=0");
  EXPECT_EQ(bad.code, 1);
  // The whole of standard error is compared, so an extra line or a missing final newline fails
  // too.
  EXPECT_EQ(bad.err,
            "Invalid branch tee length: Tee length measured from the lowest point (crotch) must be greater "
            "than 0 (currently 0.00).\n");
  // With --json the refusal is printed on standard output as an err object, so a caller parses one
  // stream whether or not the calculation succeeds. A value of only spaces counts as missing.
  CliRun badJson = plyforge("calc t1 --set 't1_Cm= ' --json");
  EXPECT_EQ(badJson.code, 1);
  EXPECT_EQ(pf::Json::parse(badJson.out)["err"]["title"], "Parameters are incomplete");
  EXPECT_EQ(plyforge("calc v4 --set v4_H=0").code, 1);
  EXPECT_EQ(plyforge("calc zz").code, 2);
  EXPECT_EQ(plyforge("calc t1 --unit ft").code, 2);
  EXPECT_EQ(plyforge("calc t1 --manufacturing cnc").code, 2);
  EXPECT_EQ(plyforge("calc t1 --set novalue").code, 2);
  // Field ids are case-sensitive: t1_cm is not t1_Cm. The typo is reported instead of ignored,
  // since the calculation would otherwise run on the default circumference. The message names con,
  // the mode used when none is given.
  CliRun typo = plyforge("calc t1 --set t1_cm=450");
  EXPECT_EQ(typo.code, 2);
  EXPECT_TRUE(has(typo.err, "t1_cm is not a field of t1 (con)"));
  EXPECT_EQ(plyforge("calc t1 --mode ecc --set t1_Cm=450").code, 2); // a field of the other mode
  EXPECT_EQ(plyforge("calc").code, 2);
}

} // namespace
