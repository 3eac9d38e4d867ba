/*
 * Checks how page snapshots turn into stored objects and what each change leaves in the sync
 * outbox. mirrorSnapshot takes the page's whole state; the tests then read back records,
 * templates, settings and queued changes, or go through remove and restore. putObject and raw SQL
 * plant states that a snapshot cannot produce, such as an already synced or a corrupt record.
 * Nesting documents follow a path of their own: they must be loaded before they can be read or
 * committed.
 */
#include "store/database.hpp"
#include "store/kv_store.hpp"
#include "store/object_storage.hpp"
#include "store/uuid.hpp"
#include "support/test_paths.hpp"

#include <gtest/gtest.h>
#include <regex>

using pf::Json;
using namespace pf::store;

namespace {

// Builds a new database per test, in a folder named after the running test. The member order
// matters: storage takes db, so db has to be built first and destroyed last. The clock stands
// still unless a test changes now, so timestamps can be compared exactly.
class ObjectStorageTest : public ::testing::Test {
protected:
  std::filesystem::path dir =
      pf::test::scratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  Database db{dir / "plyforge.sqlite3"};
  std::int64_t now = 1700000000000;
  ObjectStorage storage{db, [this] { return now; }};

  static Json snapshotWith(Json log, Json tpl = Json::array()) {
    return Json{{"unit", 0}, {"log", std::move(log)}, {"tpl", std::move(tpl)}};
  }
  static Json record(const std::string& id, const std::string& note = "") {
    return Json{{"id", id}, {"k", "t1"}, {"note", note}, {"vals", Json::object()}};
  }
};

} // namespace

// A record saved while sync is off is not queued then, but it is when sync is switched on: it was never
// sent, and a later pull must not take it for an unchanged copy.
TEST_F(ObjectStorageTest, OutboxFillsWhileSyncIsOnAndCatchesUpOnWhatChangedWhileOff) {
  storage.mirrorSnapshot(snapshotWith({record("r1")}));
  ASSERT_EQ(storage.getRecords().size(), 1u);
  EXPECT_TRUE(storage.getOutbox().empty());

  storage.setSyncEnabled(true);
  auto queued = storage.getOutbox();
  ASSERT_EQ(queued.size(), 1u) << "a record made while sync was off is queued when it is switched on";
  EXPECT_EQ(queued[0]["id"], "record:r1");
  // Saves the same content again. Comparing change_id shows that the entry itself was kept, which
  // the outbox size alone could not tell from a replacement.
  storage.mirrorSnapshot(snapshotWith({record("r1")}));
  ASSERT_EQ(storage.getOutbox().size(), 1u);
  EXPECT_EQ(storage.getOutbox()[0]["change_id"], queued[0]["change_id"])
      << "an unchanged record is not queued again";

  storage.mirrorSnapshot(snapshotWith({record("r1", "line 7")}));
  auto first = storage.getOutbox();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_NE(first[0]["change_id"], queued[0]["change_id"]);
  storage.mirrorSnapshot(snapshotWith({record("r1", "line 8")}));
  auto out = storage.getOutbox();
  ASSERT_EQ(out.size(), 1u) << "a newer change replaces the pending entry";
  EXPECT_EQ(out[0]["id"], "record:r1");
  EXPECT_EQ(out[0]["payload"]["note"], "line 8");
  // The record has no revision from the service yet, so its change is based on 0.
  EXPECT_EQ(out[0]["base_rev"], 0);
  EXPECT_EQ(out[0]["deleted"], false);
  EXPECT_NE(out[0]["change_id"], first[0]["change_id"]);
  EXPECT_FALSE(out[0]["payload"].contains("__syncRev"));
}

TEST_F(ObjectStorageTest, MirroredCopyKeepsItsRevisionConflictFlagAndHash) {
  Json synced = record("r1");
  synced["__syncRev"] = 3;
  synced["sync_conflict"] = true;
  // Writes the stored document directly, to stand for a copy that was synced at revision 3 and
  // marked as a conflict.
  storage.putObject("records", synced);
  storage.mirrorSnapshot(snapshotWith({record("r1", "edited")}));
  auto stored = storage.getObject("records", "r1");
  ASSERT_TRUE(stored);
  EXPECT_EQ((*stored)["__syncRev"], 3);
  EXPECT_EQ((*stored)["sync_conflict"], true);
  // The hash is the record's JSON text itself, not a digest. __syncRev and sync_conflict are left
  // out of it, so a change of sync state alone does not look like an edit.
  EXPECT_EQ((*stored)["__localHash"], R"({"id":"r1","k":"t1","note":"edited","vals":{}})");
  // the page never sees the private members
  EXPECT_FALSE(storage.getRecords()[0].contains("__syncRev"));
  EXPECT_FALSE(storage.getRecords()[0].contains("__localHash"));
}

