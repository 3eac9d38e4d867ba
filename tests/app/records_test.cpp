/*
 * Checks saving, listing and reopening of project records and templates, and the restoring of
 * their manufacturing data. The fixture tests set the application's state directly, call addLog,
 * tplSave, openLog or tplOpen, and look at the returned outcome, its notices and the changed
 * state. Several then open a second App on the folder to see what was stored. The remaining tests
 * feed hand-written JSON to the row and metadata functions, with no store involved.
 */
#include "app/app.hpp"
#include "app/manufacturing_metadata.hpp"
#include "app/records.hpp"
#include "app/templates.hpp"
#include "app_fixture.hpp"

#include <gtest/gtest.h>

using pf::Json;
using namespace pf::app;

namespace {

// The members depend on their order: dir and now must exist before app is built from them, and s
// refers into app. The clock reads now at each call, so time stands still unless a test changes
// it, and saved ids and dates can be predicted.
struct RecordsTest : ::testing::Test {
  std::filesystem::path dir = pf::test::freshDataDir("records");
  std::int64_t now = 1767069000000; // 2025-12-30 04:30 UTC
  App app{pf::test::optionsAt(dir, [this] { return now; })};
  AppState& s = app.state();
};

} // namespace

// Two components have values here, so the record must pick out its own. The preview turns the
// typed "12 3/8" into 12.375 and uses defaults, 200 and 50, for lengths that were never entered.
TEST_F(RecordsTest, AddLogStoresTheComponentsValuesAndTheProjectMetadata) {
  s.vals = {{"t1_Cm", "12 3/8"}, {"t2_Cm", "99"}, {"t1_n", "16"}};
  s.projectName = "Boiler 3";
  s.material = "304";
  s.manufacturingMode = pf::FabMode::Auto;
  auto o = addLog(app, "t1");
  ASSERT_TRUE(o.ok);
  EXPECT_EQ(o.data["button"], "Saved");
  ASSERT_EQ(s.log.size(), 1u);
  Json r = s.log[0];
  EXPECT_EQ(r["id"], "r1767069000000");
  EXPECT_EQ(r["k"], "t1");
  EXPECT_EQ(r["t"], App::localDateTime(1767069000000));
  EXPECT_EQ(r["pv"],
            "Concentric  Header Circumference 12.375  Branch Circumference 200  Branch Rise Length 50");
  EXPECT_EQ(r["vals"].dump(), R"({"t1_Cm":"12 3/8","t1_n":"16"})") << "only this component's values";
  EXPECT_EQ(r["calculationVersion"], "3.22.4");
  EXPECT_EQ(r["manufacturingMode"], "AUTO");
  EXPECT_EQ(r["shapeType"], "90° Tee (Concentric / Eccentric)");
  EXPECT_EQ(r["machine"], nullptr);
  // Collects the keys in stored order. The comparison fixes that order as well as the set of keys,
  // so adding or moving a field in a record breaks it.
  std::vector<std::string> keys;
  for (auto it = r.begin(); it != r.end(); ++it)
    keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "k", "t", "pv", "note", "vals", "unit",
                                            "calculationVersion", "manufacturingMode", "projectName",
                                            "shapeType", "material", "machine"}));
  EXPECT_EQ(
      recordPreview(s, "t2"),
      "Header Insulated Circumference 99  Branch Insulated Circumference 200  Heel / Spine Height 65.66");
}

TEST_F(RecordsTest, ListsAreCappedDroppingTheOldest) {
  for (int i = 0; i < 61; ++i)
    ASSERT_TRUE(addLog(app, "t2").ok);
  ASSERT_EQ(s.log.size(), 60u);
  // The clock does not move, so later ids are counted upwards to stay unique: the first is ...000
  // and the second ...001. After 61 saves against a cap of 60, ...001 is the oldest left.
  EXPECT_EQ(s.log.back()["id"], "r1767069000001") << "the first record is gone";
  // Saves T0 to T200, one more than the 200 allowed, so T0 is dropped and T1 becomes the last.
  for (int i = 0; i < 201; ++i)
    ASSERT_TRUE(tplSave(app, "t2", "T" + std::to_string(i)).ok);
  ASSERT_EQ(s.tpl.size(), 200u);
  EXPECT_EQ(s.tpl.back()["name"], "T1");
  EXPECT_EQ(s.tpl.front()["name"], "T200");
  App reopened(pf::test::optionsAt(dir));
  EXPECT_EQ(reopened.state().log.size(), 60u);
  EXPECT_EQ(reopened.state().tpl.size(), 200u);
  EXPECT_EQ(reopened.objects()->getRecords().size(), 61u)
      << "the dropped record stays in the object database";
}

