/*
 * Pushes record changes to a running service and pulls them back, checking revisions, conflict
 * copies, deletions, resent pushes, paging and the separation of accounts. A push names the
 * revision each change was based on; the tests compare the result returned for it with what a full
 * pull then shows. change and pushBody build the requests, and pullAll follows the returned cursor
 * until no page is left. The last tests check that batching changes, or pushing them from many
 * threads at once, neither loses nor doubles an edit.
 */
#include "service_harness.hpp"

#include <gtest/gtest.h>

#include <barrier>
#include <map>
#include <set>
#include <thread>

using pf::Json;
using namespace pf::test;

namespace {

// A null payload is what makes a change a deletion, so change("r1", 2, nullptr) deletes r1 based
// on revision 2. A base revision of 0 is used for records that do not exist yet.
Json change(const std::string& id, long long baseRev, const Json& payload,
            const std::string& kind = "record") {
  return {{"id", id},
          {"kind", kind},
          {"base_rev", baseRev},
          {"payload", payload},
          {"deleted", payload.is_null()}};
}

Json pushBody(const Json& changes) {
  return {{"device_id", "dev-test"}, {"changes", changes}};
}

// Every change of the account after the cursor, page by page.
std::vector<Json> pullAll(const ServiceProcess& s, const std::string& at, long long cursor = 0,
                          int limit = 200) {
  std::vector<Json> out;
  // Caps the walk at 1000 pages, so a has_more that stays true cannot hang the test.
  for (int guard = 0; guard < 1000; ++guard) {
    Reply r = s.get("/api/v2/sync?cursor=" + std::to_string(cursor) + "&limit=" + std::to_string(limit), at);
    EXPECT_EQ(r.status, 200) << r.text;
    // EXPECT only records the failure, and ASSERT cannot be used in a function that returns a
    // value, so the loop is left by hand before the body is read.
    if (r.status != 200) break;
    for (const auto& c : r.body["changes"])
      out.push_back(c);
    // The next page starts from the cursor the service returned, not from one computed here.
    cursor = r.body["cursor"].get<long long>();
    if (!r.body["has_more"].get<bool>()) break;
  }
  return out;
}

} // namespace

TEST(ServiceSync, RevisionsConflictCopiesAndTombstones) {
  TestDatabase db;
  ServiceProcess s(db, {"--attempts-per-address", "10000"});
  const std::string at = signIn(s, "sync@shop.example").accessToken;

  struct Step {
    const char* what;
    Json change;
    long long rev;
    bool conflict;
    bool copy; // stored_id present and contains ":conflict:"
  };
  // Rows build on each other and must run in order. r1 goes to 1, then 2; the stale edit is stored
  // as a copy with its own revision 1 and leaves r1 at 2, which is why the deletion based on 2
  // succeeds and gives 3. The template shares the id but counts its own revisions.
  const std::vector<Step> steps = {
      {"new record", change("r1", 0, {{"name", "Tee A"}}), 1, false, false},
      {"edit on the current revision", change("r1", 1, {{"name", "Tee B"}}), 2, false, false},
      {"edit on an old revision", change("r1", 1, {{"name", "Tee C"}}), 1, true, true},
      {"new template, same id as a record", change("r1", 0, {{"name", "Template"}}, "template"), 1, false,
       false},
      {"deletion on the current revision", change("r1", 2, nullptr), 3, false, false},
      {"edit of the deleted record on an old revision", change("r1", 2, {{"name", "Tee D"}}), 1, true, true},
      {"another new record", change("t9", 0, {{"name", "x"}}), 1, false, false},
  };
  for (const auto& st : steps) {
    Reply r = s.post("/api/v2/sync", pushBody(Json::array({st.change})), at);
    ASSERT_EQ(r.status, 200) << st.what << ": " << r.text;
    ASSERT_EQ(r.body["results"].size(), 1u);
    const Json& res = r.body["results"][0];
    EXPECT_EQ(res["rev"].get<long long>(), st.rev) << st.what;
    EXPECT_EQ(res["conflict"].get<bool>(), st.conflict) << st.what;
    EXPECT_EQ(res.contains("stored_id"), st.copy) << st.what;
    if (st.copy) {
      EXPECT_NE(res["stored_id"].get<std::string>().find(":conflict:"), std::string::npos);
    }
  }
  // t9 is now at revision 1; another device edits it to 2; a deletion based on 1 keeps the edit.
  ASSERT_EQ(s.post("/api/v2/sync", pushBody(Json::array({change("t9", 1, {{"name", "y"}})})), at).status,
            200);
  // A stale deletion has no content to save, so it reports the conflict with the record's current
  // revision 2 and makes no copy; the count of copies below confirms that.
  Reply lateDelete = s.post("/api/v2/sync", pushBody(Json::array({change("t9", 1, nullptr)})), at);
  EXPECT_EQ(lateDelete.body["results"][0]["conflict"], true);
  EXPECT_EQ(lateDelete.body["results"][0]["rev"], 2);

  auto all = pullAll(s, at);
  std::map<std::string, Json> latest; // kind/id -> change
  long long lastCursor = 0;
  for (const auto& c : all) {
    EXPECT_GT(c["cursor"].get<long long>(), lastCursor) << "cursor grows";
    lastCursor = c["cursor"].get<long long>();
    // The kind is part of the key because record r1 and template r1 are different entries.
    latest[c["kind"].get<std::string>() + "/" + c["id"].get<std::string>()] = c;
  }
  // r1 was changed three times but may be listed only once. A second listing would overwrite its
  // map entry and leave the map smaller than the list.
  EXPECT_EQ(latest.size(), all.size()) << "each record appears once, at its newest change";
  ASSERT_TRUE(latest.count("record/r1"));
  EXPECT_EQ(latest["record/r1"]["deleted"], true);
  EXPECT_TRUE(latest["record/r1"]["payload"].is_null());
  EXPECT_EQ(latest["record/r1"]["rev"], 3);
  EXPECT_EQ(latest["template/r1"]["payload"]["name"], "Template");
  EXPECT_EQ(latest["record/t9"]["payload"]["name"], "y");
  int copies = 0;
  for (const auto& [key, c] : latest)
    if (key.find(":conflict:") != std::string::npos) {
      ++copies;
      EXPECT_EQ(c["deleted"], false);
      EXPECT_EQ(c["rev"], 1);
    }
  // One copy for each of the two stale edits in the table.
  EXPECT_EQ(copies, 2);
}