// Sync is never switched on here: whether a removal queues a deletion depends on the stored
// revision. r1 has revision 3 and needs one, while r2 was never sent and needs none.
TEST_F(ObjectStorageTest, RemovalQueuesADeletionOnlyForSyncedRecordsAndRestoreUndoesItExactly) {
  Json synced = record("r1", "n");
  synced["__syncRev"] = 3;
  storage.putObject("records", synced);
  // r1 comes back without its private members, as the page would send it, and must keep revision 3
  // for the checks below.
  storage.mirrorSnapshot(snapshotWith({record("r1", "n"), record("r2")}));

  auto never = storage.remove("record", "r2");
  EXPECT_FALSE(never.queuedDeletion);
  EXPECT_TRUE(storage.getOutbox().empty()) << "a record that was never synced leaves no trace";

  auto removal = storage.remove("record", "r1");
  auto out = storage.getOutbox();
  ASSERT_EQ(out.size(), 1u);
  // The deletion carries the revision that the stored copy had, and no payload.
  EXPECT_EQ(out[0]["base_rev"], 3);
  EXPECT_EQ(out[0]["deleted"], true);
  EXPECT_TRUE(out[0]["payload"].is_null());
  EXPECT_FALSE(storage.getObject("records", "r1"));

  storage.restore(removal);
  EXPECT_TRUE(storage.getOutbox().empty()) << "the undo takes its deletion entry back";
  auto back = storage.getObject("records", "r1");
  ASSERT_TRUE(back);
  EXPECT_EQ((*back)["__syncRev"], 3) << "restored with its revision, not as a never-synced copy";
}

// r1 was never synced, so removing it drops its pending upload as well. The whole outbox is
// compared afterwards, so the entry has to return with its old change_id and not as a new change.
TEST_F(ObjectStorageTest, RestoreBringsBackThePendingChangeOfTheRecord) {
  storage.setSyncEnabled(true);
  storage.mirrorSnapshot(snapshotWith({record("r1", "a")}));
  auto pending = storage.getOutbox();
  auto removal = storage.remove("record", "r1");
  EXPECT_TRUE(storage.getOutbox().empty());
  storage.restore(removal);
  EXPECT_EQ(storage.getOutbox(), pending);
}

TEST_F(ObjectStorageTest, DroppedListItemsStayInTheDatabase) {
  Json log = Json::array();
  for (int i = 0; i < 61; ++i)
    log.push_back(record("r" + std::to_string(1700000000000 + i)));
  storage.mirrorSnapshot(snapshotWith(log));
  // A list that got shorter is not a deletion. After the first of 61 items is dropped from the
  // snapshot, the database still holds 61 records; removing one takes an explicit remove call.
  log.erase(log.begin());
  storage.mirrorSnapshot(snapshotWith(log));
  EXPECT_EQ(storage.getRecords().size(), 61u);
}

TEST_F(ObjectStorageTest, SettingsObjectCarriesTheSnapshotSettingsWithDefaults) {
  // Only four settings are given, so the others must appear with their defaults. modeChosen goes
  // in as 1 and is stored as true, while unit and big stay numbers.
  storage.mirrorSnapshot(Json{{"unit", 1}, {"big", 0}, {"theme", "dark"}, {"modeChosen", 1}});
  auto s = storage.getObject("settings", "app");
  ASSERT_TRUE(s);
  EXPECT_EQ(
      (*s)["value"].dump(),
      R"({"unit":1,"big":0,"theme":"dark","vals":{},"manufacturingMode":null,"modeChosen":true,)"
      R"("projectName":"","material":"","machine":null,"machineTemplates":[],"done":{},"wo":null,"rot":null})");
  EXPECT_EQ((*s)["updated_at"], now);
  storage.mirrorSnapshot(Json::array()); // not a record: nothing happens
  EXPECT_EQ(storage.getObject("settings", "app"), s);
}

