/*
 * Checks how the application state is saved, reloaded and changed, partly on a bare AppState and
 * partly through an App on a scratch data folder. The App tests on saved data plant text under the
 * key pf10 before they construct the App, because the loaded state and the start notices are
 * examined right after construction. storeText and storedText open a database connection of their
 * own, so they show what reached the file and not what the App holds in memory. A second App on
 * the same folder plays the part of a restart.
 */
#include "app/app.hpp"
#include "app/app_state.hpp"
#include "app/app_store.hpp"
#include "app_fixture.hpp"
#include "store/database.hpp"
#include "store/kv_store.hpp"
#include "support/test_paths.hpp"

#include <gtest/gtest.h>

using pf::Json;
using namespace pf::app;

namespace {

// The folder name joins the prefix and the running test's name, so two tests get different
// folders, while a second call inside one test asks for the same name again. It has to be called
// from a running test, since GoogleTest has no current test info outside one.
std::filesystem::path freshDir() {
  return pf::test::freshDataDir("app-state");
}

// The connection is a local that closes on return, before the test opens the same file through an
// App.
void storeText(const std::filesystem::path& dir, const std::string& key, const std::string& text) {
  pf::store::Database db(pf::store::databasePath(dir));
  pf::store::KvStore(db).set(key, text);
}

// An empty optional compares unequal to any text, so a missing key fails a plain EXPECT_EQ against
// the expected string.
std::optional<std::string> storedText(const std::filesystem::path& dir, const std::string& key) {
  pf::store::Database db(pf::store::databasePath(dir));
  return pf::store::KvStore(db).get(key);
}

} // namespace

TEST(Snapshot, HoldsExactlyTheSavedFieldsInOrder) {
  AppState s;
  // Comparing dumped text, not parsed objects, pins the order of the members as well as each
  // default.
  EXPECT_EQ(
      snapshotOf(s).dump(),
      R"({"unit":0,"big":0,"theme":"","manufacturingMode":"MANUAL","modeChosen":false,"projectName":"",)"
      R"("material":"","machine":null,"machineTemplates":[],"cutStartCorner":"","vals":{},"log":[],)"
      R"("tpl":[],"done":{},"wo":null,"rot":{"yaw":-0.62,"el":0.3}})");
  // Ties the snapshot to FIELDS in both directions: a field present in just one of them, or placed
  // differently, fails here.
  std::vector<std::string> keys;
  Json snap = snapshotOf(s);
  for (auto it = snap.begin(); it != snap.end(); ++it)
    keys.push_back(it.key());
  EXPECT_EQ(keys, std::vector<std::string>(FIELDS.begin(), FIELDS.end()));
}

TEST(Snapshot, HydrateChecksEveryFieldAndNormalises) {
  // The reader turns one field into text, so that fields of different types fit in one table.
  struct Case {
    const char* stored;
    std::string (*read)(const AppState&);
    std::string expected;
  };
  // A value of the wrong type or outside the accepted set falls back to that field's default: "2"
  // as text and the number 7 both give unit 0, while the number 2 is taken. Lists and maps are
  // filtered entry by entry, so a log of one object, a number and a text keeps 1 entry.
  const Case cases[] = {
      {R"({"cutStartCorner":"middle"})", [](const AppState& s) { return s.cutStartCorner; }, ""},
      {R"({"cutStartCorner":"top-left"})", [](const AppState& s) { return s.cutStartCorner; }, "top-left"},
      {R"({"manufacturingMode":"auto"})",
       [](const AppState& s) { return std::string(pf::fabModeText(s.manufacturingMode)); }, "MANUAL"},
      {R"({"manufacturingMode":"AUTO"})",
       [](const AppState& s) { return std::string(pf::fabModeText(s.manufacturingMode)); }, "AUTO"},
      {R"({"modeChosen":1})", [](const AppState& s) { return std::to_string(s.modeChosen); }, "1"},
      {R"({"unit":"2"})", [](const AppState& s) { return std::to_string(s.unit); }, "0"},
      {R"({"unit":7})", [](const AppState& s) { return std::to_string(s.unit); }, "0"},
      {R"({"unit":2})", [](const AppState& s) { return std::to_string(s.unit); }, "2"},
      {R"({"projectName":42})", [](const AppState& s) { return s.projectName; }, ""},
      {R"({"log":{"id":"r1"}})", [](const AppState& s) { return std::to_string(s.log.size()); }, "0"},
      {R"({"log":[{"id":"r1"},3,"x"]})", [](const AppState& s) { return std::to_string(s.log.size()); }, "1"},
      {R"({"vals":{"t1_Cm":"12 3/8","t1_n":4,"t1_x":[1]}})",
       [](const AppState& s) { return Json(s.vals).dump(); }, R"({"t1_Cm":"12 3/8","t1_n":4})"},
      {R"({"rot":{"el":0.4}})",
       [](const AppState& s) {
         // Only el is stored, so yaw must keep its default: the pair reads [-0.62,0.4].
         return Json{s.rot.yaw, s.rot.el}.dump();
       },
       "[-0.62,0.4]"},
      {R"({"machineTemplates":{"id":"m"}})",
       [](const AppState& s) { return std::to_string(s.machineTemplates.size()); }, "0"},
      {R"({"machineTemplates":[{"id":"m1","name":"A","machine":{}},{"id":2,"name":"B"},{"name":"C"}]})",
       [](const AppState& s) { return std::to_string(s.machineTemplates.size()); }, "1"},
      {R"({"theme":"neon"})", [](const AppState& s) { return s.theme; }, ""},
      {R"({"wo":[1]})", [](const AppState& s) { return s.wo.dump(); }, "null"},
  };
  for (const auto& c : cases) {
    // A new state for each case, so a value left by the case before cannot pass for a default.
    AppState s;
    hydrateState(s, Json::parse(c.stored));
    EXPECT_EQ(c.read(s), c.expected) << c.stored;
  }
}

