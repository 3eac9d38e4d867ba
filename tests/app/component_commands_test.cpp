// The page commands through the dispatcher, as the page sends them, on a fresh data folder.
#include "app/app.hpp"
#include "app/command_table.hpp"
#include "app/engine_commands.hpp"
#include "catalog/component_registry.hpp"
#include "drawing/shown_drawings.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <unistd.h>

namespace pf::app {
namespace {

class PageCommands : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("pf-page-cmd-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    App::Options o;
    o.dataDir = dir_;
    app_.emplace(o);
    registerEngineCommands(table_, *app_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  Json call(const std::string& name, const Json& args) {
    Reply r = table_.dispatchJson(name, args);
    EXPECT_TRUE(r.ok) << name << ": " << r.json;
    return Json::parse(r.json);
  }
  std::string refused(const std::string& name, const Json& args) {
    Reply r = table_.dispatchJson(name, args);
    EXPECT_FALSE(r.ok) << name;
    return Json::parse(r.json).value("error", "");
  }

  std::filesystem::path dir_;
  std::optional<App> app_; // declared before the table, which keeps references to it
  CommandTable table_;
};

TEST_F(PageCommands, OpenGivesStepsFieldsAndQuickFillTargets) {
  Json m = call("component.open", {{"key", "t1"}, {"enter", true}});
  ASSERT_EQ(m["steps"].size(), 1u);
  EXPECT_EQ(m["steps"][0]["name"], "Dimensions & Shop Allowances");
  std::vector<std::string> targets;
  for (const auto& t : m["quickFill"]["targets"])
    targets.push_back(t["id"]);
  EXPECT_EQ(targets, (std::vector<std::string>{"t1_Cm", "t1_Cb"}));
  EXPECT_EQ(m["rot"]["el"], 0.28); // tees open at the low elevation
  EXPECT_TRUE(m["result"]["valid"].get<bool>());
  EXPECT_TRUE(m["result"]["figs"]["main"]["svg"].get<std::string>().rfind("<svg", 0) == 0);

  // A fitting whose family is not built opens to a statement, not to a broken page.
  for (const ComponentType* t : componentTypes())
    if (!t->run) {
      Json planned = call("component.open", {{"key", t->page.key}});
      EXPECT_TRUE(planned.contains("unavailable")) << t->page.key;
      break;
    }
  Json e1 = call("component.open", {{"key", "e1"}});
  EXPECT_FALSE(e1.contains("unavailable"));
  EXPECT_TRUE(e1["result"]["valid"].get<bool>());
  EXPECT_EQ(refused("component.open", {{"key", "zz"}}), "There is no component \"zz\" in the catalog.");
}

TEST_F(PageCommands, ReducersAndConesOpenLikeATee) {
  struct Case {
    std::string key, mode;
    std::vector<std::string> targets;
    std::string badId, badTitle;
  };
  const std::vector<Case> cases{
      {"r1", "obl", {"r1_Cb", "r1_Cs"}, "r1_parts", "Invalid circumferential division"},
      {"r2", "", {"r2_Cb", "r2_Cs"}, "r2_parts", "Invalid circumferential division"},
      {"r3", "", {"r3_Cb", "r3_Cs"}, "r3_c", "Invalid first segment slant length"},
      {"r5", "", {"r5_Cb", "r5_Cs"}, "r5_cs", "Invalid band slant lengths"},
      {"r7", "", {"r7_C"}, "r7_cap", "Pole cap diameter cannot be negative"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    if (!c.mode.empty()) call("component.refresh", {{"key", c.key}, {"set", {{c.key + "_mode", c.mode}}}});
    Json m = call("component.open", {{"key", c.key}, {"enter", true}});
    EXPECT_FALSE(m.contains("unavailable"));
    EXPECT_EQ(m["steps"].size(), 2u);
    std::vector<std::string> targets;
    for (const auto& t : m["quickFill"]["targets"])
      targets.push_back(t["id"]);
    EXPECT_EQ(targets, c.targets);
    EXPECT_EQ(m["rot"]["el"], 0.28);
    ASSERT_TRUE(m["result"]["valid"].get<bool>());
    EXPECT_TRUE(m["result"]["figs"]["main"]["svg"].get<std::string>().rfind("<svg", 0) == 0);
    Json bad = call("component.refresh", {{"key", c.key}, {"set", {{c.badId, "-1"}}}});
    EXPECT_FALSE(bad["valid"].get<bool>());
    EXPECT_EQ(bad["err"]["title"], c.badTitle);
    EXPECT_TRUE(bad["figs"].empty());
  }
}

TEST_F(PageCommands, TypedValuesTravelWithTheRefreshAndReportTheirProblem) {
  Json r = call("component.refresh", {{"key", "t1"}, {"set", {{"t1_Cm", " "}}}});
  EXPECT_FALSE(r["valid"].get<bool>());
  EXPECT_EQ(r["err"]["title"], "Parameters are incomplete");
  EXPECT_EQ(r["problems"]["t1_Cm"], "Header Circumference requires a valid number (e.g. 12.5 or 12 3/8)");
  EXPECT_TRUE(r["figs"].empty());
  r = call("component.refresh", {{"key", "t1"}, {"set", {{"t1_Cm", "450 1/2"}}}});
  EXPECT_TRUE(r["valid"].get<bool>());
  EXPECT_TRUE(r["problems"]["t1_Cm"].is_null());
  EXPECT_EQ(refused("component.refresh", {{"key", "t1"}, {"set", {{"t1_Cm", 12}}}}),
            "The typed value of t1_Cm must be text.");
}

TEST_F(PageCommands, ATypedConfigurationIsRefusedAsComponentModeRefusesIt) {
  const std::string sentence = "\"zzz\" is not a configuration of " +
                               call("component.open", {{"key", "t1"}})["name"].get<std::string>() + ".";
  EXPECT_EQ(refused("component.mode", {{"key", "t1"}, {"mode", "zzz"}}), sentence);
  EXPECT_EQ(refused("component.set", {{"key", "t1"}, {"id", "t1_mode"}, {"value", "zzz"}}), sentence);
  EXPECT_EQ(refused("component.refresh", {{"key", "t1"}, {"set", {{"t1_L", "7"}, {"t1_mode", "zzz"}}}}),
            sentence);
  EXPECT_EQ(app_->state().vals.count("t1_mode"), 0u);
  EXPECT_EQ(app_->state().vals.count("t1_L"), 0u) << "a refused refresh stores none of its values";
  call("component.set", {{"key", "t1"}, {"id", "t1_mode"}, {"value", "ecc"}});
  EXPECT_EQ(app_->state().vals.at("t1_mode"), "ecc");
}

TEST_F(PageCommands, TheDrawingsThePageShowsKeepTheirHotSpotsThroughAnyNumberOfRedraws) {
  const std::string shown = call("component.open", {{"key", "t1"}})["result"]["figs"]["main"]["id"];
  call("figure.shown", {{"ids", {shown}}});
  std::string last;
  for (int i = 0; i < 300; ++i)
    last = call("component.figure", {{"key", "t1"}, {"which", "main"}})["id"];
  EXPECT_TRUE(app_->shownDrawings().get(shown)) << "a drawing still on the page is never evicted";
  EXPECT_TRUE(app_->shownDrawings().get(last));
  EXPECT_LE(app_->shownDrawings().size(), drawing::ShownDrawings::LIMIT);
  EXPECT_EQ(refused("figure.shown", {{"ids", {1, 2}}}), "figure.shown takes the drawing ids as texts.");
}

TEST_F(PageCommands, ViewAnglesStayWithinTheElevationLimits) {
  struct Case {
    double el, expected;
  } cases[] = {{5, 0.52}, {-1, 0.10}, {0.3, 0.3}};
  for (const auto& c : cases)
    EXPECT_EQ(call("component.view", {{"key", "t1"}, {"el", c.el}})["rot"]["el"], c.expected);
  Json reset = call("component.view", {{"key", "s1"}, {"resetAngles", true}});
  EXPECT_EQ(reset["rot"]["el"], 0.40);
  EXPECT_EQ(reset["rot"]["yaw"], -0.62);
  EXPECT_EQ(call("component.view", {{"key", "t1"}, {"tau", 3}})["tau"], 1.0);
}

TEST_F(PageCommands, CheckMarksBelongToTheInputsTheyWereMadeFor) {
  EXPECT_TRUE(call("component.check", {{"key", "t1"}, {"row", "k0"}})["done"].get<bool>());
  EXPECT_TRUE(call("component.refresh", {{"key", "t1"}})["key"][0]["done"].get<bool>());
  call("component.refresh", {{"key", "t1"}, {"set", {{"t1_L", "51"}}}});
  EXPECT_FALSE(call("component.refresh", {{"key", "t1"}})["key"][0]["done"].get<bool>());
  call("component.refresh", {{"key", "t1"}, {"set", {{"t1_L", "50"}}}});
  EXPECT_TRUE(call("component.refresh", {{"key", "t1"}})["key"][0]["done"].get<bool>());
  EXPECT_EQ(refused("component.check", {{"key", "t1"}, {"row", "x1"}}), "\"x1\" is not a result row.");
}

TEST_F(PageCommands, QuickFillWritesTheJacketCircumference) {
  Json q = call("quickfill.apply", {{"key", "t1"}, {"id", "t1_Cm"}, {"nps", 9}, {"ins", 4}});
  EXPECT_EQ(q["value"], "26.70");
  EXPECT_EQ(q["notice"], "Applied 26.70 in (OD 8.500\") to t1_Cm");
  EXPECT_EQ(call("component.open", {{"key", "t1"}})["steps"][0]["fields"][0]["raw"], "26.70");
  EXPECT_EQ(refused("quickfill.apply", {{"key", "t1"}, {"id", "t1_L"}, {"nps", 9}, {"ins", 4}}),
            "\"t1_L\" is not a circumference field of this component.");
  EXPECT_EQ(refused("quickfill.apply", {{"key", "t1"}, {"id", "t1_Cm"}, {"nps", 22}, {"ins", 4}}),
            "Choose a nominal pipe size from the list.");
}

TEST_F(PageCommands, ProjectPanelRulesForMaterialAndGauge) {
  Json p = call("project.set", {{"projectName", "Unit 3 steam header"}});
  EXPECT_EQ(p["summary"], "Unit 3 steam header");
  p = call("project.set", {{"gauge", "0.60"}});
  EXPECT_EQ(p["project"]["gauge"], "0.60");
  p = call("project.set", {{"material", "304"}});
  EXPECT_EQ(p["summary"], "Unit 3 steam header · 304 Stainless Steel");
  EXPECT_EQ(p["project"]["summary"], "Unit 3 steam header · 304 Stainless Steel · 0.6mm");
  p = call("project.set", {{"material", ""}}); // "Unspecified" removes the machine
  EXPECT_EQ(p["project"]["gauge"], "");
  EXPECT_EQ(refused("project.set", {{"material", "wood"}}), "\"wood\" is not one of the materials.");
}

TEST_F(PageCommands, DxfImportTakesBytesNeverAPath) {
  // "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nCUT\n10\n0\n20\n0\n11\n10\n21\n0\n0\nENDSEC\n0\nEOF\n"
  const std::string dxf =
      "MApTRUNUSU9OCjIKRU5USVRJRVMKMApMSU5FCjgKQ1VUCjEwCjAKMjAKMAoxMQoxMAoyMQowCjAKRU5EU0VDCjAKRU9GCg==";
  EXPECT_EQ(refused("nesting.importDxf", {{"name", "/etc/passwd"}, {"bytes", dxf}}),
            "Select a DXF file (.dxf extension)");
  // Without declared units the layers go to the review, read from the bytes that arrived.
  Json r = call("nesting.importDxf", {{"name", "a.dxf"}, {"bytes", dxf}});
  EXPECT_EQ(r["review"]["layers"][0]["text"], "CUT · 1 entities");
  EXPECT_EQ(r["view"]["tag"], "external-import");
  EXPECT_EQ(refused("nesting.importDxf", {{"name", "a.dxf"}, {"bytes", "not base64!"}}),
            "The file's data did not arrive whole; choose the file again.");
}

// The triangle keeps the three values entered last: a fourth deletes the oldest from storage and the reply
// names it so the page empties its box; Clear deletes all six; a record reopened with three shows its result.
TEST_F(PageCommands, TriangleKeepsTheThreeLatestValues) {
  call("component.open", {{"key", "v7"}, {"enter", true}});
  call("component.refresh", {{"key", "v7"}, {"set", {{"v7_A", "3"}}}});
  call("component.set", {{"key", "v7"}, {"id", "v7_B"}, {"value", "4"}});
  Json r = call("component.refresh", {{"key", "v7"}, {"set", {{"v7_C", "5"}}}});
  EXPECT_EQ(r["cleared"], Json::array());
  // The solved angles for the empty fields, shown but not stored.
  EXPECT_EQ(r["triShown"], (Json{{"v7_E", "36.87"}, {"v7_F", "53.13"}, {"v7_G", "90.00"}}));
  EXPECT_FALSE(app_->state().vals.contains("v7_E"));
  r = call("component.refresh", {{"key", "v7"}, {"set", {{"v7_E", "30"}}}});
  EXPECT_EQ(r["cleared"], Json::array({"v7_A"}));
  EXPECT_FALSE(app_->state().vals.contains("v7_A"));
  const Json set = call("component.set", {{"key", "v7"}, {"id", "v7_F"}, {"value", "60"}});
  EXPECT_EQ(set["cleared"], Json::array({"v7_B"}));
  EXPECT_EQ(app_->state().triOrder, (std::vector<std::string>{"v7_C", "v7_E", "v7_F"}));

  r = call("component.triangleClear", {{"key", "v7"}});
  for (const char* id : {"v7_C", "v7_E", "v7_F"})
    EXPECT_FALSE(app_->state().vals.contains(id)) << id;
  EXPECT_TRUE(app_->state().triOrder.empty());

  app_->state().vals = {{"v7_A", "3"}, {"v7_B", "4"}, {"v7_C", "5"}};
  const Json opened = call("component.open", {{"key", "v7"}, {"enter", true}});
  EXPECT_EQ(app_->state().triOrder, (std::vector<std::string>{"v7_A", "v7_B", "v7_C"}));
  EXPECT_TRUE(opened["result"]["valid"].get<bool>());
  EXPECT_EQ(opened["result"]["key"].size(), 6u);
  // Cleared, the page waits for three values again.
  r = call("component.triangleClear", {{"key", "v7"}});
  EXPECT_FALSE(r["valid"].get<bool>());
  EXPECT_EQ(r["note"]["title"], "Enter 3 values first");
}

} // namespace
} // namespace pf::app