TEST_F(RecordsTest, AFullOrReadOnlyStoreReportsTheFailureAndKeepsTheLists) {
  ASSERT_TRUE(addLog(app, "t1").ok);
  // From here SQLite refuses writes on this connection, which takes the place of a full or
  // read-only disk. Reads go on working.
  app.database()->exec("PRAGMA query_only = 1");
  auto log = addLog(app, "t1");
  EXPECT_FALSE(log.ok);
  EXPECT_EQ(log.data["button"], "Not saved");
  ASSERT_EQ(log.notices.size(), 1u);
  EXPECT_EQ(log.notices[0].text,
            "Project log not saved: device storage is full. Export it or take a screenshot first");
  // The refused record must not stay in memory either, or the page would list something that is
  // not stored.
  EXPECT_EQ(s.log.size(), 1u);
  auto tpl = tplSave(app, "t1", "Boiler");
  EXPECT_FALSE(tpl.ok);
  EXPECT_EQ(tpl.notices[0].text, "Template not saved: device storage is full. Free up space and retry");
  EXPECT_TRUE(s.tpl.empty());
}

TEST_F(RecordsTest, OpeningARecordInAnotherUnitConvertsEveryOtherComponentFirst) {
  s.unit = 1; // a record typed in millimetres
  s.vals = {{"t1_Cm", "11430"}};
  ASSERT_TRUE(addLog(app, "t1").ok);
  std::string id = s.log[0]["id"];
  // back in inches, with another component typed meanwhile
  s.unit = 0;
  // The record will overwrite t1_Cm, while the t2 values belong to another component and were
  // typed in inches.
  s.vals = {{"t1_Cm", "3"}, {"t2_Cm", "10"}, {"t2_sp", "12 3/8"}};
  auto o = openLog(app, id);
  ASSERT_TRUE(o.ok);
  EXPECT_EQ(s.unit, 1);
  EXPECT_EQ(s.vals["t1_Cm"], "11430") << "the record's numbers are shown as stored";
  // 10 in × 25.4 gives 254 mm, and 12 3/8 in is 12.375 × 25.4 = 314.325 mm. Switching the unit
  // without this step would turn 10 in into 10 mm.
  EXPECT_EQ(s.vals["t2_Cm"], "254") << "another component's length is converted, not reread in mm";
  EXPECT_EQ(s.vals["t2_sp"], "314.325");
  EXPECT_EQ(s.view, "calc");
  EXPECT_EQ(s.cur, "t1");
  App reopened(pf::test::optionsAt(dir));
  // Shows that opening a record also saves the new unit, since the second App reads it from the
  // store.
  EXPECT_EQ(reopened.state().unit, 1);
}

TEST_F(RecordsTest, OpeningATemplateInAnotherUnitConvertsEveryOtherComponentFirst) {
  s.unit = 0; // a template saved in inches
  s.vals = {{"t1_Cm", "30"}};
  ASSERT_TRUE(tplSave(app, "t1", "Header").ok);
  std::string id = s.tpl[0]["id"];
  s.unit = 1; // then millimetres, with another component typed meanwhile
  s.vals = {{"t1_Cm", "5"}, {"t2_Cm", "777"}};
  ASSERT_TRUE(tplOpen(app, id).ok);
  EXPECT_EQ(s.unit, 0);
  EXPECT_EQ(s.vals["t1_Cm"], "30") << "the template's numbers are shown as stored";
  // The reverse direction: 777 / 25.4 = 30.5905511..., written with six decimals.
  EXPECT_EQ(s.vals["t2_Cm"], "30.590551") << "777 mm stays 777 mm, it is not reread as 777 in";
}

TEST_F(RecordsTest, ARecordWithARefusedMachineOrAnUnknownComponentDoesNotOpen) {
  // Put into the list by hand, because addLog would not produce such entries from this state. The
  // first has a refused machine type and the second a component key that is not known.
  s.log = {Json{{"id", "r1"}, {"k", "t1"}, {"unit", 1}, {"machine", {{"machineType", "waterjet"}}}},
           Json{{"id", "r2"}, {"k", "z9"}, {"pv", "old"}}};
  s.vals = {{"t1_Cm", "5"}};
  auto bad = openLog(app, "r1");
  EXPECT_FALSE(bad.ok);
  ASSERT_EQ(bad.notices.size(), 1u);
  EXPECT_EQ(bad.notices[0].text, "Invalid project machine parameters: Invalid machine type");
  // The record asks for unit 1. Unit, values and view staying as they were shows that the machine
  // is checked before anything is applied.
  EXPECT_EQ(s.unit, 0);
  EXPECT_EQ(s.vals["t1_Cm"], "5");
  EXPECT_EQ(s.view, "home");
  auto gone = openLog(app, "r2");
  EXPECT_FALSE(gone.ok);
  // An unknown component is refused without a notice; its row already says so in the heading and
  // through canOpen.
  EXPECT_TRUE(gone.notices.empty());
  Json row = recordRow(s.log[1]);
  EXPECT_EQ(row["heading"], "Unavailable component");
  EXPECT_EQ(row["canOpen"], false);
}

