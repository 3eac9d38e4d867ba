/*
 * Sends the state commands by name through a CommandTable with JSON arguments, then checks the
 * JSON reply, the reply kind and the App state behind it. SetUp opens an App on a fresh data
 * directory and registers the commands against it; call dispatches one command, parses its reply
 * and leaves its kind in last. Some tests plant state straight into the App and save it first, so
 * that the commands start from stored data. Others open a second App on the same directory, or
 * make the database refuse writes, to tell what is in memory from what is on disk.
 */
#include "app/app.hpp"
#include "app/command_table.hpp"
#include "app/engine_commands.hpp"
#include "app_fixture.hpp"

#include <gtest/gtest.h>

#include <optional>

using pf::Json;
using namespace pf::app;

namespace {

struct StateCommands : ::testing::Test {
  std::optional<App> app; // declared before the table, which keeps references to it
  CommandTable table;
  void SetUp() override {
    app.emplace(pf::test::optionsAt(pf::test::freshDataDir("commands")));
    registerStateCommands(table, *app);
  }
  // Overwrites last, so a test must check the kind before its next call. Leaving out args sends an
  // empty object, which is how a missing argument is tested.
  Json call(const std::string& name, const Json& args = Json::object()) {
    auto r = table.dispatchJson(name, args);
    last = r.kind;
    return Json::parse(r.json);
  }
  ReplyKind last = ReplyKind::ok;
};

} // namespace

TEST_F(StateCommands, RefuseBadSettingsWithASentenceAndChangeNothing) {
  const std::pair<Json, const char*> cases[] = {
      {Json{{"theme", "neon"}}, "The theme must be dark, light or empty (follow the system)."},
      {Json{{"big", 2}}, "Large text is either 0 (off) or 1 (on)."},
      {Json{{"cutStartCorner", "middle"}},
       "Cut start must be one of bottom-left, bottom-right, top-left, top-right"},
      {Json{{"material", "copper"}}, "Invalid material type"},
  };
  for (const auto& [args, message] : cases) {
    auto r = call("settings.set", args);
    EXPECT_EQ(last, ReplyKind::userError) << args;
    EXPECT_EQ(r["error"], message);
  }
  // A refused call must leave no trace, so the state after the four refusals is compared whole
  // with a default AppState.
  EXPECT_EQ(snapshotOf(app->state()), snapshotOf(AppState{}));
  // A missing argument is a badRequest that names the argument, whereas a value the user could
  // have picked wrongly is a userError.
  auto missing = call("settings.gauge");
  EXPECT_EQ(last, ReplyKind::badRequest);
  EXPECT_NE(missing["error"].get<std::string>().find("value"), std::string::npos);
}

TEST_F(StateCommands, SettingsAreSavedAndReadBackThroughTheChannel) {
  auto r = call("settings.set", Json{{"big", 1}, {"theme", "dark"}, {"cutStartCorner", "top-right"}});
  ASSERT_EQ(r["ok"], true) << r;
  // This call omits big and theme, yet both are still set below: settings.set leaves absent
  // members alone. The 130-character name is cut to 120 instead of being refused.
  call("settings.set", Json{{"projectName", std::string(130, 'p')}, {"material", "304"}});
  // The command takes the mode in lower case here and in upper case in the refused-save test.
  call("app.setMode", Json{{"mode", "auto"}});
  auto s = call("app.state")["state"];
  EXPECT_EQ(s["big"], 1);
  EXPECT_EQ(s["theme"], "dark");
  EXPECT_EQ(s["cutStartCorner"], "top-right");
  EXPECT_EQ(s["projectName"].get<std::string>().size(), 120u);
  EXPECT_EQ(s["material"], "304");
  EXPECT_EQ(s["workModeShort"], "CNC");
  EXPECT_EQ(s["modePrompt"], false);
}

TEST_F(StateCommands, DeleteUndoAndNoteEditRoundTrip) {
  app->state().log = {Json{{"id", "r1700000000001"}, {"k", "t1"}, {"note", ""}}};
  ASSERT_TRUE(app->save());
  // The note is edited before the delete, so undo must bring back the edited record and not the
  // one first saved.
  auto note = call("records.setNote", Json{{"id", "r1700000000001"}, {"note", "line 7"}});
  EXPECT_EQ(note["ok"], true);
  auto del = call("records.delete", Json{{"id", "r1700000000001"}});
  ASSERT_EQ(del["ok"], true) << del;
  EXPECT_EQ(del["notices"][0]["text"], "Project log deleted");
  EXPECT_EQ(del["notices"][0]["action"], "Undo");
  // The token that undo needs comes from the delete reply, under data.
  auto undo = call("records.undo", Json{{"token", del["data"]["undo"]}});
  EXPECT_EQ(undo["notices"][0]["text"], "Restored");
  EXPECT_EQ(call("app.state")["state"]["log"][0]["note"], "line 7");
  call("records.setNote", Json{{"id", "r9"}, {"note", "x"}});
  EXPECT_EQ(last, ReplyKind::userError);
}