TEST(Snapshot, AStoredListOrNumberCountsAsNoSnapshotAndIsKeptAside) {
  for (const char* stored : {"[1,2]", "42", "{broken", "null"}) {
    auto dir = freshDir();
    storeText(dir, "pf10", stored);
    std::string key;
    {
      // The fixed clock makes the name of the backup key predictable: its value is the suffix of
      // pf10_unreadable_1700000000123.
      App app(pf::test::optionsAt(dir, [] { return std::int64_t{1700000000123}; }));
      EXPECT_EQ(snapshotOf(app.state()), snapshotOf(AppState{})) << stored;
      auto notices = app.takeStartNotices();
      ASSERT_EQ(notices.size(), 1u) << stored;
      EXPECT_TRUE(notices[0].error);
      EXPECT_NE(notices[0].text.find("pf10_unreadable_1700000000123"), std::string::npos) << notices[0].text;
      EXPECT_TRUE(app.takeStartNotices().empty()) << "shown once";
      EXPECT_TRUE(app.save());
    }
    // The App has been destroyed and has saved over pf10, so the original text can now come only
    // from the backup key.
    EXPECT_EQ(storedText(dir, "pf10_unreadable_1700000000123"), stored)
        << "the unreadable text survives the save";
  }
}

TEST(Snapshot, RefusedMachineConfigurationsAreSetAsideAndWrittenBackUnchanged) {
  auto dir = freshDir();
  // Two refused configurations and one good template, which has to load although its neighbour in
  // the same list is refused.
  Json badMachine = {{"machineType", "waterjet"}};
  Json badTemplate = {{"id", "machine-1"}, {"name", "Old table"}, {"machine", {{"thickness", 0}}}};
  Json goodTemplate = {{"id", "machine-2"}, {"name", "Laser"}, {"machine", {{"machineType", "laser"}}}};
  storeText(dir, "pf10",
            Json{{"machine", badMachine}, {"machineTemplates", {badTemplate, goodTemplate}}}.dump());
  App app(pf::test::optionsAt(dir));
  auto notices = app.takeStartNotices();
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0].text,
            "The saved machine configuration could not be used and was set aside: Invalid machine type");
  EXPECT_EQ(notices[1].text,
            "Machine template \"Old table\" could not be used and was set aside: Plate thickness "
            "must be greater than zero");
  EXPECT_FALSE(app.state().machine);
  ASSERT_EQ(app.state().machineTemplates.size(), 1u);
  EXPECT_EQ(app.state().machineTemplates[0].name, "Laser");

  ASSERT_TRUE(app.save());
  Json stored = Json::parse(*storedText(dir, "pf10"));
  // Refused entries go back after the accepted ones: the bad template was stored at index 0 and
  // returns at index 1, behind "Laser".
  EXPECT_EQ(stored["machine"], badMachine);
  EXPECT_EQ(stored["machineTemplates"][1], badTemplate);

  // choosing a machine replaces the set-aside one for good
  ASSERT_TRUE(app.setCurrentMachine(Json::object()).ok);
  // No save() is called in between, so setCurrentMachine itself must have written the file; the
  // empty object came out with the type "plasma" filled in.
  stored = Json::parse(*storedText(dir, "pf10"));
  EXPECT_EQ(stored["machine"]["machineType"], "plasma");
}