TEST_F(RecordsTest, OpeningATemplateRestoresItsModeAndNamesIt) {
  // The eccentric mode uses its own field, t1e_Cm. If the mode were not stored with the template,
  // the preview and the opened page would show the other mode's lengths.
  s.vals = {{"t1_mode", "ecc"}, {"t1e_Cm", "1200"}};
  ASSERT_TRUE(tplSave(app, "t1", "  Boiler 3 8in elbow ").ok);
  EXPECT_EQ(s.tpl[0]["name"], "Boiler 3 8in elbow");
  EXPECT_EQ(s.tpl[0]["md"], "ecc");
  s.vals = {{"t1_mode", "con"}, {"t1e_Cm", "7"}};
  // the preview follows the template's own mode, not the component's current one
  EXPECT_EQ(templatePreview(s.tpl[0]), "Header Circumference 1200  Branch Circumference 87  Outer Offset 97");
  EXPECT_EQ(templateModeTitle(s.tpl[0]), "Eccentric");
  auto o = tplOpen(app, s.tpl[0]["id"]);
  ASSERT_TRUE(o.ok);
  EXPECT_EQ(o.notices.back().text, "Template loaded: Boiler 3 8in elbow");
  EXPECT_EQ(s.vals["t1_mode"], "ecc");
  EXPECT_EQ(s.vals["t1e_Cm"], "1200");

  // Damages the stored template in place: a thickness of -1 must be refused with the template's
  // own wording, not the one used for records.
  s.tpl[0]["machine"] = Json{{"thickness", -1}};
  EXPECT_EQ(tplOpen(app, s.tpl[0]["id"]).notices[0].text,
            "Invalid template machine parameters: Plate thickness must be greater than zero");
}

TEST_F(RecordsTest, AnEmptyTemplateNameGetsTheDefault) {
  s.vals = {{"t1_mode", "ecc"}};
  // The default is the component title, a dash and the mode title, then a space and the first five
  // characters of the time stamp. A component without modes, such as t2 below, leaves out the dash
  // and the mode.
  std::string expected = "90° Tee (Concentric / Eccentric)-Eccentric " + App::stamp(now).substr(0, 5);
  EXPECT_EQ(defaultTemplateName(s, "t1", now), expected);
  // Three blanks count as no name, since names are trimmed before they are judged.
  auto o = tplSave(app, "t1", "   ");
  ASSERT_TRUE(o.ok);
  EXPECT_EQ(s.tpl[0]["name"], expected);
  EXPECT_EQ(o.notices[0].text, "Template saved: " + expected);
  EXPECT_EQ(defaultTemplateName(s, "t2", now), "Universal Angle Lateral Tee " + App::stamp(now).substr(0, 5));
}

