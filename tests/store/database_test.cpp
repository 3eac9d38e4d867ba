/*
 * Checks the database file itself: its creation and schema version, how one connection notices the
 * commits of another, how refused writes and damaged files are reported, and where the file is
 * placed. Each test but the last works in its own scratch folder, with KvStore as the simplest way
 * to write something. The last one changes process-wide environment variables and puts them back
 * at the end.
 */
#include "store/database.hpp"
#include "store/kv_store.hpp"
#include "support/test_paths.hpp"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

using namespace pf::store;

TEST(Database, CreatesEveryStoreInWalModeAtVersionTwo) {
  auto dir = pf::test::scratchDir("db-create");
  // The test does not create "nested", so opening the database has to make the missing folder.
  Database db(dir / "nested" / "plyforge.sqlite3");
  auto mode = db.prepare("PRAGMA journal_mode");
  ASSERT_TRUE(mode.step());
  EXPECT_EQ(mode.text(0), "wal");
  auto version = db.prepare("PRAGMA user_version");
  ASSERT_TRUE(version.step());
  EXPECT_EQ(version.integer(0), 2);
  // The inner query sorts the names before they are joined, which lets the result be compared with
  // one fixed string.
  auto tables = db.prepare("SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master "
                           "WHERE type = 'table' ORDER BY name)");
  ASSERT_TRUE(tables.step());
  EXPECT_EQ(tables.text(0), "kv,meta,records,settings,sync_outbox,sync_synced,templates");
}

TEST(Database, NoticesACommitOfAnotherConnectionOnce) {
  auto dir = pf::test::scratchDir("db-version");
  Database a(dir / "plyforge.sqlite3");
  Database b(dir / "plyforge.sqlite3");
  KvStore ka(a), kb(b);
  EXPECT_FALSE(b.changedElsewhere());
  ka.set("pf10", "{}");
  // Asking also resets the answer: the first call reports the commit and the next one is false
  // until another connection commits again.
  EXPECT_TRUE(b.changedElsewhere());
  EXPECT_FALSE(b.changedElsewhere());
  kb.set("pf10", "{\"unit\":1}");
  EXPECT_FALSE(b.changedElsewhere()) << "its own writes are not a change made elsewhere";
  EXPECT_TRUE(a.changedElsewhere());
  EXPECT_EQ(ka.get("pf10"), "{\"unit\":1}");
}

TEST(Database, AFullDiskOrReadOnlyFileRefusesTheWriteAndKeepsTheOldValue) {
  auto dir = pf::test::scratchDir("db-full");
  auto file = dir / "plyforge.sqlite3";
  {
    Database db(file);
    KvStore kv(db);
    kv.set("pf10", "old");
    // The database may not grow beyond its current pages: the next big write finds the disk full.
    db.exec("PRAGMA max_page_count = " + std::to_string([&] {
              auto s = db.prepare("PRAGMA page_count");
              s.step();
              return s.integer(0);
            }()));
    try {
      kv.set("pf10", std::string(200000, 'x'));
      FAIL() << "the write should have been refused";
    } catch (const StoreError& e) {
      EXPECT_NE(std::string(e.what()).find("full"), std::string::npos) << e.what();
    }
    // The failed write must leave the earlier value readable on the same connection.
    EXPECT_EQ(kv.get("pf10"), "old");
  }
  // The first connection was closed at the end of the block above, so this one reads what was
  // really left in the file.
  Database ro(file, Database::Options{.readOnly = true});
  KvStore kv(ro);
  EXPECT_THROW(kv.set("pf10", "new"), StoreError);
  EXPECT_EQ(kv.get("pf10"), "old");
}

TEST(Database, AFileThatIsNotADatabaseFailsToOpenWithASentence) {
  auto dir = pf::test::scratchDir("db-garbage");
  std::ofstream(dir / "plyforge.sqlite3") << "this is not a database file at all, just some text\n"
                                          << std::string(4096, 'z');
  try {
    Database db(dir / "plyforge.sqlite3");
    FAIL();
  } catch (const StoreError& e) {
    // rfind with position 0 can only match at the start, so this tests for a prefix.
    EXPECT_EQ(std::string(e.what()).rfind("The local database ", 0), 0u) << e.what();
  }
}

TEST(Database, DataFolderFollowsTheOverrideThenTheEnvironment) {
  const char* oldData = std::getenv("PLYFORGE_DATA_DIR");
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  // Copies are kept because later setenv calls may invalidate the pointers that getenv returned.
  std::string keepData = oldData ? oldData : "", keepXdg = oldXdg ? oldXdg : "";
  setenv("XDG_DATA_HOME", "/tmp/xdg", 1);
  unsetenv("PLYFORGE_DATA_DIR");
  EXPECT_EQ(databasePath(), "/tmp/xdg/plyforge/plyforge.sqlite3");
  setenv("PLYFORGE_DATA_DIR", "/tmp/pfdata", 1);
  EXPECT_EQ(databasePath(), "/tmp/pfdata/plyforge.sqlite3");
  // An explicit folder wins even though PLYFORGE_DATA_DIR is still set.
  EXPECT_EQ(databasePath(std::filesystem::path("/opt/x")), "/opt/x/plyforge.sqlite3");
  // A variable that was unset before is removed again, as an empty value would not be the same
  // state.
  oldData ? setenv("PLYFORGE_DATA_DIR", keepData.c_str(), 1) : unsetenv("PLYFORGE_DATA_DIR");
  oldXdg ? setenv("XDG_DATA_HOME", keepXdg.c_str(), 1) : unsetenv("XDG_DATA_HOME");
}
