// The sync state of the object database: what a push result and a pulled change do to the records, the
// outbox and the cursor, without any network.
#include "store/database.hpp"
#include "store/object_storage.hpp"
#include "store/sync_store.hpp"
#include "support/test_paths.hpp"

#include <gtest/gtest.h>

using pf::Json;
using namespace pf::store;

namespace {

// Puts an ObjectStorage and a SyncStore on one database, so that what one writes the other sees.
// Both read the same counter, which moves on by one at each reading, so no two readings give the
// same time and queued changes have a definite order. db is declared before both stores because
// they are built on it.
class SyncStoreTest : public ::testing::Test {
protected:
  std::filesystem::path dir =
      pf::test::scratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  Database db{dir / "plyforge.sqlite3"};
  std::int64_t now = 1700000000000;
  ObjectStorage storage{db, [this] { return now++; }};
  SyncStore sync{db, [this] { return now++; }};

  // Going through a vector makes sure that a single record becomes a list of one and is not taken
  // for the log itself.
  void save(std::initializer_list<Json> items) { save(Json(std::vector<Json>(items))); }
  void save(const Json& log) { storage.mirrorSnapshot(Json{{"unit", 0}, {"log", log}}); }
  static Json record(const std::string& id, const std::string& note) {
    return Json{{"id", id}, {"k", "t1"}, {"note", note}};
  }
  // A missing record reads as null, so tests check for absence with is_null.
  Json stored(const std::string& id) { return storage.getObject("records", id).value_or(Json()); }
  // Pushes the whole outbox and answers it with `results`.
  PushApplied answer(const Json& results) { return sync.applyPushResults(sync.outboxPage(100), results); }
};

} // namespace

TEST_F(SyncStoreTest, PushResultsAcknowledgeRebaseOrMoveToAConflictCopy) {
  storage.setSyncEnabled(true);
  save({record("r1", "a"), record("r2", "b"), record("r3", "c")});
  // Taking a page does not remove anything from the outbox. sent keeps the entries as they were
  // pushed, so the later edit of r1 gets a different change.
  auto sent = sync.outboxPage(100);
  ASSERT_EQ(sent.size(), 3u);
  save({record("r1", "a2"), record("r2", "b"), record("r3", "c")}); // r1 edited while its push is in flight
  // Results are matched to the sent entries by position: r1 gets revision 4, r2 ends in a conflict
  // and r3 gets revision 2.
  PushApplied applied = sync.applyPushResults(
      sent,
      Json::parse(R"([{"rev": 4}, {"rev": 1, "conflict": true, "stored_id": "r2:conflict:1"}, {"rev": 2}])"));
  EXPECT_EQ(applied.results, 3);
  EXPECT_EQ(applied.conflicts, 1);
  EXPECT_FALSE(applied.malformed);

  auto left = storage.getOutbox();
  ASSERT_EQ(left.size(), 1u) << "only the newer change of r1 stays queued";
  EXPECT_EQ(left[0]["record_id"], "r1");
  EXPECT_EQ(left[0]["base_rev"], 4) << "rebased on the revision its first change got";
  EXPECT_EQ(stored("r1")["__syncRev"], 4);
  EXPECT_TRUE(stored("r2").is_null());
  // The local version of r2 lives on under the id that the service gave it, with its content
  // unchanged. The old id is remembered as moved, which is what keeps the next snapshot from
  // creating r2 again.
  EXPECT_EQ(stored("r2:conflict:1")["sync_conflict"], true);
  EXPECT_EQ(stored("r2:conflict:1")["note"], "b");
  EXPECT_EQ(stored("r3")["__syncRev"], 2);
  EXPECT_EQ(sync.movedIds("record"), std::set<std::string>{"r2"});

  // A snapshot that still carries the moved id does not bring it back.
  save({record("r1", "a2"), record("r2", "b"), record("r3", "c")});
  EXPECT_TRUE(stored("r2").is_null());
}

TEST_F(SyncStoreTest, AnAnswerThatIsNoAcknowledgementLeavesTheChangeQueued) {
  storage.setSyncEnabled(true);
  save({record("r1", "a"), record("r2", "b")});
  struct Case {
    const char* results;
    std::size_t queued;
    bool malformed;
  };
  // The cases run one after another on the same outbox, so their order matters. The malformed
  // answer leaves both changes, the short one acknowledges the first, and the last leaves the
  // remaining one queued.
  const Case cases[] = {
      {R"([{"conflict": false}, {"rev": "7"}])", 2, true}, // no numeric rev
      {R"([{"rev": 1}])", 1, false},                       // a short answer acknowledges what it answers
      {R"({"rev": 1})", 1, false},                         // not a list: nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.results);
    PushApplied applied = answer(Json::parse(c.results));
    EXPECT_EQ(applied.malformed, c.malformed);
    EXPECT_EQ(storage.getOutbox().size(), c.queued);
  }
}

TEST_F(SyncStoreTest, ARecordDeletedWhileItsPushWasInFlightIsDeletedOnTheServiceToo) {
  storage.setSyncEnabled(true);
  save({record("r1", "a")});
  auto sent = sync.outboxPage(100);
  storage.remove("record", "r1"); // never synced: leaves no trace of its own
  EXPECT_TRUE(storage.getOutbox().empty());
  // The service has stored r1 although it is gone here. The late acknowledgement finds no local
  // record and queues a deletion based on the revision just assigned, 1; otherwise a later pull
  // could bring the record back.
  sync.applyPushResults(sent, Json::parse(R"([{"rev": 1}])"));
  auto left = storage.getOutbox();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0]["deleted"], true);
  EXPECT_EQ(left[0]["base_rev"], 1);
}

