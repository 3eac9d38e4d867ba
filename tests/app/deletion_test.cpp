#include "app/app.hpp"
#include "app_fixture.hpp"

#include <gtest/gtest.h>

using pf::Json;
using namespace pf::app;

namespace {

// The seeded ids carry this time plus a small offset: r1700000000003 is T0 + 3, and the template's
// id t1700000000001 matches its "at" of T0 + 1.
constexpr std::int64_t T0 = 1700000000000;

struct DeletionTest : ::testing::Test {
  // Declared before app because members are initialised in declaration order and app's initialiser
  // reads dir.
  std::filesystem::path dir = pf::test::freshDataDir("deletion");
  App app{pf::test::optionsAt(dir)};

  // Records go in newest first, the order the tests expect back. The function must return void
  // because ASSERT_TRUE leaves it with a plain return.
  void seed() {
    app.state().log = {Json{{"id", "r1700000000003"}, {"k", "t1"}},
                       Json{{"id", "r1700000000002"}, {"k", "t1"}},
                       Json{{"id", "r1700000000001"}, {"k", "t1"}}};
    app.state().tpl = {Json{{"id", "t1700000000001"}, {"name", "Boiler"}, {"k", "t1"}, {"at", T0 + 1}}};
    ASSERT_TRUE(app.save());
    // r…002 was synced at revision 3
    auto synced = *app.objects()->getObject("records", "r1700000000002");
    // The revision is set on the stored row only, after the save, and not on the list in memory. A
    // test that later reads 3 therefore shows that the stored copy survived or was put back, not
    // rebuilt from the list.
    synced["__syncRev"] = 3;
    app.objects()->putObject("records", synced);
  }
  // With query_only set, SQLite refuses writes on this connection but still answers reads, so a
  // test can inspect rows while saves fail. It stays in force until makeWritable().
  void makeReadOnly() { app.database()->exec("PRAGMA query_only = 1"); }
  void makeWritable() { app.database()->exec("PRAGMA query_only = 0"); }
};

// Keeps the list's order, so comparing the result checks each item's position as well as its
// presence.
std::vector<std::string> ids(const std::vector<Json>& list) {
  std::vector<std::string> out;
  for (const auto& r : list)
    out.push_back(r["id"]);
  return out;
}

} // namespace

TEST_F(DeletionTest, DeleteShowsUndoAndUndoPutsTheItemBackWhereItWas) {
  seed();
  // The middle record is deleted on purpose: an undo that merely added the item at either end of
  // the list would fail the order check below.
  auto del = app.deleteItem("record", "r1700000000002");
  ASSERT_TRUE(del.ok);
  ASSERT_EQ(del.notices.size(), 1u);
  EXPECT_EQ(del.notices[0].text, "Project log deleted");
  EXPECT_EQ(del.notices[0].action, "Undo");
  EXPECT_EQ(del.notices[0].ms, 7000);
  EXPECT_EQ(ids(app.state().log), (std::vector<std::string>{"r1700000000003", "r1700000000001"}));
  ASSERT_EQ(app.objects()->getOutbox().size(), 1u);
  EXPECT_EQ(app.objects()->getOutbox()[0]["deleted"], true);

  // The delete's reply carries the token that undoDelete() needs to find this deletion.
  auto undo = app.undoDelete(del.data["undo"].get<std::int64_t>());
  ASSERT_TRUE(undo.ok);
  EXPECT_EQ(undo.notices[0].text, "Restored");
  EXPECT_EQ(ids(app.state().log),
            (std::vector<std::string>{"r1700000000003", "r1700000000002", "r1700000000001"}));
  EXPECT_TRUE(app.objects()->getOutbox().empty()) << "the deletion entry is dropped";
  EXPECT_EQ((*app.objects()->getObject("records", "r1700000000002"))["__syncRev"], 3)
      << "back with its revision";
  // A second App reads the data directory afresh, so equal lists mean the undo was saved and not
  // only applied in memory.
  App reopened(pf::test::optionsAt(dir));
  EXPECT_EQ(ids(reopened.state().log), ids(app.state().log));

  auto tdel = app.deleteItem("template", "t1700000000001");
  EXPECT_EQ(tdel.notices[0].text, "Template deleted");
  EXPECT_TRUE(app.state().tpl.empty());
}

