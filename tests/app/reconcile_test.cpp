/*
 * Checks how several application copies on one data folder merge their lists when they save. A
 * table drives reconcileList directly with the list held here, the stored list and the items as
 * last seen; the other tests open two or three App objects on one folder and let save() and
 * refreshFromOtherCopy() do the merging. A copy's state changes when it saves or refreshes, so the
 * order of those calls decides what each test proves. A later App on the same folder shows what
 * really reached the store.
 */
#include "app/app.hpp"
#include "app/app_store.hpp"
#include "app_fixture.hpp"

#include <gtest/gtest.h>

using pf::Json;
using namespace pf::app;

namespace {

// The id carries the moment as digits, which is what the merge sorts by when an item has no "at".
Json record(std::int64_t at, const std::string& note = "") {
  return Json{{"id", "r" + std::to_string(at)}, {"k", "t1"}, {"note", note}};
}

std::vector<std::string> ids(const std::vector<Json>& list) {
  std::vector<std::string> out;
  for (const auto& r : list)
    out.push_back(itemId(r));
  return out;
}

// Puts the item in front, as the lists run newest first, and trims before saving. A failed ASSERT
// here returns from this helper only; the calling test goes on.
void add(App& app, Json item) {
  auto& log = app.state().log;
  log.insert(log.begin(), std::move(item));
  if (log.size() > LOG_CAP) log.resize(LOG_CAP);
  ASSERT_TRUE(app.save());
}

constexpr std::int64_t T0 = 1700000000000;

} // namespace

// The last-seen copy settles conflicts: equal to mine means the stored copy wins, different means
// the edit made here wins. In the age row, "x" has age 0 and "r17" still follows it, so two digits
// are not taken as a moment; both count as 0 and keep their order.
TEST(Reconcile, ListRulesTable) {
  struct Case {
    const char* name;
    const char* mine;
    const char* saved;
    std::map<std::string, std::string> known; // id -> item text as last seen
    std::size_t cap;
    const char* expected;
  };
  const Case cases[] = {
      {"unknown additions on both sides survive, newest first",
       R"([{"id":"r1700000000002"}])",
       R"([{"id":"r1700000000003"},{"id":"r1700000000001"}])",
       {},
       60,
       R"([{"id":"r1700000000003"},{"id":"r1700000000002"},{"id":"r1700000000001"}])"},
      {"an item known here but gone from the store was deleted elsewhere",
       R"([{"id":"r1"},{"id":"r2"}])",
       R"([{"id":"r2"}])",
       {{"r1", R"({"id":"r1"})"}, {"r2", R"({"id":"r2"})"}},
       60,
       R"([{"id":"r2"}])"},
      {"an unchanged item takes the stored copy",
       R"([{"id":"r1","note":""}])",
       R"([{"id":"r1","note":"line 7"}])",
       {{"r1", R"({"id":"r1","note":""})"}},
       60,
       R"([{"id":"r1","note":"line 7"}])"},
      {"an item edited here keeps the edit",
       R"([{"id":"r1","note":"mine"}])",
       R"([{"id":"r1","note":"theirs"}])",
       {{"r1", R"({"id":"r1","note":""})"}},
       60,
       R"([{"id":"r1","note":"mine"}])"},
      {"items without an id are not kept",
       R"([{"k":"t1"},{"id":"r1"}])",
       R"([])",
       {},
       60,
       R"([{"id":"r1"}])"},
      {"age from at, else the id's digits, else 0; equal ages keep their order",
       R"([{"id":"x"},{"id":"t1700000000005"}])",
       R"([{"id":"y","at":1700000000009},{"id":"r17"}])",
       {},
       60,
       R"([{"id":"y","at":1700000000009},{"id":"t1700000000005"},{"id":"x"},{"id":"r17"}])"},
      {"the merged list is cut to the cap",
       R"([{"id":"r1700000000001"}])",
       R"([{"id":"r1700000000003"},{"id":"r1700000000002"}])",
       {},
       2,
       R"([{"id":"r1700000000003"},{"id":"r1700000000002"}])"},
  };
  for (const auto& c : cases) {
    std::map<std::string, Json> items;
    KnownItems known;
    // known holds pointers into items. Adding to a std::map does not move its existing elements,
    // so the earlier pointers stay valid.
    for (const auto& [id, text] : c.known)
      known[id] = &(items[id] = Json::parse(text));
    // Compared as text, so the order of items and of keys counts too.
    EXPECT_EQ(reconcileList(Json::parse(c.mine), Json::parse(c.saved), known, c.cap).dump(), c.expected)
        << c.name;
  }
}