TEST(ServiceSync, AResentPushIsAnsweredAsBeforeAndStoredOnce) {
  TestDatabase db;
  ServiceProcess s(db, {"--attempts-per-address", "10000"});
  const std::string at = signIn(s, "resend@shop.example").accessToken;
  ASSERT_EQ(s.post("/api/v2/sync", pushBody(Json::array({change("r1", 0, {{"v", 1}})})), at).status, 200);
  // Mixes an edit, a new record and the deletion of a record that was never stored. After the
  // first push r1 is at revision 2, so the same edit based on 1 would look stale if only revisions
  // were compared; the resend has to be recognised instead.
  const Json batch = pushBody(
      Json::array({change("r1", 1, {{"v", 2}}), change("r2", 0, {{"v", 1}}), change("r3", 0, nullptr)}));
  Reply first = s.post("/api/v2/sync", batch, at);
  ASSERT_EQ(first.status, 200) << first.text;
  // Taken before the resends, so that the whole stream, cursors included, can be compared
  // afterwards.
  const auto afterFirst = pullAll(s, at);
  for (int i = 0; i < 3; ++i) {
    Reply again = s.post("/api/v2/sync", batch, at);
    ASSERT_EQ(again.status, 200);
    EXPECT_EQ(again.body["results"], first.body["results"]);
  }
  EXPECT_EQ(first.body["results"][0]["rev"], 2);
  EXPECT_EQ(first.body["results"][0]["conflict"], false);
  const auto afterResends = pullAll(s, at);
  EXPECT_EQ(afterResends, afterFirst) << "nothing new in the change stream, no conflict copy";
  // A conflicting push sent again keeps its one copy.
  const Json stale = pushBody(Json::array({change("r1", 1, {{"v", "stale"}})}));
  // The two declarators are evaluated in order, so c1 is answered before c2 is sent.
  Reply c1 = s.post("/api/v2/sync", stale, at), c2 = s.post("/api/v2/sync", stale, at);
  EXPECT_EQ(c1.body["results"][0]["conflict"], true);
  EXPECT_EQ(c2.body["results"], c1.body["results"]);
  // Exactly one entry more than before: the conflict copy, stored by the first of the two pushes.
  EXPECT_EQ(pullAll(s, at).size(), afterFirst.size() + 1);
}

