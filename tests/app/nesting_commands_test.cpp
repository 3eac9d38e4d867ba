// The nesting page's commands through the dispatcher: the start question, an automatic nesting off the
// request (progress, the result taken as one step, cancel leaving the layout as it was), workgroups from a
// component page to sets on the sheet, and the exports' refusals.
#include "app/app.hpp"
#include "app/command_table.hpp"
#include "app/engine_commands.hpp"
#include "app/manufacturing_store.hpp"
#include "base/base64.hpp"
#include "nesting/nesting_layout.hpp"

#include "app_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace pf::app {
namespace {

// Every test starts with component t1 open and its dimensions set, because the nesting and
// workgroup commands work on the open component without being told its key.
class NestingCommands : public ::testing::Test {
protected:
  void SetUp() override {
    app_.emplace(test::optionsAt(test::freshDataDir("nesting-cmd")));
    registerEngineCommands(table_, *app_);
    app_->state().manufacturingMode = FabMode::Auto;
    call("component.open", {{"key", "t1"}, {"enter", true}});
    // Spelling out the first element as std::pair gives the list its element type, which lets the
    // others be plain braces.
    for (const auto& [id, v] : {std::pair{"t1_Cm", "45"}, {"t1_Cb", "20"}, {"t1_L", "10"}})
      call("component.set", {{"key", "t1"}, {"id", id}, {"value", v}});
  }
  Json call(const std::string& name, const Json& args = Json::object()) {
    Reply r = table_.dispatchJson(name, args);
    EXPECT_TRUE(r.ok) << name << ": " << r.json;
    return Json::parse(r.json);
  }
  // The counterpart of call(): it expects the command to fail and returns its error text, or an
  // empty string if the reply has none.
  std::string refused(const std::string& name, const Json& args = Json::object()) {
    Reply r = table_.dispatchJson(name, args);
    EXPECT_FALSE(r.ok) << name;
    return Json::parse(r.json).value("error", "");
  }
  // Polls until the background nesting has been taken into the session.
  Json finished() {
    // The deadline keeps a stuck nesting from hanging the whole run. On a timeout the last reply
    // is returned after ADD_FAILURE(), since an ASSERT cannot be used in a function that returns a
    // value.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (;;) {
      Json r = call("nesting.progress");
      if (!r.value("running", false)) return r;
      if (std::chrono::steady_clock::now() > until) {
        ADD_FAILURE() << "the nesting never finished";
        return r;
      }
      // Gives the processor to the nesting's thread between polls without adding a fixed delay.
      std::this_thread::yield();
    }
  }
  // Polls until the page's requests have collected the last autosave.
  Json saved() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      Json v = call("nesting.view")["view"];
      // Any state other than "saving" ends the wait, including a failed save, so the caller must
      // still check for "saved".
      if (v["saveState"] != "saving") return v;
      if (std::chrono::steady_clock::now() > until) {
        ADD_FAILURE() << "the autosave never settled";
        return v;
      }
      std::this_thread::yield();
    }
  }
  std::optional<App> app_;
  CommandTable table_;
};

TEST_F(NestingCommands, ANestingRunsOffTheRequestAndIsOneUndoStep) {
  Json v = call("nesting.open")["view"];
  // The component may land on the sheet or wait in the tray, so the two are counted together.
  ASSERT_EQ(v["parts"].size() + v["tray"].size(), 1u);
  const auto steps = v["undoSteps"].get<int>();
  Json started = call("nesting.act", {{"type", "auto"}, {"args", Json::object()}});
  EXPECT_TRUE(started["running"]);
  // Edits are refused while the nesting runs, so the layout it started from cannot change before
  // its result is taken.
  EXPECT_EQ(refused("nesting.act", {{"type", "gap"}, {"args", {{"gap", 2}}}}),
            "Automatic nesting is still running; wait for it to finish or cancel it");
  Json done = finished();
  // Only the start of the notice is compared, because the utilization figure depends on the
  // nesting found.
  EXPECT_EQ(done["report"]["notice"].get<std::string>().rfind("Nested 1 pcs, utilization ", 0), 0u);
  EXPECT_EQ(done["view"]["undoSteps"], steps + 1);
  EXPECT_TRUE(done["view"]["autoRan"]);

  // A cancelled run leaves the layout exactly as it was.
  const Json before = call("nesting.view")["view"]["parts"];
  // The run is given a 900 × 900 sheet, so the width of 1500 after the cancel shows that the
  // requested stock was dropped along with the result.
  call("nesting.act", {{"type", "auto"}, {"args", {{"stock", {{"width", 900}, {"height", 900}}}}}});
  Json cancelled = call("nesting.cancel");
  EXPECT_EQ(cancelled["view"]["parts"], before);
  EXPECT_EQ(cancelled["view"]["sheet"]["width"], 1500);
  EXPECT_EQ(cancelled["view"]["undoSteps"], steps + 1);
}

