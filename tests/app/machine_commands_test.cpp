// The page's machine commands through the dispatcher: the configuration as the inputs show it, validated
// before it is stored, and the open component's program and trial run with it.
#include "app/app.hpp"
#include "app/command_table.hpp"
#include "app/engine_commands.hpp"
#include "app_fixture.hpp"

#include <gtest/gtest.h>

namespace pf::app {
namespace {

class MachineCommands : public ::testing::Test {
protected:
  // The order matters: the App needs the directory, and registering the commands needs the App.
  void SetUp() override {
    dir_ = test::freshDataDir("machine-cmd");
    app_.emplace(test::optionsAt(dir_));
    registerEngineCommands(table_, *app_);
  }
  Reply run(const std::string& name, const Json& args) { return table_.dispatchJson(name, args); }
  // Checks only that the command was dispatched without an error. A command can still answer with
  // "ok": false in its own JSON, as a refused machine.configure does, so tests of such commands
  // must look at that field too.
  Json ok(const std::string& name, const Json& args) {
    const Reply r = run(name, args);
    EXPECT_TRUE(r.ok) << name << ": " << r.json;
    return Json::parse(r.json);
  }

  std::filesystem::path dir_;
  // Optional because the App can only be built once SetUp() has made its directory. The table is
  // declared after it and so is destroyed first, while the App its commands were registered with
  // still exists.
  std::optional<App> app_;
  CommandTable table_;
};

TEST_F(MachineCommands, ConfigurationIsValidatedBeforeItIsStoredOrSaid) {
  // No machine has been stored yet, so these inputs are the defaults the page starts from.
  Json inputs = ok("machine.info", Json::object())["inputs"]["config"];
  EXPECT_EQ(inputs["postprocessor"], "plasma-generic");
  // The numbers are strings, as typed into the page's inputs. The stored machine is later compared
  // with the number 1500, so the command converts them.
  Json typed = {{"postprocessor", "plasma-fangling-f2100"},
                {"arcCenterMode", "absolute"},
                {"material", "304"},
                {"thickness", "1"},
                {"kerf", "0"},
                {"speed", "1500"},
                {"fileExtension", "nc"},
                {"openPathPolicy", "reject"},
                {"startCorner", "top-right"}};
  const Json refused = ok("machine.configure", {{"inputs", typed}});
  EXPECT_EQ(refused["ok"], false);
  EXPECT_EQ(refused["notices"][0]["text"], "I/J for Fangling F2100B must be relative to the arc center");
  // A refusal must leave both places untouched: no machine is created and the "top-right" sent
  // along with it is not remembered.
  EXPECT_FALSE(app_->state().machine);
  EXPECT_EQ(app_->state().cutStartCorner, "");

  // Only this field changes before the second attempt, so its success shows that the arc center
  // mode was the sole ground for the refusal.
  typed["arcCenterMode"] = "relative";
  const Json stored = ok("machine.configure", {{"inputs", typed}});
  EXPECT_EQ(stored["ok"], true) << stored;
  EXPECT_NE(stored["notices"][0]["text"].get<std::string>().find("TXT cut start remembered: Top right"),
            std::string::npos);
  ASSERT_TRUE(app_->state().machine);
  EXPECT_EQ(app_->state().machine->postprocessor, "plasma-fangling-f2100");
  EXPECT_EQ(app_->state().machine->speed, 1500);
  EXPECT_EQ(app_->state().cutStartCorner, "top-right");
  // It persists: a new App on the same folder reads it back.
  App reopened(test::optionsAt(dir_));
  ASSERT_TRUE(reopened.state().machine);
  // Comparing the whole JSON covers each field the machine writes out, not just the two checked
  // above.
  EXPECT_EQ(reopened.state().machine->toJson(), app_->state().machine->toJson());
  EXPECT_EQ(reopened.state().cutStartCorner, "top-right");
}

TEST_F(MachineCommands, TemplatesKeepTheTypedInputs) {
  const Json inputs = {{"postprocessor", "laser-generic"},
                       {"material", "aluminum"},
                       {"thickness", "0.8"},
                       {"kerf", "0"},
                       {"speed", "4000"},
                       {"fileExtension", "gcode"},
                       {"openPathPolicy", "reject"},
                       {"power", "500"},
                       {"powerMaximum", "1000"}};
  EXPECT_EQ(
      ok("machine.templates", {{"action", "save"}, {"name", " "}, {"inputs", inputs}})["notices"][0]["text"],
      "Enter a template name");
  const Json saved =
      ok("machine.templates", {{"action", "save"}, {"name", "Fibre 4000"}, {"inputs", inputs}});
  ASSERT_EQ(saved["info"]["templates"].size(), 1u);
  // The id is generated by the save, so it is taken from the template list in the reply.
  const std::string id = saved["info"]["templates"][0]["id"];
  EXPECT_FALSE(app_->state().machine) << "saving a template leaves the current machine alone";
  const Json loaded = ok("machine.templates", {{"action", "load"}, {"id", id}});
  EXPECT_EQ(loaded["notices"][0]["text"], "Loaded: Fibre 4000");
  // The typed "4000" comes back as a number, and the info in the same reply already describes the
  // loaded machine.
  EXPECT_EQ(loaded["info"]["inputs"]["config"]["speed"], 4000);
  EXPECT_EQ(loaded["info"]["inputs"]["config"]["power"], 500);
  EXPECT_EQ(ok("machine.templates", {{"action", "load"}, {"id", ""}})["notices"][0]["text"],
            "Select a machine template first");
  ok("machine.templates", {{"action", "delete"}, {"id", id}});
  EXPECT_TRUE(app_->state().machineTemplates.empty());
}

TEST_F(MachineCommands, TheOpenComponentsProgramAndTrialRunUseTheCurrentMachine) {
  // A new project is in manual mode, where no program can be made, so app.setMode has to come
  // before the calls below.
  const Reply manual = run("machine.program", {{"key", "t1"}});
  EXPECT_FALSE(manual.ok);
  EXPECT_NE(manual.json.find("switch to CNC first"), std::string::npos);
  ok("app.setMode", {{"mode", "AUTO"}});
  ok("settings.machine", {{"machine", {{"postprocessor", "plasma-cam-std"}, {"speed", 6000}}}});
  const Json program = ok("machine.program", {{"key", "t1"}});
  EXPECT_EQ(program["extension"], "txt");
  EXPECT_EQ(program["mime"], "text/plain");
  EXPECT_EQ(program["paths"], 1);
  // Eight characters cover the opening exactly: "(1)" is three, "%" is one, and the two CR LF line
  // ends are two each.
  EXPECT_EQ(program["data"].get<std::string>().substr(0, 8), "(1)\r\n%\r\n");

  const Json trial = ok("machine.trial", {{"key", "t1"}, {"pierce", 0}});
  EXPECT_EQ(trial["title"], "Cut dry run report");
  EXPECT_EQ(trial["feed"], 6000);
  // A feed of 6000 per minute is 100 per second, so a cut length of 250 takes 2.5 seconds. The
  // pierce time is passed as 0 to keep it out of this sum.
  EXPECT_NEAR(trial["cutTime"].get<double>(), trial["cutLength"].get<double>() / 100, 1e-9);
  EXPECT_EQ(trial["corner"]["key"], "top-left"); // the relative dialect's own corner
  EXPECT_EQ(trial["lines"].size(), 5u);
  EXPECT_EQ(trial["order"].size(), 1u);
  // A zero rapid speed fails the command itself, so run() is used here; ok() would report the
  // refusal as a test failure.
  const Reply badRapid = run("machine.trial", {{"key", "t1"}, {"rapid", 0}});
  EXPECT_FALSE(badRapid.ok);
  EXPECT_NE(badRapid.json.find("Rapid speed must be greater than zero"), std::string::npos);
}

} // namespace
} // namespace pf::app