TEST(ServiceSync, PullPagesWithHasMoreAndAccountsAreSeparate) {
  TestDatabase db;
  ServiceProcess s(db, {"--attempts-per-address", "10000"});
  const std::string a = signIn(s, "a@shop.example").accessToken;
  const std::string b = signIn(s, "b@shop.example").accessToken;
  Json changes = Json::array();
  for (int i = 0; i < 100; ++i)
    changes.push_back(change("r" + std::to_string(i), 0, {{"i", i}}));
  ASSERT_EQ(s.post("/api/v2/sync", pushBody(changes), a).status, 200);
  // Makes 101 changes, one over the limit. The push is refused as a whole, and the count of 100
  // further down shows that r100 was not stored.
  changes.push_back(change("r100", 0, {{"i", 100}}));
  Reply tooMany = s.post("/api/v2/sync", pushBody(changes), a);
  EXPECT_EQ(tooMany.status, 400);
  EXPECT_EQ(tooMany.body.value("err", ""), "A push carries at most 100 changes.");

  Reply page = s.get("/api/v2/sync?cursor=0&limit=30", a);
  ASSERT_EQ(page.status, 200);
  EXPECT_EQ(page.body["changes"].size(), 30u);
  EXPECT_EQ(page.body["has_more"], true);
  // The page's cursor is that of its last change, index 29 of 30, so the next page starts right
  // after it.
  EXPECT_EQ(page.body["cursor"], page.body["changes"][29]["cursor"]);
  // 100 changes at 7 a page take 15 pages, 14 full ones and a last one of 2, so the walk also
  // covers a final page that is not full.
  auto paged = pullAll(s, a, 0, 7);
  ASSERT_EQ(paged.size(), 100u);
  // A set, so a change repeated across a page border would make it smaller than 100.
  std::set<std::string> ids;
  for (const auto& c : paged)
    ids.insert(c["id"].get<std::string>());
  EXPECT_EQ(ids.size(), 100u);
  // Pulling from the last position gives an empty page whose cursor stays where it was, so a
  // client that is up to date can keep asking with it.
  Reply end = s.get(
      "/api/v2/sync?cursor=" + std::to_string(paged.back()["cursor"].get<long long>()) + "&limit=200", a);
  EXPECT_TRUE(end.body["changes"].empty());
  EXPECT_EQ(end.body["has_more"], false);
  EXPECT_EQ(end.body["cursor"], paged.back()["cursor"]);
  // A limit above 200 is served as 200.
  EXPECT_EQ(s.get("/api/v2/sync?cursor=0&limit=100000", a).status, 200);

  EXPECT_TRUE(pullAll(s, b).empty()) << "another account sees nothing";
  // The first account already holds r1 at revision 1. A push based on 0 would conflict there, so
  // the clean result shows that ids are looked up per account.
  Reply bPush = s.post("/api/v2/sync", pushBody(Json::array({change("r1", 0, {{"mine", true}})})), b);
  EXPECT_EQ(bPush.body["results"][0]["conflict"], false)
      << "the same id in another account is its own record";
  EXPECT_EQ(s.get("/api/v2/sync?cursor=0&limit=200").status, 401);
  EXPECT_EQ(s.post("/api/v2/sync", pushBody(Json::array({change("x", 0, {{"a", 1}})})), "pfa_forged").status,
            401);
}

TEST(ServiceSync, OnePushOfManyChangesEndsAsTheSameChangesPushedOneByOne) {
  TestDatabase db;
  ServiceProcess s(db, {"--attempts-per-address", "10000"});
  const std::string single = signIn(s, "single@shop.example").accessToken;
  const std::string batched = signIn(s, "batched@shop.example").accessToken;
  // Changes to one record follow each other within the batch: its new revision, a stale edit that becomes
  // a conflict copy, a record of another kind with the same id, a deletion, and a second stale edit.
  const Json changes = Json::array(
      {change("r1", 0, {{"v", 1}}), change("r1", 1, {{"v", 2}}), change("r1", 1, {{"v", "stale"}}),
       change("r1", 0, {{"v", "t"}}, "template"), change("r2", 0, {{"v", 1}}), change("r1", 2, nullptr),
       change("r1", 2, {{"v", "late"}}), change("r2", 1, {{"v", 2}})});
  // Collects the result of each separate push in order, in the same shape as the results array of
  // the batch.
  Json oneByOne = Json::array();
  for (const auto& ch : changes) {
    Reply r = s.post("/api/v2/sync", pushBody(Json::array({ch})), single);
    ASSERT_EQ(r.status, 200) << r.text;
    oneByOne.push_back(r.body["results"][0]);
  }
  Reply all = s.post("/api/v2/sync", pushBody(changes), batched);
  ASSERT_EQ(all.status, 200) << all.text;
  // Compares whole results, including the stored_id of the conflict copies, so two accounts given
  // the same changes must arrive at the same copy ids.
  EXPECT_EQ(all.body["results"], oneByOne);
  const auto state = [&](const std::string& at) {
    std::map<std::string, Json> latest;
    // Takes each change by value so that its cursor can be removed; the position in the stream is
    // not part of the compared state.
    for (auto c : pullAll(s, at)) {
      c.erase("cursor");
      latest[c["kind"].get<std::string>() + "/" + c["id"].get<std::string>()] = c;
    }
    return latest;
  };
  const auto expected = state(single);
  // r1 ends deleted at revision 3, the "stale" and "late" edits each leave a copy, and with the
  // template and r2 that makes five.
  EXPECT_EQ(expected.size(), 5u) << "r1, its two conflict copies, the template and r2";
  EXPECT_EQ(state(batched), expected);
}

