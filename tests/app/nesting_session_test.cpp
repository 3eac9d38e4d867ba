// The nesting session: transactions, undo, the action table's refusals, the tray around automatic nesting,
// and the autosave draft's states.
#include "app/nesting_session.hpp"
#include "base/error.hpp"
#include "nesting/project_file.hpp"

#include "../nesting/nest_test_support.hpp"

#include <gtest/gtest.h>

namespace pf::app {
namespace {

using nest::test::rectangle;

// These tests drive a NestingSession through act with JSON arguments, then read back its layout,
// undo count, save state and the drafts it wrote. The fixture connects each session to a
// DeferredRepository, which records drafts in call order and lets a test choose when and how a
// write ends. Starting layouts are built directly on a SessionState, so a session begins with no
// undo steps and no writes, and later counts come from act alone. Refused actions go through
// refusal, which turns the thrown UserError into its sentence.
std::string rectDxf(double w, double h) {
  return nest::projectDxf(rectangle(w, h));
}

// A repository whose writes settle when the test says so.
class DeferredRepository : public DraftRepository {
public:
  // There is one slot for all tags, so a draft stored under another tag reads as no draft.
  std::optional<Json> readDraft(const std::string& tag) override {
    if (stored && (*stored)["tag"] == tag) return stored;
    return std::nullopt;
  }
  // The draft is serialised here, at the call, so later changes to the session do not reach a
  // write that is still waiting. The push must come before settle, which looks the write up by
  // index.
  void writeDraft(const SessionState& state, const std::string& tag, std::int64_t at, Settled done) override {
    writes.push_back({draftOf(state, tag, at), std::move(done)});
    if (immediate) settle(writes.size() - 1, std::nullopt);
  }
  // Writes can be settled in any order. A success replaces the stored draft before the callback
  // runs; a failure leaves the previous draft in place, as a failed save would.
  void settle(std::size_t i, std::optional<std::string> error) {
    if (!error) stored = writes[i].draft;
    writes[i].done(error);
  }
  struct Write {
    Json draft;
    std::function<void(std::optional<std::string>)> done;
  };
  std::vector<Write> writes;
  std::optional<Json> stored;
  // When true, a write has settled by the time writeDraft returns, so tests can read stored
  // straight after act. A test that needs writes in flight sets it to false first.
  bool immediate = true;
};

// The id counter is captured by value, so every environment numbers from "set-1" again, whatever
// earlier calls used.
ActionEnv quickNesting() {
  ActionEnv env;
  env.maxMs = 0; // the two size orders only: fast and the same every run
  env.threads = 1;
  int n = 0;
  env.newId = [n]() mutable { return "set-" + std::to_string(++n); };
  return env;
}

// The record passes through createSnapshot and back to JSON, so act receives the same form that
// real snapshots have. A missing thickness is written as an explicit null.
Json snapshotRecord(const std::string& id, const std::string& material, std::optional<double> thickness,
                    Json pieces) {
  return toJson(createSnapshot(Json{{"id", id},
                                    {"componentKey", "t1"},
                                    {"label", "Tee"},
                                    {"material", material},
                                    {"thickness", thickness ? Json(*thickness) : Json(nullptr)},
                                    {"inputUnit", "mm"},
                                    {"parameters", Json::object()},
                                    {"calculationVersion", "3.22.4"},
                                    {"pieces", pieces}}));
}

// With one piece per component, the number of sets added equals the number of parts.
Json onePiece(double w = 100, double h = 50) {
  return Json::array({{{"id", "body"}, {"label", "Body"}, {"dxf", rectDxf(w, h)}, {"perComponent", 1}}});
}

class NestingSessionTest : public ::testing::Test {
protected:
  // The session keeps a pointer to repo and a callback into this fixture, so it must not outlive
  // the test. The fixed clock gives every draft the same time.
  NestingSession make(SessionState initial = {}) {
    NestingSession::Options o;
    o.repository = &repo;
    o.clock = [] { return std::int64_t{1700000000000}; };
    o.onSaveError = [this](const std::string& m) { errors.push_back(m); };
    return NestingSession(std::move(o), std::move(initial));
  }
  // A session with parts placed at known offsets (no nesting involved).
  NestingSession withParts(const std::vector<std::pair<double, double>>& at, double w = 100, double h = 50) {
    SessionState s;
    // Ids follow the order of the list: the first offset belongs to "part-1", the second to
    // "part-2". The tests rely on these names.
    for (const auto& [x, y] : at) {
      const auto& p = nest::test::addShape(s.layout, rectangle(w, h));
      s.layout.move(p.id, x, y);
    }
    return make(std::move(s));
  }
  // Exceptions other than UserError are not caught and fail the test. The "(accepted)" result
  // makes an action that wrongly succeeds show up as a mismatch against the expected sentence.
  std::string refusal(NestingSession& session, const std::string& type, const Json& args) {
    try {
      session.act(type, args, quickNesting());
    } catch (const UserError& e) {
      return e.what();
    }
    return "(accepted)";
  }

