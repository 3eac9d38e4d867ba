// The page commands through the dispatcher, as the page sends them, on a fresh data folder.
#include "catalog/component_registry.hpp"
#include "drawing/shown_drawings.hpp"
#include "page_commands_fixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <unistd.h>

namespace pf::app {
namespace {

// The tests send commands through call, whose result they read as the reply, and through refused,
// whose result they compare with the error sentence. app_ gives access to the state behind the
// replies, to check what was really stored.
class PageCommands : public test::PageCommandsFixture {
protected:
  PageCommands() : PageCommandsFixture("pf-page-cmd") {}
};

TEST_F(PageCommands, OpenGivesStepsFieldsAndQuickFillTargets) {
  Json m = call("component.open", {{"key", "t1"}, {"enter", true}});
  // t1 opens with a single step, unlike the reducers and cones of the next test, which have two.
  ASSERT_EQ(m["steps"].size(), 1u);
  EXPECT_EQ(m["steps"][0]["name"], "Dimensions & Shop Allowances");
  // The ids are collected into a list so that the comparison covers their order as well as their
  // presence.
  std::vector<std::string> targets;
  for (const auto& t : m["quickFill"]["targets"])
    targets.push_back(t["id"]);
  EXPECT_EQ(targets, (std::vector<std::string>{"t1_Cm", "t1_Cb"}));
  EXPECT_EQ(m["rot"]["el"], 0.28); // tees open at the low elevation
  EXPECT_TRUE(m["result"]["valid"].get<bool>());
  // rfind with position 0 accepts only a text that begins with "<svg".
  EXPECT_TRUE(m["result"]["figs"]["main"]["svg"].get<std::string>().rfind("<svg", 0) == 0);

  // A fitting whose family is not built opens to a statement, not to a broken page.
  for (const ComponentType* t : componentTypes())
    if (!t->run) {
      // One type without a run function is enough, hence the break; when every type has one, the
      // loop checks nothing.
      Json planned = call("component.open", {{"key", t->page.key}});
      EXPECT_TRUE(planned.contains("unavailable")) << t->page.key;
      break;
    }
  Json e1 = call("component.open", {{"key", "e1"}});
  EXPECT_FALSE(e1.contains("unavailable"));
  EXPECT_TRUE(e1["result"]["valid"].get<bool>());
  // A key outside the catalog is refused as an error, while a known type that is not built still
  // gets a normal reply with "unavailable".
  EXPECT_EQ(refused("component.open", {{"key", "zz"}}), "There is no component \"zz\" in the catalog.");
}

TEST_F(PageCommands, ReducersAndConesOpenLikeATee) {
  // badId is the field that receives -1, and badTitle is the error title this must produce. An
  // empty mode means that no configuration is chosen before opening.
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
    // The configuration is an ordinary typed value: for r1 this stores "obl" under r1_mode, ahead
    // of the open whose targets are compared.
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
    // -1 reads as a number, so the error is the shape's own complaint and not the general
    // "Parameters are incomplete" that a blank field gives.
    Json bad = call("component.refresh", {{"key", c.key}, {"set", {{c.badId, "-1"}}}});
    EXPECT_FALSE(bad["valid"].get<bool>());
    EXPECT_EQ(bad["err"]["title"], c.badTitle);
    // An invalid result carries no figures at all, so no drawing of the earlier values comes with
    // the error.
    EXPECT_TRUE(bad["figs"].empty());
  }
}

TEST_F(PageCommands, TypedValuesTravelWithTheRefreshAndReportTheirProblem) {
  // A single space counts as no number. The problem is reported twice: as the title of the whole
  // result and under the id of the field.
  Json r = call("component.refresh", {{"key", "t1"}, {"set", {{"t1_Cm", " "}}}});
  EXPECT_FALSE(r["valid"].get<bool>());
  EXPECT_EQ(r["err"]["title"], "Parameters are incomplete");
  EXPECT_EQ(r["problems"]["t1_Cm"], "Header Circumference requires a valid number (e.g. 12.5 or 12 3/8)");
  EXPECT_TRUE(r["figs"].empty());
  // A whole number followed by a fraction is accepted, as the message for the blank field promises
  // with its example 12 3/8.
  r = call("component.refresh", {{"key", "t1"}, {"set", {{"t1_Cm", "450 1/2"}}}});
  EXPECT_TRUE(r["valid"].get<bool>());
  // Reading a missing member of a non-const Json yields null, so this holds both for an absent
  // entry and for one set to null.
  EXPECT_TRUE(r["problems"]["t1_Cm"].is_null());
  // Even a usable number is refused unless it arrives as text, the form in which the page's fields
  // are typed.
  EXPECT_EQ(refused("component.refresh", {{"key", "t1"}, {"set", {{"t1_Cm", 12}}}}),
            "The typed value of t1_Cm must be text.");
}

TEST_F(PageCommands, ATypedConfigurationIsRefusedAsComponentModeRefusesIt) {
  // The component's name is taken from the engine's own reply, so renaming it in the catalog does
  // not break this test.
  const std::string sentence = "\"zzz\" is not a configuration of " +
                               call("component.open", {{"key", "t1"}})["name"].get<std::string>() + ".";
  EXPECT_EQ(refused("component.mode", {{"key", "t1"}, {"mode", "zzz"}}), sentence);
  EXPECT_EQ(refused("component.set", {{"key", "t1"}, {"id", "t1_mode"}, {"value", "zzz"}}), sentence);
  // t1_L is acceptable by itself and stands ahead of t1_mode, so storing the values one by one
  // while checking them would leave the 7 behind.
  EXPECT_EQ(refused("component.refresh", {{"key", "t1"}, {"set", {{"t1_L", "7"}, {"t1_mode", "zzz"}}}}),
            sentence);
  EXPECT_EQ(app_->state().vals.count("t1_mode"), 0u);
  EXPECT_EQ(app_->state().vals.count("t1_L"), 0u) << "a refused refresh stores none of its values";
  // A real configuration goes through the same command, which shows that the refusals above
  // concern the value and not the field.
  call("component.set", {{"key", "t1"}, {"id", "t1_mode"}, {"value", "ecc"}});
  EXPECT_EQ(app_->state().vals.at("t1_mode"), "ecc");
}

TEST_F(PageCommands, TheDrawingsThePageShowsKeepTheirHotSpotsThroughAnyNumberOfRedraws) {
  const std::string shown = call("component.open", {{"key", "t1"}})["result"]["figs"]["main"]["id"];
  // The report has to come before the redraws, since it is what marks the drawing as still on the
  // page. After 300 redraws the reported drawing and the newest one must both be there, with the
  // total still within LIMIT.
  call("figure.shown", {{"ids", {shown}}});
  std::string last;
  for (int i = 0; i < 300; ++i)
    last = call("component.figure", {{"key", "t1"}, {"which", "main"}})["id"];
  EXPECT_TRUE(app_->shownDrawings().get(shown)) << "a drawing still on the page is never evicted";
  EXPECT_TRUE(app_->shownDrawings().get(last));
  EXPECT_LE(app_->shownDrawings().size(), drawing::ShownDrawings::LIMIT);
  // Ids are texts, so a list of numbers is refused and not converted.
  EXPECT_EQ(refused("figure.shown", {{"ids", {1, 2}}}), "figure.shown takes the drawing ids as texts.");
}

TEST_F(PageCommands, ViewAnglesStayWithinTheElevationLimits) {
  // Elevations are clamped to the range 0.10 to 0.52: 5 becomes 0.52, -1 becomes 0.10, and 0.3
  // lies inside and stays as it is.
  struct Case {
    double el, expected;
  } cases[] = {{5, 0.52}, {-1, 0.10}, {0.3, 0.3}};
  for (const auto& c : cases)
    EXPECT_EQ(call("component.view", {{"key", "t1"}, {"el", c.el}})["rot"]["el"], c.expected);
  // The reset elevation depends on the component: s1 returns to 0.40, while the tee opened above
  // starts at 0.28. The yaw is the -0.62 of a new state.
  Json reset = call("component.view", {{"key", "s1"}, {"resetAngles", true}});
  EXPECT_EQ(reset["rot"]["el"], 0.40);
  EXPECT_EQ(reset["rot"]["yaw"], -0.62);
  // tau has an upper limit of 1, so 3 comes back as 1.0.
  EXPECT_EQ(call("component.view", {{"key", "t1"}, {"tau", 3}})["tau"], 1.0);
}

TEST_F(PageCommands, CheckMarksBelongToTheInputsTheyWereMadeFor) {
  // The mark is stored for row k0 together with the present inputs, and the plain refresh that
  // follows has to find it again.
  EXPECT_TRUE(call("component.check", {{"key", "t1"}, {"row", "k0"}})["done"].get<bool>());
  EXPECT_TRUE(call("component.refresh", {{"key", "t1"}})["key"][0]["done"].get<bool>());
  // Changing t1_L from 50 to 51 hides the mark without deleting it: going back to 50 gives the
  // inputs it was made for, and the row counts as done again. Each change is followed by a refresh
  // without values, so the check reads what was stored.
  call("component.refresh", {{"key", "t1"}, {"set", {{"t1_L", "51"}}}});
  EXPECT_FALSE(call("component.refresh", {{"key", "t1"}})["key"][0]["done"].get<bool>());
  call("component.refresh", {{"key", "t1"}, {"set", {{"t1_L", "50"}}}});
  EXPECT_TRUE(call("component.refresh", {{"key", "t1"}})["key"][0]["done"].get<bool>());
  EXPECT_EQ(refused("component.check", {{"key", "t1"}, {"row", "x1"}}), "\"x1\" is not a result row.");
}

TEST_F(PageCommands, QuickFillWritesTheJacketCircumference) {
  Json q = call("quickfill.apply", {{"key", "t1"}, {"id", "t1_Cm"}, {"nps", 9}, {"ins", 4}});
  // The value is the circumference of the outside diameter named in the notice: 8.500 times pi is
  // 26.7035, written with two decimals as 26.70.
  EXPECT_EQ(q["value"], "26.70");
  EXPECT_EQ(q["notice"], "Applied 26.70 in (OD 8.500\") to t1_Cm");
  // The value is read back through a new open, so it must have been stored and not merely
  // returned.
  EXPECT_EQ(call("component.open", {{"key", "t1"}})["steps"][0]["fields"][0]["raw"], "26.70");
  // t1_L is a field of t1 but not one of its quick-fill targets, which are t1_Cm and t1_Cb.
  EXPECT_EQ(refused("quickfill.apply", {{"key", "t1"}, {"id", "t1_L"}, {"nps", 9}, {"ins", 4}}),
            "\"t1_L\" is not a circumference field of this component.");
  EXPECT_EQ(refused("quickfill.apply", {{"key", "t1"}, {"id", "t1_Cm"}, {"nps", 22}, {"ins", 4}}),
            "Choose a nominal pipe size from the list.");
}

TEST_F(PageCommands, ProjectPanelRulesForMaterialAndGauge) {
  Json p = call("project.set", {{"projectName", "Unit 3 steam header"}});
  EXPECT_EQ(p["summary"], "Unit 3 steam header");
  // The gauge is kept as the text entered, "0.60", while the longer summary below shows it as
  // 0.6mm.
  p = call("project.set", {{"gauge", "0.60"}});
  EXPECT_EQ(p["project"]["gauge"], "0.60");
  p = call("project.set", {{"material", "304"}});
  // Two summaries are in play: the one at the top level leaves the gauge out, and the one inside
  // "project" adds it at the end.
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
  // The bytes are the same valid drawing that is imported below, so it is the name alone, without
  // the .dxf extension, that causes the refusal.
  EXPECT_EQ(refused("nesting.importDxf", {{"name", "/etc/passwd"}, {"bytes", dxf}}),
            "Select a DXF file (.dxf extension)");
  // Without declared units the layers go to the review, read from the bytes that arrived.
  Json r = call("nesting.importDxf", {{"name", "a.dxf"}, {"bytes", dxf}});
  // The file holds a single LINE on layer CUT, hence the count of 1.
  EXPECT_EQ(r["review"]["layers"][0]["text"], "CUT · 1 entities");
  EXPECT_EQ(r["view"]["tag"], "external-import");
  // Data that cannot be decoded gets its own sentence, which asks for the file to be chosen again
  // and does not blame its content.
  EXPECT_EQ(refused("nesting.importDxf", {{"name", "a.dxf"}, {"bytes", "not base64!"}}),
            "The file's data did not arrive whole; choose the file again.");
}

// The triangle keeps the three values entered last: a fourth deletes the oldest from storage and the reply
// names it so the page empties its box; Clear deletes all six; a record reopened with three shows its result.
TEST_F(PageCommands, TriangleKeepsTheThreeLatestValues) {
  call("component.open", {{"key", "v7"}, {"enter", true}});
  // Values are entered through both component.refresh and component.set, as both commands have to
  // keep the same order of entry.
  call("component.refresh", {{"key", "v7"}, {"set", {{"v7_A", "3"}}}});
  call("component.set", {{"key", "v7"}, {"id", "v7_B"}, {"value", "4"}});
  // The third value deletes nothing, so "cleared" is an empty list. Sides 3, 4 and 5 make a right
  // triangle, whose angles are asin(3/5) = 36.87, asin(4/5) = 53.13 and 90.
  Json r = call("component.refresh", {{"key", "v7"}, {"set", {{"v7_C", "5"}}}});
  EXPECT_EQ(r["cleared"], Json::array());
  // The solved angles for the empty fields, shown but not stored.
  EXPECT_EQ(r["triShown"], (Json{{"v7_E", "36.87"}, {"v7_F", "53.13"}, {"v7_G", "90.00"}}));
  EXPECT_FALSE(app_->state().vals.contains("v7_E"));
  // The order so far is A, B, C; entering E pushes out A, and entering F afterwards pushes out B,
  // which leaves C, E, F.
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

  // Replaces the stored values directly while triOrder is still empty from the clear, so the open
  // has to rebuild the order from the values alone.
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

// What a typing page holds is left out of the refresh: a drawing that came out the same is only named, a
// changed one comes under the id the page shows (so the page patches it and the engine does not pile up
// drawings), a claim to an id the engine never gave or no longer keeps gets a whole figure under a new id.
TEST_F(PageCommands, RefreshLeavesOutTheDrawingsThePageHolds) {
  call("component.open", {{"key", "s1"}, {"enter", true}});
  // lazyHot asks for the figures without their hot spots, which can be fetched later with
  // figure.hot.
  const Json first = call("component.refresh", {{"key", "s1"}, {"lazyHot", true}});
  for (const char* which : {"main", "second"}) {
    EXPECT_FALSE(first["figs"][which].contains("hot")) << which;
    EXPECT_EQ(first["figs"][which]["rev"].get<std::string>().size(), 16u) << which;
  }
  // Builds a refresh that claims one drawing, given by its id and revision, and sends no new
  // values, so the drawing itself stays the same in each case.
  const auto held = [&](const char* which, const Json& id, const Json& rev) {
    return Json{{"have", {{which, {{"id", id}, {"rev", rev}}}}}, {"key", "s1"}, {"lazyHot", true}};
  };
  // Taken from the first reply and used as the reference in the cases and in the typing loop
  // below.
  const Json mainId = first["figs"]["main"]["id"], mainRev = first["figs"]["main"]["rev"];
  const Json secondId = first["figs"]["second"]["id"], secondRev = first["figs"]["second"]["rev"];
  struct Case {
    const char* what;
    const char* which;
    Json id, rev;
    bool kept, sameId;
  };
  // A matching id and revision gives just "kept". A known id with another revision gives the svg
  // again under the same id. An unknown id gives the svg under a new id, even though the revision
  // sent with it is a real one.
  const std::vector<Case> cases{
      {"the page's drawing, unchanged", "main", mainId, mainRev, true, true},
      {"the second drawing, unchanged", "second", secondId, secondRev, true, true},
      {"an older revision", "main", mainId, "0000000000000000", false, true},
      {"an id the engine never gave", "main", "g999999", mainRev, false, false},
  };
  for (const auto& c : cases) {
    const Json fig = call("component.refresh", held(c.which, c.id, c.rev))["figs"][c.which];
    EXPECT_EQ(fig.value("kept", false), c.kept) << c.what;
    EXPECT_EQ(fig.contains("svg"), !c.kept) << c.what;
    EXPECT_EQ(fig["id"] == c.id, c.sameId) << c.what;
    // The id is part of the drawing, so only a drawing under the same id can be the same.
    EXPECT_EQ(fig["rev"] == (c.which == std::string("main") ? mainRev : secondRev), c.sameId) << c.what;
  }

  // Typing with the drawing held: the same id every time, a new revision, and no new drawings kept.
  const size_t kept = app_->shownDrawings().size();
  // Both drawings are claimed, as the page would do while someone types; without a claim, nothing
  // would tell the engine to reuse their ids.
  Json have = {{"main", {{"id", mainId}, {"rev", mainRev}}},
               {"second", {{"id", secondId}, {"rev", secondRev}}}};
  // Starts with the first revision; each of the three widths has to add one of its own, which
  // makes the 4 expected below.
  std::set<std::string> revs{mainRev.get<std::string>()};
  for (const char* width : {"480", "490", "510"}) {
    const Json r = call("component.refresh",
                        {{"key", "s1"}, {"set", {{"s1_W", width}}}, {"have", have}, {"lazyHot", true}});
    EXPECT_EQ(r["figs"]["main"]["id"], mainId) << width;
    EXPECT_EQ(r["figs"]["second"]["id"], secondId) << width;
    EXPECT_TRUE(r["figs"]["main"]["svg"].is_string()) << width;
    revs.insert(r["figs"]["main"]["rev"].get<std::string>());
    // The claim follows each reply, because the next refresh is compared with the revision the
    // page holds by then.
    have["main"]["rev"] = r["figs"]["main"]["rev"];
    have["second"]["rev"] = r["figs"]["second"]["rev"];
  }
  EXPECT_EQ(revs.size(), 4u);
  // The count was taken after the cases above, since the one with an unknown id had already made a
  // new drawing. The three typed widths must add none.
  EXPECT_EQ(app_->shownDrawings().size(), kept);

  // The hot spots left out are the engine's for that id: the same as a whole figure carries.
  const Json lazy = call("figure.hot", {{"id", mainId}});
  // Without lazyHot or a claim, the reply carries the whole figure with its hot spots. The inputs
  // have not changed since the width 510, so both lists belong to the same drawing.
  const Json whole = call("component.refresh", {{"key", "s1"}})["figs"]["main"];
  EXPECT_FALSE(whole["hot"].empty());
  EXPECT_EQ(lazy["hot"], whole["hot"]);
  // Here an unknown id is refused, whereas a refresh claiming one answers with a new figure.
  EXPECT_EQ(refused("figure.hot", {{"id", "g999999"}}),
            "The drawing \"g999999\" is no longer on the page; it is drawn again at the next change.");
}

TEST_F(PageCommands, RefreshLeavesOutTheMachineOutlineThePageHolds) {
  call("app.setMode", {{"mode", "AUTO"}});
  call("component.open", {{"key", "t1"}, {"enter", true}});
  const Json first = call("component.refresh", {{"key", "t1"}})["machine"];
  ASSERT_TRUE(first["svg"].is_string());
  // The claim for the machine outline consists of a revision alone, with no id, unlike the claims
  // for figures.
  const Json again =
      call("component.refresh", {{"key", "t1"}, {"have", {{"machine", {{"rev", first["rev"]}}}}}});
  // Comparing the whole object proves that nothing besides the revision and "kept" is sent, the
  // svg included.
  EXPECT_EQ(again["machine"], (Json{{"rev", first["rev"]}, {"kept", true}}));
  const Json changed =
      call("component.refresh",
           {{"key", "t1"}, {"set", {{"t1_L", "61"}}}, {"have", {{"machine", {{"rev", first["rev"]}}}}}});
  // A new t1_L alters the outline, so the revision claimed no longer matches and the full svg is
  // sent under a new one.
  EXPECT_NE(changed["machine"]["rev"], first["rev"]);
  EXPECT_TRUE(changed["machine"]["svg"].is_string());
}

TEST_F(PageCommands, RefreshRefusesAClaimItCannotRead) {
  const std::string sentence = "What the page holds of \"main\" must name its id as text.";
  // A claim of the wrong form is refused, whereas a well-formed one with an unknown id still gets
  // a figure. A number as id and a bare text in place of the object give the same sentence, which
  // names the drawing.
  EXPECT_EQ(refused("component.refresh", {{"key", "t1"}, {"have", {{"main", {{"id", 3}, {"rev", "x"}}}}}}),
            sentence);
  EXPECT_EQ(refused("component.refresh", {{"key", "t1"}, {"have", {{"main", "g1"}}}}), sentence);
  // When "have" itself is not an object there is no drawing to name, so the sentence speaks of
  // "have".
  EXPECT_EQ(refused("component.refresh", {{"key", "t1"}, {"have", 5}}),
            "\"have\" must say what the page holds as an object.");
}

} // namespace
} // namespace pf::app