TEST_F(DeletionTest, AFailedSaveDuringTheDeleteKeepsTheItemAndItsRevision) {
  seed();
  makeReadOnly();
  auto del = app.deleteItem("record", "r1700000000002");
  EXPECT_FALSE(del.ok);
  ASSERT_EQ(del.notices.size(), 1u);
  // The text tells which step failed. A refused row deletion gives this notice, while a refused
  // snapshot gives the local storage notice expected in the next test.
  EXPECT_EQ(del.notices[0].text, "Delete failed. Please try again") << "the object database refused first";
  makeWritable();
  EXPECT_EQ(app.state().log.size(), 3u);
  EXPECT_EQ((*app.objects()->getObject("records", "r1700000000002"))["__syncRev"], 3);
  EXPECT_TRUE(app.objects()->getOutbox().empty());
}

TEST_F(DeletionTest, ASnapshotThatCannotBeWrittenRestoresTheListAndTheStoredCopy) {
  seed();
  // The snapshot store fills up while the object database row can still be deleted: the snapshot is
  // made too large for the pages the file may still use.
  app.state().vals["t1_note"] = std::string(300000, 'x');
  auto pages = app.database()->prepare("PRAGMA page_count");
  pages.step();
  // The limit is the present size plus two pages, so a file of 20 pages may grow to 22. The 300000
  // characters need at least five pages even at SQLite's largest page size of 65536 bytes, so the
  // snapshot cannot fit.
  app.database()->exec("PRAGMA max_page_count = " + std::to_string(pages.integer(0) + 2));
  auto del = app.deleteItem("record", "r1700000000002");
  EXPECT_FALSE(del.ok);
  ASSERT_EQ(del.notices.size(), 1u);
  // This notice belongs to the snapshot step, which comes after the row deletion. The checks below
  // therefore cover a rollback of the list, the row with its revision, and the outbox entry.
  EXPECT_EQ(del.notices[0].text, "Could not write to local storage. Please try again");
  EXPECT_EQ(ids(app.state().log),
            (std::vector<std::string>{"r1700000000003", "r1700000000002", "r1700000000001"}));
  auto back = app.objects()->getObject("records", "r1700000000002");
  ASSERT_TRUE(back);
  EXPECT_EQ((*back)["__syncRev"], 3);
  EXPECT_TRUE(app.objects()->getOutbox().empty()) << "no deletion is left queued for a record that stays";
}

TEST_F(DeletionTest, AFailedUndoLeavesTheListAsBeforeTheUndo) {
  seed();
  auto del = app.deleteItem("record", "r1700000000003");
  ASSERT_TRUE(del.ok);
  // The state is enlarged and the limit set only after the delete has succeeded, so the undo's
  // write is the one that fails.
  app.state().vals["t1_note"] = std::string(300000, 'x');
  auto pages = app.database()->prepare("PRAGMA page_count");
  pages.step();
  app.database()->exec("PRAGMA max_page_count = " + std::to_string(pages.integer(0) + 2));
  auto undo = app.undoDelete(del.data["undo"].get<std::int64_t>());
  EXPECT_FALSE(undo.ok);
  EXPECT_EQ(undo.notices[0].text, "Restore failed: Could not write to local storage");
  // The record is still absent, so a failed undo leaves no item in memory that the disk does not
  // have.
  EXPECT_EQ(ids(app.state().log), (std::vector<std::string>{"r1700000000002", "r1700000000001"}));
}

TEST_F(DeletionTest, TypingSavesWarnOnceWhenStorageIsFull) {
  seed();
  makeReadOnly();
  auto first = app.saveSoon();
  EXPECT_FALSE(first.ok);
  ASSERT_EQ(first.notices.size(), 1u);
  EXPECT_EQ(first.notices[0].text,
            "Unable to write to local storage (full or private mode). Records may be lost; "
            "export or take a screenshot first");
  // The second failure still reports ok as false, so the caller can tell, but it carries no
  // notice; otherwise the same warning would return with every typed change.
  auto second = app.saveSoon();
  EXPECT_FALSE(second.ok);
  EXPECT_TRUE(second.notices.empty());
}