TEST_F(NestingCommands, OpeningAgainAsksAndAddsTheComponentOnlyOnce) {
  call("nesting.open");
  Json ask = call("nesting.open");
  ASSERT_TRUE(ask.contains("ask"));
  EXPECT_EQ(ask["ask"]["text"].get<std::string>().rfind(
                "Previous nesting detected: 1 items · Sheet 1500 × 3000 mm.", 0),
            0u);
  // Once an earlier nesting exists, opening without an intent only asks, so the answer is sent as
  // a second call.
  Json cont = call("nesting.open", {{"intent", "continue"}})["view"];
  EXPECT_EQ(cont["parts"].size() + cont["tray"].size(), 1u) << "the same component is not added twice";
  Json fresh = call("nesting.open", {{"intent", "new"}})["view"];
  EXPECT_EQ(fresh["parts"].size() + fresh["tray"].size(), 1u);
  // The new nesting has a history of its own, with one step and none carried over from the layout
  // it replaces.
  EXPECT_EQ(fresh["undoSteps"], 1);
}

TEST_F(NestingCommands, AComponentJoinsAWorkgroupAndItsPlannedSetsGoToTheSheet) {
  EXPECT_EQ(refused("workgroups.addCurrent", {{"groupId", ""}, {"name", "  "}}), "Enter a workgroup name");
  EXPECT_EQ(refused("workgroups.addCurrent", {{"groupId", ""}, {"name", "Order"}, {"plannedSets", "0"}}),
            "Planned production sets must be 1 to 9999");
  // An empty groupId with a name creates the workgroup, and the list below then reports it as
  // selected.
  Json added = call("workgroups.addCurrent", {{"groupId", ""}, {"name", "Order"}, {"plannedSets", "3"}});
  EXPECT_EQ(added["message"].get<std::string>().rfind("Added to \"Order\": ", 0), 0u) << added;
  const Json list = call("workgroups.list");
  ASSERT_EQ(list["groups"].size(), 1u);
  EXPECT_EQ(list["selected"], list["groups"][0]["id"]);
  const std::string group = list["groups"][0]["id"];
  // Adding the same component to its group again replaces the planned count: 3 becomes 2, not 5.
  Json again = call("workgroups.addCurrent", {{"groupId", group}, {"plannedSets", "2"}});
  EXPECT_EQ(again["message"], "Updated planned sets for this part in \"Order\": 2");

  Json v = call("nesting.open")["view"];
  ASSERT_EQ(v["library"]["rows"].size(), 1u);
  const Json row = v["library"]["rows"][0];
  EXPECT_EQ(row["button"], "Add 2 sets");
  EXPECT_EQ(row["progress"], "Added 0 sets · On sheet 0 · Waiting 0 · Missing pieces 0");
  call("nesting.act", {{"type", "add-sets"}, {"args", {{"groupId", group}, {"itemId", row["id"]}}}});
  // Adding sets also runs in the background, so its result has to be polled for. With 2 sets
  // planned and 2 added, none remain, and the button changes from "Add 2 sets" to "Plan reached".
  Json done = finished();
  EXPECT_EQ(done["result"]["sets"], 2);
  const Json after = done["view"]["library"]["rows"][0];
  EXPECT_EQ(after["progress"], "Added 2 sets · On sheet 2 · Waiting 0 · Missing pieces 0");
  EXPECT_EQ(after["button"], "Plan reached");
  EXPECT_EQ(
      refused("nesting.act", {{"type", "add-sets"}, {"args", {{"groupId", group}, {"itemId", row["id"]}}}}),
      "This part has reached its planned set count; adjust the planned quantity first");
  // An unknown item gets its own refusal and not the one about the planned count, so the two
  // causes can be told apart.
  EXPECT_EQ(
      refused("nesting.act", {{"type", "add-sets"}, {"args", {{"groupId", group}, {"itemId", "gone"}}}}),
      "Work group part no longer exists; please select the work group again");
}