// Pushes of one account arrive at once: half of them edit the same record from the same old revision, the
// other half are one push sent again and again (an answer lost each time). The edits must all be kept, one
// as the record and the others as conflict copies; the resent push must be stored once and answered alike.
TEST(ServiceSync, PushesOfOneAccountAtOnceLoseNoEditAndStoreAResentPushOnce) {
  TestDatabase db;
  ServiceProcess s(db, {"--attempts-per-address", "10000"});
  const std::string at = signIn(s, "rush@shop.example").accessToken;
  constexpr int EDITS = 8, RESENDS = 8;
  const Json resent = pushBody(Json::array({change("same", 0, {{"v", "once"}})}));
  // Sized before any thread starts, so each thread writes its own element and no lock or
  // reallocation is involved.
  std::vector<Reply> edits(EDITS), resends(RESENDS);
  // The count must equal the number of threads started below, 16 here; with fewer arrivals those
  // waiting would never be released.
  std::barrier start(EDITS + RESENDS);
  std::vector<std::thread> clients;
  for (int i = 0; i < EDITS; ++i)
    clients.emplace_back([&, i] {
      // The body is built before the barrier, so that the requests leave as close together as
      // possible. i is captured by value because the loop changes it while the threads run.
      const Json body = pushBody(
          Json::array({change("shared", 0, {{"by", i}}), change("own" + std::to_string(i), 0, {{"by", i}})}));
      start.arrive_and_wait();
      edits[static_cast<std::size_t>(i)] = s.post("/api/v2/sync", body, at);
    });
  for (int i = 0; i < RESENDS; ++i)
    clients.emplace_back([&, i] {
      start.arrive_and_wait();
      resends[static_cast<std::size_t>(i)] = s.post("/api/v2/sync", resent, at);
    });
  // The replies may only be read once every thread has finished writing them.
  for (auto& t : clients)
    t.join();

  std::set<std::string> storedIds;
  int kept = 0;
  for (const Reply& r : edits) {
    ASSERT_EQ(r.status, 200) << r.text;
    const Json& shared = r.body["results"][0];
    // insert().second is false for an id already seen, so two edits sharing one conflict copy
    // would fail here.
    if (shared["conflict"].get<bool>())
      EXPECT_TRUE(storedIds.insert(shared["stored_id"].get<std::string>()).second) << r.text;
    else
      ++kept;
    // The exact comparison also rules out a stored_id: a thread's own record must be stored
    // plainly, even though the other change in the same push may conflict.
    EXPECT_EQ(r.body["results"][1], (Json{{"rev", 1}, {"conflict", false}})) << r.text;
  }
  EXPECT_EQ(kept, 1) << "one edit is the record, the others its conflict copies";
  for (const Reply& r : resends) {
    ASSERT_EQ(r.status, 200) << r.text;
    EXPECT_EQ(r.body["results"], Json::array({{{"rev", 1}, {"conflict", false}}})) << r.text;
  }

  // Keyed by id alone, which is enough because every change in this test has the same kind.
  std::map<std::string, Json> byId;
  for (const auto& c : pullAll(s, at))
    EXPECT_TRUE(byId.emplace(c["id"].get<std::string>(), c).second) << "listed twice: " << c["id"];
  // 17 entries: the shared record, its 7 conflict copies, 8 "own" records and the one resent
  // record.
  EXPECT_EQ(byId.size(), static_cast<std::size_t>(2 * EDITS + 1));
  // Gathers the distinct "by" values of the shared record and its copies. The "own" records carry
  // the same field and are left out, since they would fill the set even if an edit of the shared
  // record had been lost.
  std::set<int> editors;
  for (const auto& [id, c] : byId)
    if (id == "shared" || storedIds.count(id)) editors.insert(c["payload"]["by"].get<int>());
  EXPECT_EQ(editors.size(), static_cast<std::size_t>(EDITS))
      << "every edit of the shared record is kept once";
  EXPECT_EQ(byId["same"]["payload"], (Json{{"v", "once"}}));
  EXPECT_EQ(byId["same"]["rev"], 1);
}