TEST_F(DeletionTest, MachineTemplatesSaveLoadAndDeleteWithTheirNotices) {
  // A name of spaces alone counts as empty.
  auto none = app.saveMachineTemplate("   ", Json::object());
  EXPECT_EQ(none.notices[0].text, "Enter a template name");
  auto bad = app.saveMachineTemplate("Table", Json{{"speed", 0}});
  EXPECT_EQ(bad.notices[0].text, "Speed must be greater than zero");
  // The name is trimmed before it is stored, as the notice shows. No postprocessor is given, so
  // the "laser-generic" found after loading follows from the machine type.
  auto saved = app.saveMachineTemplate(" Laser 1 ", Json{{"machineType", "laser"}, {"material", "304"}});
  ASSERT_TRUE(saved.ok);
  EXPECT_EQ(saved.notices[0].text, "Saved: Laser 1");
  std::string id = saved.data["id"];
  EXPECT_EQ(id.rfind("machine-", 0), 0u);
  EXPECT_EQ(app.loadMachineTemplate("").notices[0].text, "Select a machine template first");
  auto loaded = app.loadMachineTemplate(id);
  ASSERT_TRUE(loaded.ok);
  // Reads the last notice because a load may put others before it.
  EXPECT_EQ(loaded.notices.back().text, "Loaded: Laser 1");
  EXPECT_EQ(app.state().machine->postprocessor, "laser-generic");
  EXPECT_EQ(app.state().material, "304");

  makeReadOnly();
  // Both the delete and the save below are refused while the database is read-only, and the list
  // must hold exactly one template after each: the delete puts its entry back and the save adds
  // none.
  EXPECT_EQ(app.deleteMachineTemplate(id).notices[0].text, "Delete could not be saved. Try again");
  EXPECT_EQ(app.state().machineTemplates.size(), 1u);
  EXPECT_EQ(app.saveMachineTemplate("Other", Json::object()).notices[0].text,
            "Template could not be saved to local storage. Free up space and try again");
  EXPECT_EQ(app.state().machineTemplates.size(), 1u);
  makeWritable();
  EXPECT_EQ(app.deleteMachineTemplate(id).notices[0].text,
            "Template deleted: Laser 1; current machine parameters unchanged");
  EXPECT_TRUE(app.state().machineTemplates.empty());
  // The current machine is independent of the template it was loaded from, so it outlives the
  // deletion.
  EXPECT_TRUE(app.state().machine);
}

TEST_F(DeletionTest, AGaugePresetSetsOrCreatesTheProjectMachine) {
  app.state().material = "aluminum";
  ASSERT_TRUE(app.applyGaugePreset("0.40").ok);
  ASSERT_TRUE(app.state().machine);
  // With no machine yet, the preset creates one from plasma defaults and the project's material.
  // Comparing the dumped text fixes the order of the keys as well as their values.
  EXPECT_EQ(app.state().machine->toJson().dump(),
            R"({"machineType":"plasma","material":"aluminum","thickness":0.4,"kerf":0.0,"speed":1200.0,)"
            R"("postprocessor":"plasma-generic","fileExtension":"txt","openPathPolicy":"reject"})");
  // A speed of 3000 differs from the default of 1200, so a preset that rebuilt the machine instead
  // of editing it would be noticed.
  ASSERT_TRUE(app.setCurrentMachine(Json{{"machineType", "laser"}, {"speed", 3000}}).ok);
  ASSERT_TRUE(app.applyGaugePreset("1.52").ok);
  EXPECT_EQ(app.state().machine->thickness, 1.52);
  EXPECT_EQ(app.state().machine->speed, 3000) << "only the thickness changes";
  // An empty choice succeeds and changes nothing, whereas an unknown gauge such as "7" is refused.
  EXPECT_TRUE(app.applyGaugePreset("").ok);
  EXPECT_EQ(app.state().machine->thickness, 1.52);
  EXPECT_FALSE(app.applyGaugePreset("7").ok);
}

