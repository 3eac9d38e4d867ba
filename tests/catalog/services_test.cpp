// The services around the driver: check-off keys, saved values, the unit switch, the station table and
// labels, the quick-fill targets and the 3D view defaults.
#include "base/quick_fill.hpp"
#include "catalog/compute.hpp"
#include "catalog/done_keys.hpp"
#include "catalog/output_builders.hpp"
#include "catalog/quick_fill_for.hpp"
#include "catalog/result_text.hpp"
#include "catalog/saved_values.hpp"
#include "catalog/unit_switch.hpp"
#include "catalog/view_defaults.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace pf {
namespace {

// Checks the two steps behind a check-off key: revisionText lists the unit index, the fabrication
// mode, the type's mode and its field values in field order, and doneRevision hashes that text.
// Any difference in spelling, escaping or order would change the revision, so the text is compared
// as well as the hash.
TEST(DoneRevision, HashesTheSameJsonTextAStandardSerializerWrites) {
  struct Case {
    std::string key;
    Values vals;
    int unit;
    std::string fab;
    std::string text; // JSON.stringify of the array, from node
    std::string rev;  // FNV-1a over its UTF-16 code units, base 36, from node
  };
  // The first case stores nothing, so the text is filled from defaults, including the mode con.
  // The second needs JSON escapes, and its emoji counts as two UTF-16 units in the hash, so
  // hashing UTF-8 bytes would give another result. In the third, the type has no modes and writes
  // null, a stored empty string stays empty instead of taking the default, and the t1 value is
  // left out.
  const std::vector<Case> cases{
      {"t1",
       {},
       0,
       "MANUAL",
       R"([0,"MANUAL","con",[["t1_Cm","450"],["t1_Cb","200"],["t1_n","12"],["t1_L","50"],["t1_lap","2.5"]]])",
       "19i0elb"},
      {"t1",
       {{"t1_mode", "ecc"}, {"t1_L", "12 3/8\""}, {"t1_lap", "a\\b\n\t\x01é€😀"}},
       1,
       "AUTO",
       R"([1,"AUTO","ecc",[["t1e_Cm","1509.5"],["t1e_Cb","87"],["t1e_e","97"],["t1e_n","16"],["t1_L","12 3/8\""],)"
       R"(["t1_lap","a\\b\n\t\u0001é€😀"]]])",
       "1l18g5"},
      {"t2",
       {{"t2_lap", ""}, {"t1_Cm", "999"}},
       2,
       "MANUAL",
       R"([2,"MANUAL",null,[["t2_Cm","450"],["t2_Cb","200"],["t2_sp","65.66"],["t2_cr","0"],["t2_d","50"],)"
       R"(["t2_L","50"],["t2_lap",""]]])",
       "1fwizsz"},
  };
  for (const auto& c : cases) {
    CalcInput in{c.vals, unitAt(c.unit), fabModeNamed(c.fab).value_or(FabMode::Manual)};
    EXPECT_EQ(revisionText(c.key, in), c.text);
    EXPECT_EQ(doneRevision(c.key, in), c.rev);
  }
  Values v;
  // The edits to v below must show through in without rebuilding it, so the test relies on
  // CalcInput referring to v, which therefore has to outlive it.
  CalcInput in{v, Unit::In, FabMode::Manual};
  // The key is the type, the revision and the item id joined by colons, so a mark stops applying
  // once the inputs give another revision.
  EXPECT_EQ(doneKey("t1", in, "k2"), "t1:19i0elb:k2");
  // Changing a digit and changing it back restores the revision; a stored default text equals the default.
  v["t1_Cm"] = "451";
  EXPECT_NE(doneRevision("t1", in), "19i0elb");
  v["t1_Cm"] = "450";
  EXPECT_EQ(doneRevision("t1", in), "19i0elb");
}

TEST(SavedValues, OnlyThisComponentsValuesComeAndGo) {
  Values cur{{"t1_mode", "ecc"}, {"t1_Cm", "500"}, {"t1e_e", "40"}, {"t1_stray", "x"}, {"t2_Cm", "300"}};
  CalcInput in{cur, Unit::In, FabMode::Manual};
  // t1_stray has the right prefix but is no field of t1, so it is dropped. t1_Cm is kept although
  // the eccentric mode is selected, so the values of both modes are saved.
  Values saved = valsOf("t1", in);
  EXPECT_EQ(saved, (Values{{"t1_mode", "ecc"}, {"t1_Cm", "500"}, {"t1e_e", "40"}}));
  // Opening a record of t1 removes current t1_ and t1e_ values it does not hold; t2 keeps its own.
  Values now{{"t1_Cb", "333"}, {"t1e_n", "24"}, {"t2_Cm", "300"}};
  // The t2_Cm of 1 inside the record is ignored, because opening a t1 record must not change
  // another component's input.
  Values applied = applySavedVals("t1", now, {{"t1_Cm", "480"}, {"t2_Cm", "1"}});
  EXPECT_EQ(applied, (Values{{"t1_Cm", "480"}, {"t2_Cm", "300"}}));
  // A type whose fields are not known yet keeps every value of its own prefix.
  Values r7{{"r7_h", "10"}, {"r7_g", "12"}, {"t1_Cm", "5"}};
  CalcInput r7in{r7, Unit::In, FabMode::Manual};
  EXPECT_EQ(valsOf("r7", r7in), (Values{{"r7_h", "10"}, {"r7_g", "12"}}));
}