TEST_F(StateCommands, NoteAndNameEditsWaitForTheDebouncedSave) {
  const auto dir = pf::test::freshDataDir("typing");
  // Destroys the App made by SetUp and builds another in the same storage, so the table needs no
  // second registration. The directory is kept in dir because later Apps must open the same files.
  app.emplace(pf::test::optionsAt(dir)); // the table's commands refer to the one App slot
  app->state().log = {Json{{"id", "r1700000000001"}, {"k", "t1"}, {"note", ""}}};
  app->state().tpl = {Json{{"id", "t1700000000002"}, {"k", "t1"}, {"name", "Boiler"}}};
  ASSERT_TRUE(app->save());
  for (const char* typed : {"l", "li", "line 7"})
    EXPECT_EQ(call("records.setNote", Json{{"id", "r1700000000001"}, {"note", typed}})["ok"], true);
  EXPECT_EQ(call("templates.setName", Json{{"id", "t1700000000002"}, {"name", "Boiler 3"}})["ok"], true);
  EXPECT_EQ(app->state().log[0]["note"], "line 7") << "the engine keeps the text at once";
  {
    // A separate App sees just what reached the disk, here still the empty note and the old name.
    // The block closes it before the save below.
    App other(pf::test::optionsAt(dir));
    EXPECT_EQ(other.state().log[0]["note"], "") << "nothing is written per keystroke";
    EXPECT_EQ(other.state().tpl[0]["name"], "Boiler");
  }
  // One debounced save writes both pending edits, the record note and the template name.
  call("app.save", Json{{"debounced", true}});
  App after(pf::test::optionsAt(dir));
  EXPECT_EQ(after.state().log[0]["note"], "line 7");
  EXPECT_EQ(after.state().tpl[0]["name"], "Boiler 3");
}

TEST_F(StateCommands, RecordsAndTemplatesThroughTheChannel) {
  // A new App works in inches (unit 0), so this is 300 in; the switch to mm below turns it into
  // 300 x 25.4 = 7620.
  app->state().vals = {{"t2_Cm", "300"}};
  auto added = call("records.add", Json{{"key", "t2"}});
  ASSERT_EQ(added["ok"], true) << added;
  EXPECT_EQ(added["data"]["button"], "Saved");
  auto list = call("records.list");
  ASSERT_EQ(list["count"], 1);
  EXPECT_EQ(list["rows"][0]["heading"], "Universal Angle Lateral Tee");
  EXPECT_EQ(list["rows"][0]["canOpen"], true);
  auto opened = call("records.open", Json{{"id", list["rows"][0]["id"]}});
  EXPECT_EQ(opened["data"]["view"], "calc");
  EXPECT_EQ(opened["data"]["cur"], "t2");

  auto saved = call("templates.save", Json{{"key", "t2"}, {"name", "Lateral 300"}});
  EXPECT_EQ(saved["notices"][0]["text"], "Template saved: Lateral 300");
  auto tpl = call("templates.list");
  ASSERT_EQ(tpl["count"], 1);
  // Opening may add other notices first, so the test reads the last one.
  auto open = call("templates.open", Json{{"id", tpl["rows"][0]["id"]}});
  EXPECT_EQ(open["notices"].back()["text"], "Template loaded: Lateral 300");

  auto unit = call("settings.unit", Json{{"unit", 1}});
  EXPECT_EQ(unit["notices"][0]["text"], "Switched unit to mm — all lengths converted automatically.");
  EXPECT_EQ(unit["data"]["vals"]["t2_Cm"], "7620");

  // Without enabled the command reports the setting; with it, it changes the setting and reports
  // the new value.
  EXPECT_EQ(call("settings.sync")["enabled"], false);
  EXPECT_EQ(call("settings.sync", Json{{"enabled", true}})["enabled"], true);
  EXPECT_EQ(call("settings.sync")["enabled"], true);
  call("records.add", Json{{"key", "nope"}});
  EXPECT_EQ(last, ReplyKind::userError);
}

TEST_F(StateCommands, RefusedSavesPutTheUnitModeAndSettingsBack) {
  app->state().vals = {{"t2_Cm", "450"}};
  ASSERT_TRUE(app->save());
  // SQLite now refuses writes on this connection, so the saves behind the three commands below
  // fail while reads still work.
  app->database()->exec("PRAGMA query_only = 1");
  auto unit = call("settings.unit", Json{{"unit", 1}});
  EXPECT_EQ(unit["ok"], false);
  EXPECT_EQ(unit["notices"][0]["text"], "Units not changed: local storage is full");
  // Both the unit and the converted values must go back: a value left converted would read 450 x
  // 25.4 = 11430 under an inch unit.
  EXPECT_EQ(app->state().unit, 0);
  EXPECT_EQ(app->state().vals["t2_Cm"], "450");
  auto mode = call("app.setMode", Json{{"mode", "AUTO"}});
  EXPECT_EQ(mode["notices"][0]["text"], "Fabrication mode not changed: local storage is full");
  EXPECT_EQ(app->state().manufacturingMode, pf::FabMode::Manual);
  // The flag that a mode was chosen is undone along with the mode itself.
  EXPECT_FALSE(app->state().modeChosen);
  auto theme = call("settings.set", Json{{"theme", "dark"}});
  EXPECT_EQ(theme["notices"][0]["text"], "Setting not changed: local storage is full");
  EXPECT_EQ(app->state().theme, "");
}