TEST(AppState, StartParametersOpenAComponentAndItsThreeDView) {
  AppState s;
  // An unknown key leaves the home view in place, even with the 3D flag set.
  applyStartParameters(s, std::string("nope"), true);
  EXPECT_EQ(s.view, "home");
  applyStartParameters(s, std::string("t1"), true);
  EXPECT_EQ(s.view, "calc");
  EXPECT_EQ(s.cur, "t1");
  EXPECT_EQ(s.tau["t1"], 1);
  EXPECT_DOUBLE_EQ(s.rot.el, 0.28);
}

TEST(AppState, FabricationModeTextsAndChoice) {
  auto dir = freshDir();
  App app(pf::test::optionsAt(dir));
  EXPECT_TRUE(modePromptDue(app.state()));
  EXPECT_EQ(workModeName(app.state()), "Manual Layout Mode");
  // Lower-case "auto" is accepted here, whereas the same text in a stored snapshot loads as
  // MANUAL.
  EXPECT_TRUE(app.setManufacturingMode("auto").ok);
  EXPECT_EQ(workModeName(app.state()), "CNC / Auto Mode");
  EXPECT_EQ(workModeShort(app.state()), "CNC");
  EXPECT_EQ(workModeHint(app.state()), "Laser / Plasma / CNC Nesting");
  EXPECT_FALSE(modePromptDue(app.state()));
  // "cnc" is not a mode text, although it resembles the short label; it selects Manual.
  app.setManufacturingMode("cnc");
  EXPECT_EQ(app.state().manufacturingMode, pf::FabMode::Manual);
  // Opened while the first App is still alive and without a save(), so the setter must already
  // have stored the choice.
  App again(pf::test::optionsAt(dir));
  EXPECT_EQ(again.state().manufacturingMode, pf::FabMode::Manual);
  EXPECT_TRUE(again.state().modeChosen);
}

TEST(AppState, CheckOffPastTheCapKeepsOnlyTheOpenPagesRows) {
  AppState s;
  App app(pf::test::optionsAt(freshDir()));
  // Filled directly up to 597 marks of another page. Three toggles reach 600, which is still
  // allowed; the fourth would make 601, so the e1 marks go and the four t1:rev1 marks stay.
  for (int i = 0; i < 597; ++i)
    app.state().done["e1:abc:k" + std::to_string(i)] = 1;
  app.toggleDone("t1:rev1:k0");
  app.toggleDone("t1:rev1:l2");
  app.toggleDone("t1:rev1:k3");
  EXPECT_EQ(app.state().done.size(), 600u);
  app.toggleDone("t1:rev1:k4");
  EXPECT_EQ(app.state().done,
            (std::map<std::string, int>{
                {"t1:rev1:k0", 1}, {"t1:rev1:k3", 1}, {"t1:rev1:k4", 1}, {"t1:rev1:l2", 1}}));
}

TEST(Snapshot, AReadOnlyDatabaseStillStartsWithItsSnapshotAndRefusesSaves) {
  auto dir = freshDir();
  storeText(dir, "pf10", R"({"unit":2,"projectName":"Boiler 3"})");
  {
    // the same file on read-only media: the snapshot reads, every save is refused
    App app(pf::test::optionsAt(dir));
    app.database()->exec("PRAGMA query_only = 1");
  }
  pf::store::Database ro(pf::store::databasePath(dir), pf::store::Database::Options{.readOnly = true});
  pf::store::KvStore kv(ro);
  AppState s;
  pf::store::ObjectStorage objects(ro);
  AppStore store(kv, &objects);
  EXPECT_TRUE(store.hydrate(s).empty());
  EXPECT_EQ(s.unit, 2);
  EXPECT_EQ(s.projectName, "Boiler 3");
  // The write throws on a read-only database, and does not report the failure through a return
  // value.
  EXPECT_THROW(store.write(snapshotOf(s), false), pf::store::StoreError);
}

TEST(Snapshot, ASnapshotThatCannotBeReadAtStartIsNeverOverwritten) {
  auto dir = freshDir();
  storeText(dir, "pf10", "{broken");
  {
    // the backup write fails (as on a full disk) while the start reads the store
    pf::store::Database db(pf::store::databasePath(dir));
    // The trigger is stored in the file, so it also acts on the App's own connection. It matches
    // only the backup keys, which leaves pf10 itself writable.
    db.exec("CREATE TRIGGER refuse_backup BEFORE INSERT ON kv WHEN NEW.key LIKE 'pf10_unreadable%' "
            "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
  }
  App app(pf::test::optionsAt(dir));
  auto notices = app.takeStartNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].text.find("The saved data was left untouched"), std::string::npos) << notices[0].text;
  // With the trigger gone the database would accept a write, so the refused save comes from the
  // App remembering the failed start.
  app.database()->exec("DROP TRIGGER refuse_backup");
  EXPECT_FALSE(app.save()) << "the defaults are never written over the unread snapshot";
  EXPECT_EQ(storedText(dir, "pf10"), "{broken");
}