TEST_F(ObjectStorageTest, NestingDocumentsAreValidatedOnLoadAndReadBackOnCommit) {
  // Reading before loadManufacturing is refused, so a document not loaded yet cannot be mistaken
  // for one that does not exist. After the load, a missing document simply reads as empty.
  EXPECT_THROW(storage.manufacturingRaw("draft"), pf::UserError);
  storage.loadManufacturing();
  EXPECT_FALSE(storage.manufacturingRaw("draft"));
  storage.commitManufacturingRaw("draft", R"({"tag":"a"})");
  auto second = storage.commitManufacturingRaw("draft", R"({"tag":"b"})");
  EXPECT_EQ(second.kind, "draft");
  EXPECT_EQ(second.updatedAt, now);
  EXPECT_EQ(storage.manufacturingRaw("draft"), R"({"tag":"b"})");

  // The two refusals differ in kind: the first value is a string whose content does not parse as
  // JSON, the second is not a string at all.
  const std::pair<Json, const char*> bad[] = {
      {Json("{not json"), "Nesting project data is corrupted"},
      {Json(5), "Invalid manufacturing data write parameters"},
  };
  for (const auto& [value, message] : bad) {
    try {
      storage.commitManufacturingRaw("draft", value);
      ADD_FAILURE() << value;
    } catch (const pf::UserError& e) {
      EXPECT_STREQ(e.what(), message);
    }
  }
  EXPECT_EQ(storage.manufacturingRaw("draft"), R"({"tag":"b"})") << "a refused commit changes nothing";
  // "sheets" is not a known kind of document, which is an error and not an empty result.
  EXPECT_THROW(storage.manufacturingRaw("sheets"), pf::UserError);

  // a fresh start reads the committed text back; null deletes it
  ObjectStorage again(db);
  // A second ObjectStorage on the same database has its own loaded state, so it needs its own load
  // before it can read.
  again.loadManufacturing();
  EXPECT_EQ(again.manufacturingRaw("draft"), R"({"tag":"b"})");
  again.commitManufacturingRaw("draft", nullptr);
  EXPECT_FALSE(again.manufacturingRaw("draft"));
}

// The damaged document is the workgroups one, yet committing a draft fails with the same message:
// a failed load blocks the other kinds too, and nothing is written over data that could not be
// read.
TEST_F(ObjectStorageTest, AStoredNestingDocumentThatIsNotTextFailsTheLoadAndEveryCommit) {
  storage.putObject("meta",
                    Json{{"id", "manufacturing_workgroups_current"}, {"schemaVersion", 1}, {"raw", 42}});
  try {
    storage.loadManufacturing();
    FAIL();
  } catch (const pf::UserError& e) {
    EXPECT_STREQ(e.what(), "Invalid manufacturing data structure: workgroups");
  }
  EXPECT_FALSE(storage.manufacturingReady());
  try {
    storage.commitManufacturingRaw("draft", "{}");
    FAIL();
  } catch (const pf::UserError& e) {
    EXPECT_STREQ(e.what(), "Invalid manufacturing data structure: workgroups");
  }
}

TEST_F(ObjectStorageTest, ACorruptStoredObjectIsRefusedNotTreatedAsEmpty) {
  // Raw SQL is used because the text is not valid JSON and could not be passed as a Json object.
  db.exec("INSERT INTO records (id, doc) VALUES ('r9', '{broken')");
  EXPECT_THROW(storage.getRecords(), StoreError);
  // Even a snapshot that holds only r1 is refused while r9 cannot be parsed.
  EXPECT_THROW(storage.mirrorSnapshot(snapshotWith({record("r1")})), StoreError);
}

TEST_F(ObjectStorageTest, ItemsWithoutAnIdStillGetStored) {
  // The number and the text are not objects and are dropped. The object without an id is kept
  // under a generated version 4 UUID, recognisable by the 4 that opens the third group and the 8,
  // 9, a or b that opens the fourth.
  storage.mirrorSnapshot(snapshotWith({Json{{"k", "t1"}}, 7, "text"}));
  auto records = storage.getRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_TRUE(
      std::regex_match(records[0]["id"].get<std::string>(),
                       std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
}

TEST_F(ObjectStorageTest, AnItemWithoutAnIdKeepsTheIdItWasGivenFirst) {
  storage.setSyncEnabled(true);
  const Json idless{{"k", "t1"}, {"note", "boiler"}, {"vals", Json::object()}};
  // The page never learns the generated id and sends the item without one each time. A new id per
  // save would leave four records after three rounds: three copies of the item and r1. The
  // expected outbox of 3 is two records and one template.
  for (int save = 0; save < 3; ++save)
    storage.mirrorSnapshot(snapshotWith({idless, record("r1")}, {Json{{"name", "Boiler"}, {"k", "t1"}}}));
  EXPECT_EQ(storage.getRecords().size(), 2u);
  EXPECT_EQ(storage.getTemplates().size(), 1u);
  EXPECT_EQ(storage.getOutbox().size(), 3u) << "one upload per item, not one per save";
}

TEST(Uuid, IsVersionFourAndUnique) {
  std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    auto u = randomUuid();
    EXPECT_TRUE(std::regex_match(u, form)) << u;
    // insert reports false in second when the value was already in the set, so a repeated id fails
    // here.
    EXPECT_TRUE(seen.insert(u).second);
  }
}