// Going from inches to mm multiplies lengths by 25.4, while counts, angles, option names and
// unreadable text must pass through unchanged. Defaults are written out as well, since an
// untouched field would otherwise keep its old number under the new unit.
TEST(ConvertUnit, RescalesEveryStoredLengthAndTheDefaults) {
  Values v{{"t1_Cb", "450"},
           {"t1_L", "12 3/8"},
           {"t1e_n", "16"},
           {"r1_parts", "3"},
           {"e2_80_Ps", "7"},
           {"v5_a1", "90"},
           {"t3_view", "Plane ellipse hole"},
           {"h2_by", "By diameter"},
           {"t2_sp", "abc"},
           {"r5_cs", "1/2, 3.5,-2"},
           {"t2_lap", ""},
           {"t3_C", Json(10)}};
  UnitSwitch s = convertUnit(v, Unit::In, Unit::Mm, FabMode::Manual);
  EXPECT_EQ(s.unit, Unit::Mm);
  EXPECT_EQ(s.notice, "Switched unit to mm — all lengths converted automatically.");
  const Values& m = s.vals;
  EXPECT_EQ(m.at("t1_Cb"), "11430");
  EXPECT_EQ(m.at("t1_Cm"), "11430"); // untouched default 450 made explicit, then converted
  // A mixed number is read as one value: 12 3/8 is 12.375, and 12.375 × 25.4 = 314.325.
  EXPECT_EQ(m.at("t1_L"), "314.325");
  EXPECT_EQ(m.at("t1e_Cm"), "38341.3"); // the eccentric mode's default converts too
  EXPECT_EQ(m.at("t1e_n"), "16");
  EXPECT_EQ(m.at("r1_parts"), "3");
  EXPECT_EQ(m.at("e2_80_Ps"), "7");
  EXPECT_EQ(m.at("v5_a1"), "90");
  EXPECT_EQ(m.at("t3_view"), "Plane ellipse hole");
  EXPECT_EQ(m.at("h2_by"), "By diameter");
  EXPECT_EQ(m.at("t2_sp"), "abc");
  EXPECT_EQ(m.at("r5_cs"), "25.4/50.8, 88.9,-50.8"); // each number on its own: 1/2 no longer reads as one
  EXPECT_EQ(m.at("t2_lap"), "63.5");                 // an emptied box takes its default along
  // The stored value was a JSON number, not text. It converts the same way and comes back as text.
  EXPECT_EQ(m.at("t3_C"), "254");
  EXPECT_EQ(m.count("t1_n"), 0u); // counts are never made explicit
  EXPECT_EQ(m.count("t3_view"), 1u);

  // The way back restores the amounts but not the spelling: 314.325 / 25.4 gives 12.375, not 12
  // 3/8.
  UnitSwitch back = convertUnit(s.vals, Unit::Mm, Unit::In, FabMode::Manual);
  EXPECT_EQ(back.vals.at("t1_Cb"), "450");
  EXPECT_EQ(back.vals.at("t1_Cm"), "450");
  EXPECT_EQ(back.vals.at("t1_L"), "12.375");
  // With equal units the values come back exactly as stored, with no defaults written out and no
  // fractions rewritten.
  EXPECT_EQ(convertUnit(v, Unit::Cm, Unit::Cm, FabMode::Manual).vals, v);
  // Results are rounded to six decimals, and a tiny negative that rounds to nothing loses its sign
  // instead of reading -0.
  EXPECT_EQ(convertedNumber(1 / 3.0, 1), "0.333333");
  EXPECT_EQ(convertedNumber(-0.0000001, 1), "0");
  EXPECT_EQ(convertUnit({{"t1_Cm", "10"}}, Unit::Cm, Unit::Mm, FabMode::Manual).vals.at("t1_Cm"), "100");
  // A value typed with its own mark converts from the unit it names, not from the one it was typed in.
  EXPECT_EQ(convertUnit({{"t1_L", "6 in"}}, Unit::Mm, Unit::Cm, FabMode::Manual).vals.at("t1_L"), "15.24");
  EXPECT_EQ(convertUnit({{"t1_L", "254mm"}}, Unit::In, Unit::Cm, FabMode::Manual).vals.at("t1_L"), "25.4");
}

