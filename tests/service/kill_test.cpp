#include "service_harness.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <random>
#include <thread>

using pf::Json;
using namespace pf::test;

// The service is killed with SIGKILL while a client pushes, 50 times. The client behaves as the app does:
// a push that got no answer stays queued and is sent again, unchanged, once the service is back. Every
// answered change must be stored, and every resent one stored exactly once (never as a conflict copy of
// itself).
TEST(ServiceKill, PushesSurviveSigkillAndResendsAreStoredOnce) {
  TestDatabase db;
  ServiceProcess s(db, {"--attempts-per-address", "10000"});
  const std::string at = signIn(s, "kill@shop.example").accessToken;
  std::mt19937 rng(20261230);
  std::map<std::string, long long> answeredRev; // record id -> revision the service answered
  long long mainRev = 0; // one record edited by every push, on the revision last answered
  int pushes = 0, resent = 0;

  auto makePush = [&](int n) {
    Json changes = Json::array();
    for (int i = 0; i < 4; ++i)
      changes.push_back({{"id", "k" + std::to_string(n) + "_" + std::to_string(i)},
                         {"kind", "record"},
                         {"base_rev", 0},
                         {"payload", {{"push", n}, {"i", i}, {"filler", std::string(200, 'x')}}},
                         {"deleted", false}});
    changes.push_back({{"id", "main"},
                       {"kind", "record"},
                       {"base_rev", mainRev},
                       {"payload", {{"push", n}}},
                       {"deleted", false}});
    return Json{{"device_id", "dev-kill"}, {"changes", changes}};
  };
  auto apply = [&](const Json& body, const Reply& r) {
    ASSERT_EQ(r.body["results"].size(), body["changes"].size());
    for (std::size_t i = 0; i < body["changes"].size(); ++i) {
      const Json& res = r.body["results"][i];
      ASSERT_EQ(res["conflict"], false) << "a resent change became a conflict: " << r.text;
      ASSERT_FALSE(res.contains("stored_id"));
      const std::string id = body["changes"][i]["id"];
      answeredRev[id] = res["rev"].get<long long>();
      if (id == "main") mainRev = res["rev"].get<long long>();
    }
  };

  for (int trial = 0; trial < 50; ++trial) {
    std::atomic<bool> stop{false};
    std::optional<Json> unanswered;
    std::thread client([&] {
      while (!stop) {
        Json body = makePush(pushes);
        Reply r = s.post("/api/v2/sync", body, at);
        if (r.status != 200) {
          unanswered = body;
          return;
        }
        ++pushes;
        apply(body, r);
      }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + rng() % 40));
    s.killHard();
    stop = true;
    client.join();
    s.restart();
    if (unanswered) {
      Reply r = s.post("/api/v2/sync", *unanswered, at);
      ASSERT_EQ(r.status, 200) << r.text;
      ++pushes;
      ++resent;
      apply(*unanswered, r);
    }
  }
  ASSERT_GT(resent, 0) << "no push was ever caught by the kill";

  std::map<std::string, Json> stored;
  long long cursor = 0;
  for (;;) {
    Reply r = s.get("/api/v2/sync?cursor=" + std::to_string(cursor) + "&limit=200", at);
    ASSERT_EQ(r.status, 200);
    for (const auto& c : r.body["changes"]) {
      EXPECT_EQ(stored.count(c["id"]), 0u) << "listed twice: " << c["id"];
      stored[c["id"]] = c;
    }
    cursor = r.body["cursor"];
    if (!r.body["has_more"].get<bool>()) break;
  }
  EXPECT_EQ(stored.size(), answeredRev.size()) << "nothing stored that was not answered, no conflict copies";
  for (const auto& [id, rev] : answeredRev) {
    ASSERT_TRUE(stored.count(id)) << "answered but lost: " << id;
    EXPECT_EQ(stored[id]["rev"].get<long long>(), rev) << id;
  }
  EXPECT_EQ(mainRev, pushes) << "the edited record moved one revision per push";
  EXPECT_EQ(db.column("SELECT COUNT(*) FROM records"),
            std::vector<std::string>{std::to_string(answeredRev.size())});
}