TEST_F(NestingCommands, ChoosingAStartCornerClearsTheManualCutOrderAndWritesTheDraft) {
  call("nesting.open");
  call("nesting.act", {{"type", "auto"}, {"args", Json::object()}});
  finished();
  // Adds the open component once more, because an order can only be reversed visibly with at least
  // two parts.
  call("nesting.act", {{"type", "add-current"}, {"args", Json::object()}});
  const Json nested = finished()["view"];
  std::vector<std::string> order = nested["partSequence"];
  ASSERT_GE(order.size(), 2u);
  std::reverse(order.begin(), order.end());
  const Json manual = call("nesting.act", {{"type", "cut-order"}, {"args", {{"order", order}}}})["view"];
  ASSERT_TRUE(manual["manualOrder"]);
  ASSERT_EQ(manual["partSequence"], Json(order));

  // The order of these cases matters. The first finds the manual order set above and says it was
  // cleared; by the second there is none left, so its notice lacks that clause.
  const struct {
    const char* corner;
    const char* notice;
  } cases[] = {
      {"top-right",
       "TXT cut start remembered: Top right; cutting starts from this corner (the previous manual "
       "cut order was cleared); this start point will be used next time you launch."},
      {"bottom-left", "TXT cut start remembered: Bottom left; cutting starts from this corner; this start "
                      "point will be used next time you launch."},
  };
  for (const auto& c : cases) {
    const Json r = call("nesting.startCorner", {{"corner", c.corner}});
    ASSERT_TRUE(r["ok"]) << r;
    EXPECT_EQ(r["notices"][0]["text"], c.notice);
    EXPECT_FALSE(r["view"]["manualOrder"]);
    EXPECT_EQ(app_->state().cutStartCorner, c.corner);
    // The draft is written outside the request, so the test waits for the save to settle before
    // reading the stored draft.
    ASSERT_EQ(saved()["saveState"], "saved");
    ManufacturingStore store(app_->objects());
    store.reload(); // the autosave wrote through a connection of its own
    const auto draft = store.readDraft(CURRENT_PROJECT_TAG);
    ASSERT_TRUE(draft);
    const auto stored = nest::NestingLayout::deserialize((*draft)["data"].get<std::string>());
    // A missing cut order and an empty one both count as having no manual order.
    EXPECT_FALSE(stored.cutOrder() && !stored.cutOrder()->empty()) << c.corner;
    ASSERT_TRUE(stored.machine() && stored.machine()->startCorner);
    EXPECT_EQ(*stored.machine()->startCorner, c.corner);
  }

  // A corner that is none of the four changes nothing.
  const Json before = call("nesting.view")["view"];
  EXPECT_EQ(refused("nesting.startCorner", {{"corner", "middle"}}),
            "Cut start must be one of bottom-left, bottom-right, top-left, top-right");
  EXPECT_EQ(app_->state().cutStartCorner, "bottom-left");
  // The refused corner must not leave an undo step behind either.
  EXPECT_EQ(call("nesting.view")["view"]["undoSteps"], before["undoSteps"]);
}

TEST_F(NestingCommands, APartAHairBeyondTheEdgeStillExportsAndOneClearlyBeyondWaitsInTheTray) {
  call("nesting.open");
  call("nesting.act", {{"type", "auto"}, {"args", Json::object()}});
  finished();
  const Json part = call("nesting.view")["view"]["parts"][0];
  // The sheet is narrowed relative to the part's right edge. With that edge at 500, the widths
  // tried are 499.9995, where the part stays on the sheet, and 499.998, where it moves to the
  // tray; the tolerance lies between the two.
  const double right = part["box"]["maxX"].get<double>();
  const struct {
    double beyond;
    std::size_t moved;
  } cases[] = {{0.0005, 0}, {0.002, 1}};
  for (const auto& c : cases) {
    const Json r =
        call("nesting.act",
             {{"type", "stock"}, {"args", {{"stock", {{"width", right - c.beyond}, {"height", 3000}}}}}});
    EXPECT_EQ(r["result"]["moved"], c.moved) << c.beyond;
    if (c.moved == 0) {
      const Json file = call("nesting.export", {{"format", "dxf"}});
      EXPECT_TRUE(file.contains("ask")) << "pieces without a material record are asked about first: " << file;
      EXPECT_TRUE(call("nesting.export", {{"format", "dxf"}, {"confirmed", true}}).contains("data"));
    } else {
      // The only part is now in the tray, and parts there are not exported.
      EXPECT_EQ(refused("nesting.export", {{"format", "program"}}), "No parts to export");
    }
    // Puts back the original sheet, and the part if it was moved, since the next case relies on
    // the right edge measured before the loop.
    call("nesting.undo");
  }
}

TEST_F(NestingCommands, OptimizeClosesANearlyClosedOutlineAndSaysTheProgramCanBeMade) {
  // A 300 × 200 rectangle drawn as four lines with a 0.5 mm gap at one corner, millimetres declared.
  std::string dxf = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  // Each row is x and y of the start, then of the end. The last line ends at (0, 0) but the first
  // starts at (0.5, 0), which makes the gap; the other corners meet exactly.
  const double lines[4][4] = {{0.5, 0, 300, 0}, {300, 0, 300, 200}, {300, 200, 0, 200}, {0, 200, 0, 0}};
  for (const auto& l : lines)
    dxf += "0\nLINE\n8\nPLATE\n10\n" + std::to_string(l[0]) + "\n20\n" + std::to_string(l[1]) + "\n11\n" +
           std::to_string(l[2]) + "\n21\n" + std::to_string(l[3]) + "\n";
  dxf += "0\nENDSEC\n0\nEOF\n";
  // The file's bytes travel inside JSON, so they are sent as base64.
  const Json opened = call("nesting.importDxf", {{"name", "open.dxf"}, {"bytes", encodeBase64(dxf)}});
  ASSERT_EQ(opened["view"]["parts"].size(), 1u);
  const Json r = call("nesting.optimize");
  EXPECT_EQ(r["status"],
            "Nesting optimization: closed open contours: 1. Machine program can be generated; please "
            "continue checking.");
  EXPECT_EQ(r["notice"], "Optimized; machine program can be generated");
  // Counted from the import's reply, so closing the contour adds exactly one step and a single
  // undo would take it back.
  EXPECT_EQ(r["view"]["undoSteps"], opened["view"]["undoSteps"].get<int>() + 1)
      << "the cleanup is one undo step";
}

} // namespace
} // namespace pf::app