  DeferredRepository repo;
  std::vector<std::string> errors;
};

// Offsets are absolute, so the moves pass through dx 1 to 51. The states before them have dx 0 to
// 50, which is 51 states for 50 places; dx 0 drops out and undoing to the end stops at dx 1.
TEST_F(NestingSessionTest, FiftyOneChangesLeaveFiftyUndoStepsAndNoOpsLeaveNone) {
  NestingSession s = withParts({{0, 0}});
  for (int i = 1; i <= 51; ++i)
    s.act("move", {{"id", "part-1"}, {"dx", i}, {"dy", 0}});
  EXPECT_EQ(s.undoSteps(), HISTORY_LIMIT);
  const std::size_t writes = repo.writes.size();
  s.act("move", {{"id", "part-1"}, {"dx", 51}, {"dy", 0}}); // the same place
  s.act("common-edge", {{"enabled", false}});               // its current value
  EXPECT_EQ(s.undoSteps(), HISTORY_LIMIT);
  EXPECT_EQ(repo.writes.size(), writes) << "a no-op writes no draft";
  while (s.undo()) {
  }
  EXPECT_EQ(s.layout().part("part-1")->transform.dx, 1) << "the oldest state (dx 0) is no longer reachable";
  EXPECT_FALSE(s.undo());
}

TEST_F(NestingSessionTest, UndoRestoresEverythingTheStepChanged) {
  NestingSession s = withParts({{0, 0}, {300, 0}});
  // The second part starts at x 300, beyond the new width of 200, so this one action both changes
  // the sheet and sends a part to the tray. A single undo must later reverse both.
  s.act("stock", {{"stock", {{"width", 200}, {"height", 200}}}});
  EXPECT_EQ(s.layout().tray().size(), 1u);
  s.act("gap", {{"gap", 4}});
  s.act("common-edge", {{"enabled", true}});
  // Two undos take back common-edge and then gap, the latest first; the sheet change is still in
  // force until the third.
  ASSERT_TRUE(s.undo());
  ASSERT_TRUE(s.undo());
  EXPECT_EQ(s.layout().gap(), 0);
  EXPECT_FALSE(s.layout().commonEdge());
  ASSERT_TRUE(s.undo());
  EXPECT_EQ(s.layout().stock().width, NEW_SHEET_WIDTH);
  EXPECT_EQ(s.layout().parts().size(), 2u);
  EXPECT_TRUE(s.layout().tray().empty());
  // The default of -1 makes a draft without this member fail, instead of passing as an empty tray.
  EXPECT_EQ(repo.stored->value("waiting", -1), 0) << "undo writes the draft";
}

TEST_F(NestingSessionTest, RefusalsCarryTheActionTableSentencesAndChangeNothing) {
  NestingSession s = withParts({{0, 0}, {200, 0}});
  // Both parts are 100 × 50. Moved to x 50, part-2 would cover 50 to 150 and hit part-1, which
  // ends at 100; moved to x 1450, it would end at 1550 on a 1500 mm sheet. Neither part has a
  // component source or is in the tray, which is what the delete-component and tray-place rows
  // need.
  const struct {
    const char* type;
    Json args;
    const char* message;
  } cases[] = {
      {"move", {{"id", "part-2"}, {"dx", 50}, {"dy", 0}}, "Align with part-1 overlaps"},
      {"move",
       {{"id", "part-2"}, {"dx", 1450}, {"dy", 0}},
       "Outside sheet boundary (sheet size 1500×3000 mm)"},
      {"rotate", {{"id", "nope"}, {"angle", 90}}, "Select a component on the sheet first"},
      {"delete", {{"id", "nope"}}, "Select the component to delete first"},
      {"stock",
       {{"stock", {{"width", 0}, {"height", 10}}}},
       "Sheet width and height must both be greater than 0 (material spec)"},
      {"gap", {{"gap", -1}}, "Part spacing must be a non-negative number in mm"},
      {"cut-order", {{"order", "part-1"}}, "Cut order must be a list of part IDs"},
      {"auto",
       {{"stock", {{"width", -5}, {"height", 10}}}},
       "Enter the material spec first: sheet width and height must both be greater than 0"},
      {"add-dxf", {{"text", rectDxf(10, 10)}, {"count", 51}}, "Quantity per add must be 1 to 50"},
      {"tray-place", {{"id", "part-1"}}, "The pending part no longer exists"},
      {"delete-component",
       {{"id", "part-1"}},
       "The selected shape has no complete part source; delete pieces one by one"},
      {"import-project", {{"text", 5}}, "Invalid nesting project data"},
      {"fly", Json::object(), "Unknown nesting action: fly"},
  };
  // The cases share one session, so a refusal that left a change behind would also disturb the
  // rows after it.
  for (const auto& c : cases) {
    EXPECT_EQ(refusal(s, c.type, c.args), c.message) << c.type;
    EXPECT_EQ(s.undoSteps(), 0u) << c.type;
  }
  EXPECT_EQ(s.layout().part("part-2")->transform.dx, 200);
  EXPECT_TRUE(repo.writes.empty());
}

TEST_F(NestingSessionTest, RotateAndMirrorAreRefusedWhenTheCommittedPoseCollides) {
  // A 200 × 20 bar turned in place about its centre reaches ±100 mm up and down: into the plate above it.
  SessionState st;
  nest::test::addShape(st.layout, rectangle(200, 20), "bar");
  // Lying flat, the bar covers y 200 to 220 and clears the plate, which starts at 250. Turned
  // about its centre (200, 210), it would cover y 110 to 310.
  st.layout.move("bar", 100, 200);
  nest::test::addShape(st.layout, rectangle(400, 50), "plate");
  st.layout.move("plate", 0, 250);
  NestingSession s = make(std::move(st));
  EXPECT_EQ(refusal(s, "rotate", {{"id", "bar"}, {"angle", 90}}), "Align with plate overlaps");
  EXPECT_EQ(s.layout().part("bar")->transform.angle, 0);
  EXPECT_EQ(s.undoSteps(), 0u);

  // An L mirrored in place about its box centre lands on a square placed in its notch.
  SessionState lt;
  nest::test::addShape(lt.layout, nest::test::lShape(100, 100, 20), "ell");
  // The box of the L runs from 10 to 110 both ways, and the square from 70 to 100. The square is
  // clear of both arms until the mirror brings one over to its side.
  lt.layout.move("ell", 10, 10);
  nest::test::addShape(lt.layout, rectangle(30, 30), "sq");
  lt.layout.move("sq", 70, 70);
  NestingSession m = make(std::move(lt));
  EXPECT_EQ(refusal(m, "mirror", {{"id", "ell"}, {"axis", "x"}}), "Align with sq overlaps");
  EXPECT_FALSE(m.layout().part("ell")->transform.mirrorX);

  // With room, the turn keeps the box centre (the bar's centre stays at 200, 210).
  NestingSession free = withParts({{500, 500}}, 200, 20);
  free.act("rotate", {{"id", "part-1"}, {"angle", 90}});
  const auto& t = free.layout().part("part-1")->transform;
  // This bar covers x 500 to 700 and y 500 to 520, so its centre is (600, 510). A quarter turn
  // about the shape's own origin gives x -20 to 0 and y 0 to 200; offsets of 610 and 410 bring
  // that box back to the same centre.
  EXPECT_NEAR(t.dx, 610, 1e-9);
  EXPECT_NEAR(t.dy, 410, 1e-9);
  EXPECT_EQ(free.undoSteps(), 1u);
}

TEST_F(NestingSessionTest, AFailingAddComponentLeavesNothingOfTheAdd) {
  NestingSession s = make();
  s.act("add-component", {{"snapshot", snapshotRecord("s1", "galvanized", 0.6, onePiece())}, {"quantity", 2}},
        quickNesting());
  ASSERT_EQ(s.layout().parts().size(), 2u);
  EXPECT_EQ(s.layout().componentInstances().size(), 2u);
  EXPECT_TRUE(s.state().autoRan);
  // Each refused add breaks one rule only: first the material, then the thickness, then the
  // quantity with both matching. The sentence therefore shows which check answered.
  EXPECT_EQ(refusal(s, "add-component", {{"snapshot", snapshotRecord("s2", "304", 0.6, onePiece())}}),
            "Material differs from existing parts; they cannot be placed on the same sheet");
  EXPECT_EQ(refusal(s, "add-component", {{"snapshot", snapshotRecord("s3", "galvanized", 0.8, onePiece())}}),
            "Plate thickness differs from existing parts; they cannot be placed on the same sheet");
  EXPECT_EQ(refusal(s, "add-component",
                    {{"snapshot", snapshotRecord("s4", "galvanized", 0.6, onePiece())}, {"quantity", 0}}),
            "Quantity per add must be 1 to 50");
  EXPECT_EQ(s.layout().parts().size(), 2u);
  EXPECT_EQ(s.layout().componentInstances().size(), 2u);
  EXPECT_EQ(s.undoSteps(), 1u) << "one add with its nesting is one undo step";

  // The action is given a part id but removes the set that part belongs to. Here a set is one
  // piece, so one part and one instance go.
  const Json removed = s.act("delete-component", {{"id", "part-1"}});
  EXPECT_EQ(removed["removed"], 1);
  EXPECT_EQ(s.layout().componentInstances().size(), 1u);
}

TEST_F(NestingSessionTest, TrayPlaceOfAPartThatStillDoesNotFitKeepsItFirstInTheTray) {
  SessionState st;
  // The 250 mm square leaves only 50 mm of the 300 mm sheet in either direction, so no 200 mm
  // square can join it. The tray starts as wide, a, b.
  st.layout.setStock({300, 300});
  nest::test::addShape(st.layout, rectangle(250, 250), "big");
  for (const char* id : {"wide", "a", "b"}) {
    nest::test::addShape(st.layout, std::string(id) == "wide" ? rectangle(400, 10) : rectangle(200, 200), id);
    st.layout.moveToTray(id);
  }
  NestingSession s = make(std::move(st));
  const Json r = s.act("tray-place", {{"id", "b"}}, quickNesting());
  EXPECT_FALSE(r["placed"]);
  std::vector<std::string> tray;
  for (const auto& p : s.layout().tray())
    tray.push_back(p.id);
  // The requested part moves to the front although it was not placed, and the others keep their
  // order. The run still counts as automatic nesting.
  EXPECT_EQ(tray, (std::vector<std::string>{"b", "wide", "a"}));
  EXPECT_TRUE(s.state().autoRan);
}

TEST_F(NestingSessionTest, ReducingTheSheetSweepsPartsBeyondItToTheTray) {
  NestingSession s = withParts({{0, 0}, {0, 60}, {900, 0}, {0, 2000}});
  // Nesting first sets autoRan, so the check below can show that the sheet change clears it. It
  // may also move the parts, so the test gives only a lower limit for how many are swept out.
  s.act("auto", Json::object(), quickNesting());
  ASSERT_TRUE(s.state().autoRan);
  const Json r = s.act("stock", {{"stock", {{"width", 100.0005}, {"height", 110}}}});
  EXPECT_GE(r["moved"].get<int>(), 2) << "four 100 x 50 parts never fit on 100 x 110";
  // The two numbers agree only if the tray was empty before the sheet change.
  EXPECT_EQ(s.layout().tray().size(), r["moved"].get<std::size_t>());
  EXPECT_FALSE(s.state().autoRan);
  for (const auto& q : s.layout().placed()) {
    // The limit is the sheet width of 100.0005 plus a tolerance of 0.001 mm; the height check
    // allows the same.
    EXPECT_LE(geo::partBox(q).maxX, 100.0015) << q.id;
    EXPECT_LE(geo::partBox(q).maxY, 110.001) << q.id;
  }
}

TEST_F(NestingSessionTest, OnlyTheNewestDraftWriteDecidesTheSavedState) {
  // This is set before the first action, so both moves leave their writes open and can be settled
  // newest first.
  repo.immediate = false;
  NestingSession s = withParts({{0, 0}});
  s.act("move", {{"id", "part-1"}, {"dx", 10}, {"dy", 0}});
  s.act("move", {{"id", "part-1"}, {"dx", 20}, {"dy", 0}});
  ASSERT_EQ(repo.writes.size(), 2u);
  EXPECT_EQ(s.saveState(), "saving");
  repo.settle(1, std::nullopt);
  EXPECT_EQ(s.saveState(), "saved");
  repo.settle(0, std::string("disk full")); // late and stale: says nothing
  EXPECT_EQ(s.saveState(), "saved");
  EXPECT_TRUE(errors.empty());

  // A failure is reported once until a save succeeds.
  s.act("move", {{"id", "part-1"}, {"dx", 30}, {"dy", 0}});
  // Writes are numbered from 0 over the whole test, so the third move is write 2. The fourth move
  // fails with the same message and must not add a second entry to errors.
  repo.settle(2, std::string("Disk full."));
  s.act("move", {{"id", "part-1"}, {"dx", 40}, {"dy", 0}});
  repo.settle(3, std::string("Disk full."));
  EXPECT_EQ(s.saveState(), "failed");
  EXPECT_EQ(errors, std::vector<std::string>{"Disk full."});
  // This writes the unchanged layout again as write 4, so a failed save can be retried without an
  // edit.
  s.rememberLayout(); // retry
  repo.settle(4, std::nullopt);
  EXPECT_EQ(s.saveState(), "saved");
  EXPECT_FALSE(s.saveFailed());
}

TEST_F(NestingSessionTest, ACutOrderChangeIsNoUndoStepButWritesTheDraft) {
  NestingSession s = withParts({{0, 0}, {200, 0}});
  s.act("cut-order", {{"order", {"part-2", "part-1"}}});
  EXPECT_EQ(s.undoSteps(), 0u);
  ASSERT_EQ(repo.writes.size(), 1u);
  // The data member is the project as text, not nested JSON, so the test searches it as a string.
  EXPECT_NE(repo.stored->value("data", std::string()).find("\"cutOrder\""), std::string::npos);
  const SessionState back = stateOfDraft(*repo.stored);
  EXPECT_EQ(back.layout.cutOrder(), (std::vector<std::string>{"part-2", "part-1"}));
}

TEST_F(NestingSessionTest, ADraftReadsBackAsTheStateItWasWrittenFrom) {
  NestingSession s = make();
  // An empty material and a null thickness must survive the round trip too, not only filled-in
  // values.
  s.act("add-component", {{"snapshot", snapshotRecord("s1", "", std::nullopt, onePiece())}}, quickNesting());
  const SessionState back = stateOfDraft(*repo.stored);
  EXPECT_TRUE(sameState(back, s.state()));
  EXPECT_EQ((*repo.stored)["tag"], CURRENT_PROJECT_TAG);
  EXPECT_EQ((*repo.stored)["parts"], 1);
  EXPECT_EQ(s.readLast(), repo.stored);
}

} // namespace
} // namespace pf::app
