/*
 * Checks the page's view of fields and results as plain JSON, without opening an application or a
 * database. Hand-built rows, fields and results go through keyRowUnit, keyRowFraction, fieldJson,
 * liveItems and resultView, and the returned text or JSON is compared. A Result is first turned
 * into JSON with toJson, because liveItems and resultView read that form. The tests share no
 * state, so their order does not matter.
 */
#include "app/page_model.hpp"

#include <gtest/gtest.h>

namespace pf::app {
namespace {

TEST(PageModel, KeyRowUnitsAndInchFractions) {
  struct Case {
    KeyRow row;
    int unit;
    std::string unitText, frac;
  } cases[] = {
      {{"Cut width", "", "12.35", true, std::nullopt}, 0, "in", "12-3/8\""},
      {{"Half", "", "0.500", false, std::nullopt}, 0, "in", "1/2\""},
      {{"Near whole", "", "3.97", false, std::nullopt}, 0, "in", "4\""},
      {{"Negative", "", "-2.75", false, std::nullopt}, 0, "in", "-2-3/4\""},
      {{"Count", "", "12", false, NU}, 0, "", ""},
      {{"Angle", "", "45.0", false, DEG}, 0, "°", ""},
      {{"Area", "", "12.5", false, "in²"}, 0, "in²", ""},
      {{"Not a number", "", "12 × 4", false, std::nullopt}, 0, "in", ""},
      {{"Metric", "", "314.3", false, std::nullopt}, 1, "mm", ""},
      {{"Centimetres", "", "31.43", false, std::nullopt}, 2, "cm", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(keyRowUnit(c.row, unitAt(c.unit)), c.unitText) << c.row.name;
    EXPECT_EQ(keyRowFraction(c.row, unitAt(c.unit)), c.frac) << c.row.name;
  }
}

TEST(PageModel, ChoiceFieldsKeepAnOldStoredNumberAndMarkSeamTabs) {
  Values vals{
      {"e1_n", "20"}, {"e1_12_seam_mode", "outer"}, {"v6_align", "One end aligned"}, {"t3_view", "zzz"}};
  CalcInput in{vals, Unit::In, FabMode::Manual};
  Field divisions{"e1_n", "Divisions", "", 12, ""};
  divisions.measure = Measure::Count;
  divisions.choices = {"12", "16", "24", "48"};
  Json f = fieldJson(divisions, in, std::nullopt);
  // An assertion, since the next line reads index 4. The stored 20 is not among the four choices,
  // so it is appended as a fifth option and the old value can still be shown.
  ASSERT_EQ(f["options"].size(), 5u);
  EXPECT_EQ(f["options"][4]["value"], "20");
  EXPECT_EQ(f["raw"], "20");
  EXPECT_EQ(f["kind"], "choice");
  EXPECT_FALSE(f["tabs"].get<bool>());

  Field seam{"e1_12_seam_mode", "Seam", "", "side", ""};
  seam.choices = {"side", "outer", "inner"};
  seam.tabs = true;
  Json s = fieldJson(seam, in, std::nullopt);
  EXPECT_TRUE(s["tabs"].get<bool>());
  // The stored "outer" is already offered, so nothing is appended and the count stays at three.
  EXPECT_EQ(s["options"].size(), 3u);

  Field align{"v6_align", "Alignment", "", "Centered", ""};
  align.choices = {"Centered", "Flush end"};
  align.keptChoices = {"One end aligned"};
  // Two current choices plus the retired one, which is listed in keptChoices and is the stored
  // value, make three.
  EXPECT_EQ(fieldJson(align, in, std::nullopt)["options"].size(), 3u);
  // A text choice that is no longer offered is not invented as an option.
  Field view{"t3_view", "View", "", "Pipe", ""};
  view.choices = {"Pipe", "Plane"};
  EXPECT_EQ(fieldJson(view, in, std::nullopt)["options"].size(), 2u);
}

TEST(PageModel, LengthFieldCarriesUnitHintRawTextAndProblem) {
  // A single blank counts as stored text: raw must return it unchanged and stored must be true,
  // although it is no valid number. The count field further down has no entry here, so its stored
  // flag is false.
  Values vals{{"t1_Cm", " "}};
  CalcInput in{vals, Unit::In, FabMode::Manual};
  Field header{"t1_Cm", "Header circumference", "", 44.88, ""};
  Json f = fieldJson(header, in,
                     std::string("Header circumference requires a valid number (e.g. 12.5 or 12 3/8)"));
  EXPECT_EQ(f["kind"], "length");
  EXPECT_EQ(f["unitHint"], "in");
  EXPECT_EQ(f["raw"], " ");
  EXPECT_TRUE(f["stored"].get<bool>());
  EXPECT_EQ(f["def"], "44.88");
  EXPECT_EQ(f["problem"], "Header circumference requires a valid number (e.g. 12.5 or 12 3/8)");
  Field count{"t1_n", "Divisions", "", 16, ""};
  count.measure = Measure::Count;
  EXPECT_EQ(fieldJson(count, in, std::nullopt)["unitHint"], "int");
  EXPECT_FALSE(fieldJson(count, in, std::nullopt)["stored"].get<bool>());
}

TEST(PageModel, LiveLinePrefersHighlightedRows) {
  Result r;
  r.key = {{"A", "", "1.000", false, std::nullopt},
           {"B", "", "2.50", true, std::nullopt},
           {"C", "", "30.0", true, DEG},
           {"D", "", "4", true, NU}};
  // A is left out because highlighted rows exist. D is highlighted too, yet the expected line ends
  // after two entries. B has no unit of its own and takes the page's, while C keeps its degree
  // sign without a space.
  EXPECT_EQ(liveItems(toJson(r), 0),
            Json::parse(R"([{"name":"B","value":"2.50 in"},{"name":"C","value":"30.0°"}])"));
  for (auto& k : r.key)
    k.hl = false;
  // With no highlights left, the first two rows stand in. Unit index 1 changes the label alone:
  // 1.000 becomes "1.000 mm", not 25.4.
  EXPECT_EQ(liveItems(toJson(r), 1),
            Json::parse(R"([{"name":"A","value":"1.000 mm"},{"name":"B","value":"2.50 mm"}])"));
  r.key.clear();
  EXPECT_TRUE(liveItems(toJson(r), 0).empty());
}

TEST(PageModel, ResultViewCarriesChecksTablesAndErrors) {
  Result r;
  r.key = {{"A", "d", "1.5", true, std::nullopt}};
  r.list = {{"Branch", "x1", "12.0", std::string("2 pcs")}};
  Table t;
  t.title = "";
  t.head = {"#", "Distance"};
  t.rows = {{1.0, std::string("0.000")}};
  r.table = t;
  // The callback is asked by row id. It accepts "l0", which is the first list row, so that row is
  // done and the key row is not.
  Json m = resultView(toJson(r), unitIndex(Unit::In), [](const std::string& row) { return row == "l0"; });
  EXPECT_TRUE(m["valid"].get<bool>());
  EXPECT_FALSE(m["key"][0]["done"].get<bool>());
  EXPECT_TRUE(m["list"][0]["done"].get<bool>());
  EXPECT_EQ(m["list"][0]["value2"], "2 pcs");
  // An empty table title is replaced by a default heading, and the numeric cell 1.0 is printed as
  // "1" without decimals.
  EXPECT_EQ(m["tables"][0]["title"], "All data");
  EXPECT_EQ(m["tables"][0]["rows"][0][0], "1");
  EXPECT_EQ(m["key"][0]["frac"], "1-1/2\"");

  Result e = E("Parameters are incomplete", "x");
  // A null callback must be accepted here; the error result has no rows to ask about.
  Json em = resultView(toJson(e), unitIndex(Unit::In), nullptr);
  EXPECT_FALSE(em["valid"].get<bool>());
  EXPECT_EQ(em["err"]["title"], "Parameters are incomplete");
  EXPECT_TRUE(em["note"].is_null());
}

} // namespace
} // namespace pf::app