TEST(Reconcile, ADeletionInOneWindowIsNotUndoneByTheOther) {
  auto dir = pf::test::freshDataDir("reconcile");
  App a(pf::test::optionsAt(dir));
  add(a, record(T0 + 1));
  add(a, record(T0 + 2));
  App b(pf::test::optionsAt(dir));
  ASSERT_EQ(b.state().log.size(), 2u);
  // b still holds both records in memory at this point. Its next save must read the missing one as
  // deleted elsewhere rather than as its own new addition.
  ASSERT_TRUE(a.deleteItem("record", "r" + std::to_string(T0 + 1)).ok);
  b.state().projectName = "Boiler 3";
  ASSERT_TRUE(b.save());
  EXPECT_EQ(ids(b.state().log), std::vector<std::string>{"r" + std::to_string(T0 + 2)});
  App c(pf::test::optionsAt(dir));
  EXPECT_EQ(ids(c.state().log), ids(b.state().log));
  EXPECT_EQ(c.state().projectName, "Boiler 3");
}

TEST(Reconcile, AnAdditionElsewhereSurvivesAFullListHere) {
  auto dir = pf::test::freshDataDir("reconcile");
  App a(pf::test::optionsAt(dir));
  // Fills the list to its cap with T0 up to T0+59, the newest in front.
  for (int i = 0; i < 60; ++i)
    a.state().log.insert(a.state().log.begin(), record(T0 + i));
  ASSERT_TRUE(a.save());
  App b(pf::test::optionsAt(dir));
  ASSERT_EQ(b.state().log.size(), 60u);
  add(a, record(T0 + 100)); // Y, the newest; a's own cap drops the oldest
  b.state().big = 1;
  // b still holds T0 to T0+59 while the store has T0+1 to T0+59 and T0+100. The merge must give
  // the stored 60 items, so T0 goes and the newcomer is not the one cut off.
  ASSERT_TRUE(b.save());
  ASSERT_EQ(b.state().log.size(), 60u);
  EXPECT_EQ(itemId(b.state().log.front()), "r" + std::to_string(T0 + 100));
  EXPECT_EQ(itemId(b.state().log.back()), "r" + std::to_string(T0 + 1)) << "b's oldest is gone";
}

TEST(Reconcile, AnEditElsewhereIsNotOverwrittenByAStaleCopy) {
  auto dir = pf::test::freshDataDir("reconcile");
  App a(pf::test::optionsAt(dir));
  add(a, record(T0 + 1));
  App b(pf::test::optionsAt(dir));
  a.state().log[0]["note"] = "line 7";
  ASSERT_TRUE(a.save());
  b.state().theme = "dark";
  // b has changed its theme but not the record, so its copy still equals what it last saw and
  // gives way to the stored note.
  ASSERT_TRUE(b.save());
  EXPECT_EQ(b.state().log[0]["note"], "line 7");
  App c(pf::test::optionsAt(dir));
  EXPECT_EQ(c.state().log[0]["note"], "line 7");
  EXPECT_EQ(c.state().theme, "dark");
}

TEST(Reconcile, AChangeByAnotherCopyIsNoticedAndMergedOnce) {
  auto dir = pf::test::freshDataDir("reconcile");
  App a(pf::test::optionsAt(dir));
  App b(pf::test::optionsAt(dir));
  // b has just loaded and nobody has saved since, so there is nothing to take in.
  EXPECT_FALSE(b.refreshFromOtherCopy());
  add(a, record(T0 + 1));
  // This save already merges a's record into b, which is why b lists both without a refresh.
  add(b, record(T0 + 2));
  EXPECT_EQ(ids(b.state().log),
            (std::vector<std::string>{"r" + std::to_string(T0 + 2), "r" + std::to_string(T0 + 1)}));
  EXPECT_TRUE(a.refreshFromOtherCopy());
  EXPECT_EQ(ids(a.state().log), ids(b.state().log));
  // The first refresh took in b's save; a second one without a new change must report nothing.
  EXPECT_FALSE(a.refreshFromOtherCopy());
}

// The merge does not keep items without an id, so an old record has to receive one or it would be
// lost. The database is closed at the end of the inner block, before the first App opens it.
TEST(Reconcile, ARecordWithoutAnIdGetsOnePermanentId) {
  auto dir = pf::test::freshDataDir("reconcile");
  {
    // as an older program (or the cloud) may have left it
    pf::store::Database db(pf::store::databasePath(dir));
    pf::store::KvStore(db).set("pf10", R"({"log":[{"k":"t1","note":"old"}]})");
  }
  std::string first;
  for (int start = 0; start < 3; ++start) {
    App again(pf::test::optionsAt(dir));
    ASSERT_EQ(again.state().log.size(), 1u);
    // The first start sets the id that the next two must read back. A new id at each start would
    // also leave a further copy in the object database, which the count of one rules out.
    if (start == 0) first = itemId(again.state().log[0]);
    EXPECT_EQ(itemId(again.state().log[0]), first);
    ASSERT_TRUE(again.save());
    EXPECT_EQ(again.objects()->getRecords().size(), 1u) << "mirrored under one id only";
  }
}