TEST_F(SyncStoreTest, PulledChangesSkipPendingAndUnsentEditsAndIgnoreOlderRevisions) {
  storage.setSyncEnabled(true);
  save({record("r1", "mine"), record("r2", "two"), record("r3", "three")});
  // Brings all three records to revision 5 with nothing pending, the base against which the pulled
  // revisions are judged.
  answer(Json::parse(R"([{"rev": 5}, {"rev": 5}, {"rev": 5}])"));
  ASSERT_TRUE(storage.getOutbox().empty());
  save({record("r1", "edited, not sent"), record("r2", "two"), record("r3", "three")});

  // Each entry takes a different path. r1 has a queued edit and is skipped, r2 arrives with
  // revision 4 against the stored 5, r3 is deleted, and r4 is new. r5 gets its conflict flag from
  // the form of its id, as its payload does not carry one.
  PullApplied pulled = sync.applyPulled(Json::parse(R"([
    {"id": "r1", "kind": "record", "rev": 6, "cursor": 10, "deleted": false, "payload": {"note": "theirs"}},
    {"id": "r2", "kind": "record", "rev": 4, "cursor": 11, "deleted": false, "payload": {"note": "older"}},
    {"id": "r3", "kind": "record", "rev": 6, "cursor": 12, "deleted": true, "payload": null},
    {"id": "r4", "kind": "record", "rev": 1, "cursor": 13, "deleted": false, "payload": {"note": "new"}},
    {"id": "x1", "kind": "setting", "rev": 1, "cursor": 14, "deleted": false, "payload": {}},
    {"id": "r5:conflict:1", "kind": "record", "rev": 1, "cursor": 15, "deleted": false, "payload": {"note": "copy"}}
  ])"));
  // The smallest cursor among the skipped changes, here that of r1, tells the caller from where
  // the changes have to be pulled again.
  EXPECT_EQ(pulled.lowestSkipped, 10);
  EXPECT_EQ(pulled.removed, std::vector<std::string>{"record:r3"});
  EXPECT_EQ(stored("r1")["note"], "edited, not sent") << "a pending edit is never replaced";
  EXPECT_EQ(stored("r2")["note"], "two") << "an older revision is ignored";
  EXPECT_TRUE(stored("r3").is_null());
  EXPECT_EQ(stored("r4")["note"], "new");
  EXPECT_EQ(stored("r4")["__syncRev"], 1);
  EXPECT_EQ(stored("r5:conflict:1")["sync_conflict"], true);

  // An edit made while sync was off (no outbox entry) is protected the same way: it is queued instead.
  storage.setSyncEnabled(false);
  save({record("r1", "edited, not sent"), record("r2", "two, offline"), record("r4", "new")});
  // Only r1 is queued, from the time when sync was on. The offline edit of r2 is stored but has no
  // entry yet.
  EXPECT_EQ(storage.getOutbox().size(), 1u);
  pulled = sync.applyPulled(Json::parse(
      R"([{"id": "r2", "kind": "record", "rev": 9, "cursor": 20, "deleted": false, "payload": {"note": "theirs"}}])"));
  EXPECT_EQ(pulled.lowestSkipped, 20);
  EXPECT_EQ(stored("r2")["note"], "two, offline");
  // Pulling r2 found content that was never sent, so the local edit was queued next to r1 and the
  // pulled version was not applied.
  EXPECT_EQ(storage.getOutbox().size(), 2u);
}

TEST_F(SyncStoreTest, TheSyncStateBelongsToOneAccount) {
  EXPECT_FALSE(sync.bindAccount("a@example.com")) << "the first account adopts the state";
  storage.setSyncEnabled(true);
  save({record("r1", "a")});
  sync.setCursor(42, "a@example.com");
  EXPECT_FALSE(sync.bindAccount("a@example.com"));
  EXPECT_EQ(sync.cursor().cursor, 42);
  EXPECT_EQ(storage.getOutbox().size(), 1u);

  // True means that the state belonged to another account and was reset: the cursor falls from 42
  // to 0 and the queue is emptied.
  EXPECT_TRUE(sync.bindAccount("b@example.com"));
  EXPECT_EQ(sync.cursor().cursor, 0);
  EXPECT_EQ(sync.cursor().account, "b@example.com");
  EXPECT_TRUE(storage.getOutbox().empty()) << "the first account's queue is not pushed into the second";
  // r1 was never acknowledged, yet it is not offered to the new account either. Without this, the
  // first account's records would reach the second by a detour.
  EXPECT_EQ(sync.queueUnsynced(), 0);
  EXPECT_EQ(stored("r1")["note"], "a") << "local records stay";
}

TEST_F(SyncStoreTest, OutboxPagesAreOldestFirstAndAtMostTheLimit) {
  storage.setSyncEnabled(true);
  Json log = Json::array();
  for (int i = 0; i < 250; ++i)
    log.push_back(record("r" + std::to_string(1000 + i), "n"));
  save(log);
  // 250 changes are waiting, so the limit decides the page size. The loop below compares each
  // entry with the one before it, starting at the second.
  auto page = sync.outboxPage(100);
  ASSERT_EQ(page.size(), 100u);
  for (std::size_t i = 1; i < page.size(); ++i)
    EXPECT_LE(page[i - 1]["created_at"].get<std::int64_t>(), page[i]["created_at"].get<std::int64_t>());
}