// A missing unit reads as inches, a missing version as "Legacy version", and an empty preview
// leaves no stray separator. The search text is in lower case, keeps the preview's bare numbers
// and leaves out the version and the conflict mark, so "450" stays "450" there while the line
// shows "450 mm".
TEST(RecordRows, HeadingLinesAndSearchText) {
  struct Case {
    Json record;
    const char* heading;
    const char* line;
    const char* search;
  };
  const Case cases[] = {
      {Json{{"k", "t2"}, {"pv", "A 1"}, {"note", "Line 7"}, {"unit", 1}, {"calculationVersion", "3.22.4"}},
       "Universal Angle Lateral Tee", "A 1 · mm · 3.22.4", "universal angle lateral tee a 1 line 7 mm"},
      {Json{{"k", "t2"}, {"sync_conflict", true}}, "Universal Angle Lateral Tee · Conflict copy",
       "in · Legacy version", "universal angle lateral tee in"},
      {Json{{"k", "q7"}, {"pv", "x"}, {"unit", 2}, {"workMode", "auto"}, {"projectName", "P"}},
       "Unavailable component", "x · cm · Legacy version", "x p · automatic cm"},
      // Each length of the preview carries the record's unit; the mode title and a text no field names stay.
      {Json{{"k", "t1"},
            {"pv", "Concentric  Header Circumference 450  Branch Circumference 12.375  Odd 3"},
            {"unit", 1},
            {"calculationVersion", "3.22.4"}},
       "90° Tee (Concentric / Eccentric)",
       "Concentric  Header Circumference 450 mm  Branch Circumference 12.375 mm  Odd 3 · mm · 3.22.4",
       "90° tee (concentric / eccentric) concentric  header circumference 450  branch circumference 12.375  "
       "odd 3 "
       "mm"},
      {Json{{"k", "t2"}, {"pv", "Header Insulated Circumference 300"}, {"unit", 0}},
       "Universal Angle Lateral Tee", "Header Insulated Circumference 300 in · in · Legacy version",
       "universal angle lateral tee header insulated circumference 300 in"},
  };
  for (const auto& c : cases) {
    Json row = recordRow(c.record);
    EXPECT_EQ(row["heading"], c.heading);
    EXPECT_EQ(row["line"], c.line);
    EXPECT_EQ(row["search"], c.search);
  }
  // Only t2_Cm is stored, so the other two lengths in the expected line come from the component's
  // defaults.
  Json tpl{{"id", "t1"},
           {"name", "Boiler"},
           {"k", "t2"},
           {"unit", 1},
           {"at", 1767069000000},
           {"vals", {{"t2_Cm", "300"}}},
           {"sync_conflict", true}};
  Json row = templateRow(tpl, 0);
  EXPECT_EQ(row["heading"], "Boiler · Conflict copy");
  // The first ten characters of the local date and time are the date alone.
  EXPECT_EQ(row["date"], App::localDateTime(1767069000000).substr(0, 10));
  EXPECT_EQ(row["line"], "Universal Angle Lateral Tee  Header Insulated Circumference 300  Branch Insulated "
                         "Circumference 200  Heel / Spine Height 65.66 · mm · Legacy version");
  EXPECT_EQ(templateRow(Json{{"k", "zz"}, {"name", "Old"}}, 0)["heading"], "Unavailable template");
  // A stored moment no date can hold is shown as now instead of being converted.
  for (const char* at : {"1.7e73", "-1e300", "1767069000000.4"}) {
    SCOPED_TRACE(at);
    Json odd = tpl;
    odd["at"] = Json::parse(at);
    // 1.7e73 and -1e300 lie far outside a 64-bit integer, so the moment passed as now is used.
    // 1767069000000.4 fits and merely loses its fraction. The two moments are 43.5 hours apart, so
    // their dates differ in any time zone.
    const std::int64_t expected = std::string(at) == "1767069000000.4" ? 1767069000000 : 1767225600000;
    EXPECT_EQ(templateRow(odd, 1767225600000)["date"], App::localDateTime(expected).substr(0, 10));
  }
}

// Mode is accepted under either key and in either letter case, and an unknown material adds
// nothing to the summary. Parts that are absent are skipped together with their separator.
TEST(ManufacturingMetadata, SummaryAndRestore) {
  const std::pair<Json, const char*> summaries[] = {
      {Json{{"projectName", "Boiler 3"},
            {"manufacturingMode", "AUTO"},
            {"material", "304"},
            {"machine", {{"postprocessor", "plasma-hypertherm"}}}},
       "Boiler 3 · Automatic · 304 Stainless Steel · Hypertherm EDGE Connect EIA"},
      {Json{{"workMode", "manual"}}, "Manual"},
      {Json{{"manufacturingMode", "auto"}}, "Automatic"},
      {Json{{"material", "copper"}}, ""},
      {Json::object(), ""},
  };
  for (const auto& [record, text] : summaries)
    EXPECT_EQ(manufacturingSummary(record), text) << record;

  AppState s;
  // A project name that is a number is not converted to text but becomes empty.
  restoreManufacturingMetadata(s, Json{{"projectName", 5},
                                       {"material", "304"},
                                       {"machine", {{"material", "aluminum"}}},
                                       {"manufacturingMode", "AUTO"}});
  EXPECT_EQ(s.projectName, "");
  EXPECT_EQ(s.material, "aluminum") << "the machine's material wins";
  EXPECT_EQ(s.manufacturingMode, pf::FabMode::Auto);
  EXPECT_TRUE(s.modeChosen);
  // This record names no mode, so the Auto left by the previous restore must fall back to Manual
  // instead of lingering. A null machine means none, and the record's own material then applies.
  restoreManufacturingMetadata(s, Json{{"material", "304"}, {"machine", nullptr}});
  EXPECT_EQ(s.material, "304");
  EXPECT_FALSE(s.machine);
  EXPECT_EQ(s.manufacturingMode, pf::FabMode::Manual);
  AppState before = s;
  // An array is not a machine description. The error must come before the first assignment,
  // otherwise the state would keep the name "X" from a refused record.
  EXPECT_THROW(restoreManufacturingMetadata(s, Json{{"projectName", "X"}, {"machine", Json::array()}}),
               pf::UserError);
  EXPECT_EQ(s.projectName, before.projectName) << "a refused machine changes nothing";
}