TEST_F(DeletionTest, AGaugePresetLeavesTheChosenMaterialAlone) {
  struct Case {
    std::string material;        // the project material before the preset
    std::string machineMaterial; // the current machine's, or "" for none
  };
  // The second case is the telling one: the project has no material but its machine has aluminum,
  // and the preset must not copy that into the project.
  const std::vector<Case> cases{{"", ""}, {"", "aluminum"}, {"304", "galvanized"}, {"aluminum", ""}};
  for (const auto& c : cases) {
    // The preset leaves a machine behind, so without this reset a case meant to have none would
    // inherit the previous one.
    app.state().machine.reset();
    if (!c.machineMaterial.empty()) {
      ASSERT_TRUE(app.setCurrentMachine(Json{{"machineType", "plasma"}, {"material", c.machineMaterial}}).ok);
    }
    // Set after setCurrentMachine() so that the case starts from this value whatever that call did
    // to the project's material.
    app.state().material = c.material;
    ASSERT_TRUE(app.applyGaugePreset("0.75").ok);
    EXPECT_EQ(app.state().material, c.material) << c.material << " / " << c.machineMaterial;
    ASSERT_TRUE(app.state().machine);
    EXPECT_EQ(app.state().machine->thickness, 0.75);
    App reopened(pf::test::optionsAt(dir));
    EXPECT_EQ(reopened.state().material, c.material) << "as saved";
  }
}

TEST_F(DeletionTest, TheStartCornerIsRememberedOnTheStateAndTheMachine) {
  ASSERT_TRUE(app.setCurrentMachine(Json::object()).ok);
  // The second argument says that a manual cut order was cleared, and it adds the clause in
  // brackets to the notice. The call with false below lacks it.
  auto o = app.rememberStartCorner("top-right", true);
  ASSERT_TRUE(o.ok);
  EXPECT_EQ(o.notices[0].text,
            "TXT cut start remembered: Top right; cutting starts from this corner (the previous "
            "manual cut order was cleared); this start point will be used next time you launch.");
  EXPECT_EQ(app.state().cutStartCorner, "top-right");
  EXPECT_EQ(app.state().machine->startCorner, "top-right");
  EXPECT_EQ(
      app.rememberStartCorner("bottom-left", false).notices[0].text,
      "TXT cut start remembered: Bottom left; cutting starts from this corner; this start point will be used "
      "next time you launch.");
  // An unknown corner throws instead of returning a failed outcome, and the reopened App shows
  // that the earlier corner was kept.
  EXPECT_THROW(app.rememberStartCorner("middle", false), pf::UserError);
  App reopened(pf::test::optionsAt(dir));
  EXPECT_EQ(reopened.state().cutStartCorner, "bottom-left");
}

TEST_F(DeletionTest, ARefusedConfigurationRemembersNoCornerAndSaysSo) {
  ASSERT_TRUE(app.setCurrentMachine(Json::object()).ok);
  const Json refused = {{"postprocessor", "plasma-fangling-f2100"}, {"arcCenterMode", "absolute"}};
  // The configuration is checked before anything is stored, so a refusal leaves the corner unset
  // on both the state and the machine.
  const auto o = app.rememberStartCorner("top-right", true, refused);
  EXPECT_FALSE(o.ok);
  ASSERT_EQ(o.notices.size(), 1u);
  EXPECT_EQ(o.notices[0].text, "I/J for Fangling F2100B must be relative to the arc center");
  EXPECT_EQ(app.state().cutStartCorner, "");
  EXPECT_FALSE(app.state().machine->startCorner);
  // The rebuilt configuration, once valid, is what is stored with the corner.
  const auto ok = app.rememberStartCorner("top-right", false, Json{{"postprocessor", "plasma-cam-std"}});
  ASSERT_TRUE(ok.ok);
  EXPECT_EQ(app.state().machine->postprocessor, "plasma-cam-std");
  EXPECT_EQ(app.state().machine->startCorner, "top-right");
  EXPECT_EQ(app.state().cutStartCorner, "top-right");
}
