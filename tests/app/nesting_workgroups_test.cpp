// Workgroups and component sets: piece requests, limits, set statuses, and the stored documents (one draft
// per source, validated on load and before every write).
#include "app/app.hpp"
#include "app/manufacturing_store.hpp"
#include "app/nesting_workgroups.hpp"
#include "base/error.hpp"
#include "nesting/project_file.hpp"

#include "../nesting/nest_test_support.hpp"
#include "app_fixture.hpp"

#include <gtest/gtest.h>

namespace pf::app {
namespace {

// The first tests expand component snapshots into piece requests, place those pieces in a layout
// and count the sets back from it. The instance id and ordinal in a request's source tie the two
// halves together: they are copied onto parts, and set status and workgroup progress are worked
// out from them. The later tests write workgroups and drafts through a ManufacturingStore on an
// App's object store. They open another App on the same directory to show what was really stored.
std::string rectDxf(double w, double h) {
  return nest::projectDxf(nest::test::rectangle(w, h));
}

// Only piece "a" has a label; others stay blank so that tests can reach the fallback to the id.
Json piece(const std::string& id, int per, double w = 50) {
  return {{"id", id}, {"label", id == "a" ? "Alpha" : ""}, {"dxf", rectDxf(w, 20)}, {"perComponent", per}};
}

// Material, thickness and parameters are left out, so every use also shows that createSnapshot
// accepts a record without them.
ComponentSnapshot snapshotWith(Json pieces, const std::string& id = "snap") {
  return createSnapshot(Json{{"id", id},
                             {"componentKey", "t1"},
                             {"label", "Tee"},
                             {"inputUnit", "mm"},
                             {"calculationVersion", "3.22.4"},
                             {"pieces", pieces}});
}

// The count lives inside the returned function, so each call to counter starts again at "i1".
IdSource counter() {
  int n = 0;
  return [n]() mutable { return "i" + std::to_string(++n); };
}

// Only UserError becomes text; an exception of another type fails the test.
std::string refusal(const std::function<void()>& f) {
  try {
    f();
  } catch (const UserError& e) {
    return e.what();
  }
  return "(accepted)";
}

TEST(Workgroups, ASetExpandsIntoOrderedPieceRequests) {
  const auto s = snapshotWith(Json::array({piece("a", 2), piece("b", 1)}));
  // One set is two copies of "a" and one of "b", so three sets give 3 × 3 = 9 requests.
  const auto r = instanceRequests(s, 3, "g1", counter());
  ASSERT_EQ(r.size(), 9u);
  const int ordinals[] = {1, 2, 3};
  for (int set = 0; set < 3; ++set) {
    for (int k = 0; k < 3; ++k) {
      // Requests are grouped by set and then by piece, so index 5 is the third piece of the second
      // set. Its instance id is "i2", which shows that the id source is asked once per set and not
      // once per piece.
      const auto& q = r[static_cast<std::size_t>(set * 3 + k)];
      EXPECT_EQ(q.source.pieceOrdinal, ordinals[k]);
      EXPECT_EQ(q.source.requiredPieceCount, 3);
      EXPECT_EQ(q.source.componentInstanceId, "i" + std::to_string(set + 1));
      EXPECT_EQ(q.source.copyIndex, set + 1);
      EXPECT_EQ(q.source.workgroupId, "g1");
    }
  }
  EXPECT_EQ(r[1].source.pieceCopyIndex, 2);
  EXPECT_EQ(r[0].label, "Tee · Alpha");
  EXPECT_EQ(r[2].label, "Tee · b") << "a blank piece label is its id";
  // With a single piece in the set, the component's label stands alone, even though the piece has
  // the label "Alpha".
  EXPECT_EQ(instanceRequests(snapshotWith(Json::array({piece("a", 1)})), 1, "", counter())[0].label, "Tee");
}

TEST(Workgroups, LimitsSpeakOneSentenceEach) {
  const auto eleven = snapshotWith(Json::array({piece("a", 11)}));
  const Json item{{"id", "snap"}, {"label", "Tee"}, {"snapshot", toJson(eleven)}};
  // 500 / 11 is 45.45, rounded down to 45 whole sets. The first case below asks for 46 sets, or
  // 506 pieces; 46 is within the 1 to 50 range, so the piece limit is what answers.
  EXPECT_EQ(maxSetsPerAdd(item), 45);
  const struct {
    std::function<void()> run;
    const char* message;
  } cases[] = {
      {[&] { instanceRequests(eleven, 46, "", counter()); },
       "This add exceeds 500 cut pieces; please add in batches"},
      {[&] { instanceRequests(eleven, 0, "", counter()); }, "Quantity per add must be 1 to 50"},
      {[&] { instanceRequests(eleven, 2.5, "", counter()); }, "Quantity per add must be 1 to 50"},
      {[&] { checkSetSize(600); },
       "One set has 600 pieces, exceeding the 500-piece nesting limit; reduce the number of pieces"},
      {[&] { validatePieces(Json::array()); }, "Component has no cutting shapes"},
      {[&] {
         validatePieces(Json::array({piece("a", 1), piece("a", 1)}));
       },
       "Component cut piece ID or shape is invalid"},
      {[&] { validatePieces(Json::array({piece("a", 0)})); }, "Invalid number of cut pieces per set"},
      {[&] {
         requiredSetsOf(Json{{"requiredSets", 10000}});
       },
       "Planned production sets must be 1 to 9999"},
      {[&] {
         snapshotOf(Json{{"id", "x"}, {"snapshot", toJson(eleven)}});
       },
       "Unsupported component snapshot format"},
      {[&] {
         snapshotOf(Json{{"id", ""}});
       },
       "Invalid work group component"},
      {[&] {
         createSnapshot(Json{{"id", "x"}, {"componentKey", "t1"}});
       },
       "Component snapshot identity is incomplete"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(refusal(c.run), c.message);
}

TEST(Workgroups, SetStatusFollowsWhereItsPiecesAre) {
  nest::NestingLayout l({1500, 3000});
  const auto s = snapshotWith(Json::array({piece("a", 1), piece("b", 1)}));
  for (const auto& q : instanceRequests(s, 1, "g", counter())) {
    nest::PartRecord p;
    p.id = nest::nextPartId(l);
    p.entities = nest::test::rectangle(50, 20);
    p.source = q.source;
    // The set is registered once, with its first piece, although both parts carry its instance id.
    if (q.source.pieceOrdinal == 1)
      l.addComponentInstance({1, q.source.componentInstanceId, q.source.componentSnapshotId, "g", 2, 1});
    l.addPart(p);
  }
  nest::PartRecord loose;
  loose.id = "copy";
  loose.entities = nest::test::rectangle(50, 20);
  l.addPart(loose); // a copy without source counts for no set

  // The status is computed anew on every call, so it follows the moves and removals below.
  auto status = [&] { return setStatuses(l).at(0).status; };
  EXPECT_EQ(setStatuses(l).size(), 1u);
  EXPECT_EQ(status(), "complete");
  l.moveToTray("part-2");
  EXPECT_EQ(status(), "waiting");
  // A removed piece makes the set incomplete even though its other piece is still on the sheet,
  // whereas a piece in the tray only made it wait.
  l.remove("part-2");
  EXPECT_EQ(status(), "incomplete");
  const Json item{{"id", "snap"}, {"requiredSets", 5}};
  // The incomplete set still counts as added, so 5 required sets less 1 leaves 4 remaining.
  const auto progress = workgroupProgress(l, "g", item);
  EXPECT_EQ(progress.added, 1);
  EXPECT_EQ(progress.incomplete, 1);
  EXPECT_EQ(progress.remaining, 4);
}

// The count is changed in the JSON after the snapshot was built with a valid 1. A bad count such
// as 0 thus reaches the store's own check.
Json groupsWith(int perComponent) {
  const auto s = snapshotWith(Json::array({piece("a", 1)}));
  Json snap = toJson(s);
  snap["pieces"][0]["perComponent"] = perComponent;
  return Json::array({{{"id", "g1"},
                       {"name", "Order"},
                       {"items", Json::array({{{"id", "snap"}, {"label", "Tee"}, {"snapshot", snap}}})}}});
}

class ManufacturingStoreTest : public ::testing::Test {
protected:
  // Every test gets a fresh directory, while the Apps within one test share it.
  std::filesystem::path dir = test::freshDataDir("mstore");
};

// The sheet width serves as a marker: reading it back tells which draft was found.
Json draftFor(const std::string& tag, double width) {
  SessionState s;
  s.layout.setStock({width, 1000});
  nest::test::addShape(s.layout, nest::test::rectangle(40, 40));
  return draftOf(s, tag, 1);
}

// An empty result means success, so the starting text keeps a callback that never ran from looking
// like one. The callback refers to a local variable and must therefore run before this function
// returns.
std::optional<std::string> writeOutcome(ManufacturingStore& store, const Json& draft) {
  std::optional<std::string> outcome = "(not settled)";
  store.writeDraftJson(draft, [&](std::optional<std::string> e) { outcome = e; });
  return outcome;
}

TEST_F(ManufacturingStoreTest, EachSourceKeepsItsOwnDraft) {
  App app(test::optionsAt(dir));
  ManufacturingStore store(app.objects());
  EXPECT_FALSE(store.readDraft(CURRENT_PROJECT_TAG));
  EXPECT_EQ(writeOutcome(store, draftFor(CURRENT_PROJECT_TAG, 1500)), std::nullopt);
  EXPECT_FALSE(store.readDraft(EXTERNAL_IMPORT_TAG)) << "the component's draft is not the import's";
  EXPECT_EQ(writeOutcome(store, draftFor(EXTERNAL_IMPORT_TAG, 2000)), std::nullopt);
  EXPECT_EQ((*store.readDraft(CURRENT_PROJECT_TAG))["stock"]["width"], 1500) << "and it was not replaced";

  // A second App and store on the same directory show that both drafts can be read without the
  // first store's memory.
  App again(test::optionsAt(dir));
  ManufacturingStore reread(again.objects());
  EXPECT_EQ((*reread.readDraft(EXTERNAL_IMPORT_TAG))["stock"]["width"], 2000);
  EXPECT_EQ((*reread.readDraft(CURRENT_PROJECT_TAG))["stock"]["width"], 1500);
}

TEST_F(ManufacturingStoreTest, DocumentsThatWouldNotReadBackAreNeverWritten) {
  App app(test::optionsAt(dir));
  ManufacturingStore store(app.objects());
  store.writeWorkgroups(groupsWith(1));
  // A refused workgroup write throws, while a refused draft write reports its error through the
  // callback. The next check shows that the earlier document stays as it was.
  EXPECT_EQ(refusal([&] { store.writeWorkgroups(groupsWith(0)); }), "Invalid workgroup structure");
  EXPECT_EQ(store.readWorkgroups(), groupsWith(1));

  // The data text is valid JSON and names the format, but has none of the project's other members,
  // so parsing alone would not catch it.
  Json bad = draftFor(CURRENT_PROJECT_TAG, 1500);
  bad["data"] = "{\"format\":\"plyforge-nesting\"}";
  EXPECT_NE(writeOutcome(store, bad), std::nullopt);
  Json tags = draftFor(CURRENT_PROJECT_TAG, 1500);
  tags["sourceTags"] = Json::array({1});
  EXPECT_EQ(writeOutcome(store, tags), std::optional<std::string>("Invalid nesting project structure"));
  EXPECT_FALSE(store.readDraft(CURRENT_PROJECT_TAG));
}

TEST_F(ManufacturingStoreTest, ACorruptStoredDraftIsRefusedOnLoadNotTreatedAsEmpty) {
  {
    App app(test::optionsAt(dir));
    // Writing the object directly goes around the store's checks. The raw text parses, but its
    // project data is an empty object. The block then closes this App, so the bad document is met
    // when the next one loads.
    app.objects()->putObject("meta", Json{{"id", "manufacturing_draft_current_project"},
                                          {"schemaVersion", 1},
                                          {"raw", "{\"tag\":\"current-project\",\"data\":\"{}\"}"}});
  }
  App app(test::optionsAt(dir));
  ManufacturingStore store(app.objects());
  EXPECT_FALSE(app.objects()->manufacturingReady());
  // An empty result would mean that no draft exists and would invite a new one, so a damaged
  // document has to throw.
  EXPECT_THROW(store.readDraft(CURRENT_PROJECT_TAG), UserError);
  EXPECT_NE(writeOutcome(store, draftFor(CURRENT_PROJECT_TAG, 1500)), std::nullopt)
      << "nothing is written over a document that failed its check";
}

TEST_F(ManufacturingStoreTest, TheEarlierSingleDraftStillServesItsOwnSource) {
  {
    App app(test::optionsAt(dir));
    // This stores a draft under the plain name "draft", with its source given only by the tag
    // inside. Reading must compare that tag: the import finds width 1800, and the current project
    // finds nothing.
    app.objects()->commitManufacturingRaw("draft", draftFor(EXTERNAL_IMPORT_TAG, 1800).dump());
  }
  App app(test::optionsAt(dir));
  ManufacturingStore store(app.objects());
  EXPECT_FALSE(store.readDraft(CURRENT_PROJECT_TAG));
  EXPECT_EQ((*store.readDraft(EXTERNAL_IMPORT_TAG))["stock"]["width"], 1800);
}

} // namespace
} // namespace pf::app