TEST(OutputBuilders, StationTablesAndLabels) {
  // Distances are the row index times the pitch, whatever the station numbers are: row 2 holds
  // station 1 at 2 × 2.5 = 5.0.
  Table t = posTable(
      {3, 2, 1}, 2.5, [](int j) { return "S" + std::to_string(j); }, Unit::Mm);
  EXPECT_EQ(t.title, "Layout Station Ordinates (Measured from Start Edge)");
  EXPECT_EQ(t.head, (std::vector<std::string>{"#", "Station", "Distance"}));
  ASSERT_EQ(t.rows.size(), 3u);
  // The station number is a double cell and the other two are strings. std::get throws if a cell
  // holds the other type.
  EXPECT_EQ(std::get<double>(t.rows[2][0]), 3);
  EXPECT_EQ(std::get<std::string>(t.rows[2][1]), "S1");
  EXPECT_EQ(std::get<std::string>(t.rows[2][2]), "5.0");
  // Here the distances are passed in instead of being built from a pitch, and stadLab turns each
  // station index into its name.
  Table t2 = posTable2({0, 1}, {0, 12.5}, stadLab({"A", "B"}), Unit::In);
  EXPECT_EQ(std::get<std::string>(t2.rows[1][1]), "Station B");
  EXPECT_EQ(std::get<std::string>(t2.rows[1][2]), "12.50");
  // Indices start at 0 and station names at 1. With 12 divisions, index 0 is the inner arc, 12 / 2
  // = 6 the outer arc and 12 / 4 = 3 a side. Index 2 gets its number alone.
  EXPECT_EQ(elbLab(0, 12), "Station 1 inner arc");
  EXPECT_EQ(elbLab(6, 12), "Station 7 outer arc");
  EXPECT_EQ(elbLab(3, 12), "Station 4 side");
  EXPECT_EQ(elbLab(2, 12), "Station 3");
}

TEST(QuickFillTargets, CircumferenceFieldsOfTheOpenComponent) {
  Values v;
  CalcInput in{v, Unit::In, FabMode::Manual};
  auto ids = [](const std::vector<Field>& fs) {
    std::vector<std::string> out;
    for (const auto& f : fs)
      out.push_back(f.id);
    return out;
  };
  EXPECT_EQ(ids(quickFillTargets(*fieldsOf("t1", in))), (std::vector<std::string>{"t1_Cm", "t1_Cb"}));
  EXPECT_EQ(ids(quickFillTargets(*fieldsOf("t3", in))), (std::vector<std::string>{"t3_C"}));
  EXPECT_EQ(ids(quickFillTargets(*fieldsOf("t2", in))), (std::vector<std::string>{"t2_Cm", "t2_Cb"}));
  // The targets are the fields that declare it, whatever their ids end in.
  std::vector<Field> mixed{
      {"v7_C", "Side C", "", "", ""}, {"h2_v", "Value", "", 100, ""}, {"x_Ch", "Count", "", 1, ""}};
  mixed[1].quickFill = true;
  mixed[2].quickFill = true;
  EXPECT_EQ(ids(quickFillTargets(mixed)), (std::vector<std::string>{"h2_v", "x_Ch"}));
  Values e{{"t1_mode", "ecc"}};
  CalcInput ein{e, Unit::In, FabMode::Manual};
  // fieldsOf follows the selected mode, so the targets change to the eccentric fields.
  EXPECT_EQ(ids(quickFillTargets(*fieldsOf("t1", ein))), (std::vector<std::string>{"t1e_Cm", "t1e_Cb"}));
  EXPECT_EQ(quickFillTargetLabel((*fieldsOf("t1", in))[0]), "Header Circumference (t1_Cm)");
  // The argument is the unit index, with 0 for inches and 1 for mm, as in unitAt.
  EXPECT_EQ(quickFillSubtitle(1), "Calculate jacketing circumference in mm");
  EXPECT_EQ(quickFillSubtitle(0), "Calculate jacketing circumference in inches");
}

TEST(ViewDefaults, ElevationPerCategory) {
  EXPECT_EQ(openElevation("valve"), 0.40);
  EXPECT_EQ(openElevation("sq"), 0.40);
  EXPECT_EQ(openElevation("head"), 0.40);
  EXPECT_EQ(openElevation("tee"), 0.28);
  // Finite elevations are held between 0.10 and 0.52. NaN and both infinities fall back to 0.30
  // instead of going to the nearer end.
  EXPECT_EQ(clampElevation(0.9), 0.52);
  EXPECT_EQ(clampElevation(0.0), 0.10);
  EXPECT_EQ(clampElevation(std::nan("")), 0.30);
  EXPECT_EQ(clampElevation(INFINITY), 0.30);
  EXPECT_EQ(clampElevation(-INFINITY), 0.30);
  EXPECT_EQ(VIEW_YAW, -0.62);
}

} // namespace
} // namespace pf

namespace pf {
namespace {

TEST(ResultText, SummaryLineFractionsAndModeOptions) {
  Values v;
  CalcInput in{v, Unit::In, FabMode::Manual};
  Result r = calcOutput("t1", in);
  // The line takes the first two key rows. Cut width comes third and is left out although it is
  // highlighted too.
  EXPECT_EQ(summaryLine(r, Unit::In), "Branch tee length 50.00 in · Stock height 57.462 in");
  EXPECT_EQ(summaryLine(E("Offset out of range", "Offset must be …"), Unit::In),
            "Offset out of range: Offset must be …");
  Result pending;
  pending.note = Message{"Enter 3 values", "then press Solve."};
  EXPECT_EQ(summaryLine(pending, Unit::In), "<b>Enter 3 values</b>: then press Solve.");
  // With no error, note or key rows there is still a text to show.
  EXPECT_EQ(summaryLine(Result{}, Unit::In), "Pattern Updated");
  Result plain;
  plain.key = {
      {"Angle", "", "37.3", false, DEG}, {"Side", "", "2.5", false, {}}, {"Third", "", "1", false, {}}};
  // A row with its own unit, such as degrees, has it attached without a space. A row without one
  // takes the display unit after a space.
  EXPECT_EQ(summaryLine(plain, Unit::Mm), "Angle 37.3° · Side 2.5 mm");

  // The fraction is to the nearest sixteenth: 0.462 × 16 = 7.39, so 7/16. It is given for a single
  // length in inches; mm, paired values, angles and plain ratios get an empty text.
  EXPECT_EQ(keyRowFraction({"Stock height", "", "57.462", true, {}}, Unit::In), "57-7/16\"");
  EXPECT_EQ(keyRowFraction({"Stock height", "", "57.462", true, {}}, Unit::Mm), "");
  EXPECT_EQ(keyRowFraction({"Run / Branch", "", "143.239 / 63.662", false, {}}, Unit::In), "");
  EXPECT_EQ(keyRowFraction({"Angle", "", "37.3", false, DEG}, Unit::In), "");
  EXPECT_EQ(keyRowFraction({"Ratio", "", "0.746", false, NU}, Unit::In), "");
  EXPECT_EQ(modeOptionText(pageOf("t1")->modes[1]), "Eccentric · Branch offset to one side");
  EXPECT_EQ(modeOptionText(pageOf("v1")->modes[0]), "Square-Top Valve Box");
}

TEST(ToggleDone, MarksComeAndGoAndTheMapStaysSmall) {
  std::map<std::string, bool> done;
  done = toggleDone(done, "t1:abc:k1", "t1:abc:");
  EXPECT_TRUE(done.count("t1:abc:k1"));
  done = toggleDone(done, "t1:abc:k1", "t1:abc:");
  // Unmarking erases the entry instead of storing false, so the map holds marks alone.
  EXPECT_TRUE(done.empty());
  for (int i = 0; i < 600; ++i)
    done["t2:old:l" + std::to_string(i)] = true;
  done["t1:abc:k2"] = true;
  // Adding a mark to a map this large drops the entries that lack the current prefix. The 600 old
  // ones go, while k2 and the new l3 stay.
  done = toggleDone(done, "t1:abc:l3", "t1:abc:");
  EXPECT_EQ(done, (std::map<std::string, bool>{{"t1:abc:k2", true}, {"t1:abc:l3", true}}));
}

TEST(QuickFillFor, CircleByDiameterTakesTheOdItself) {
  Values v{{"h2_by", "By diameter"}};
  CalcInput in{v, Unit::Mm, FabMode::Manual};
  // The diameter over the jacket is 4.5 + 2 × 2 = 8.5 in, or 215.9 mm. Its circumference is π ×
  // 215.9 = 678.3.
  EXPECT_EQ(quickFillFor("h2_v", 4.5, 2, in).text, "215.9");
  // The h2_by choice has no effect on other fields: t1_Cm still receives the circumference.
  EXPECT_EQ(quickFillFor("t1_Cm", 4.5, 2, in).text, "678.3");
  Values c{{"h2_by", "By circumference"}};
  CalcInput cin{c, Unit::Mm, FabMode::Manual};
  EXPECT_EQ(quickFillFor("h2_v", 4.5, 2, cin).text, "678.3");
}

} // namespace
} // namespace pf
