#include "service_harness.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

using pf::Json;
using namespace pf::test;

// Two service processes on one database (the SQLite file, or one PostgreSQL database) take pushes for the
// same account at the same time: every change is stored once and the change stream stays one sequence.
TEST(ServiceSeveralProcesses, ConcurrentPushesOfOneAccountKeepOneChangeSequence) {
  TestDatabase db;
  ServiceProcess a(db, {"--attempts-per-address", "10000"});
  ServiceProcess b(db, {"--attempts-per-address", "10000"});
  const std::string token = signIn(a, "two@shop.example").accessToken;
  constexpr int PUSHES = 30, PER_PUSH = 5;
  auto pusher = [&](const ServiceProcess& s, const std::string& prefix, int& failures) {
    for (int p = 0; p < PUSHES; ++p) {
      Json changes = Json::array();
      for (int k = 0; k < PER_PUSH; ++k)
        changes.push_back({{"id", prefix + std::to_string(p * PER_PUSH + k)},
                           {"kind", "record"},
                           {"base_rev", 0},
                           {"payload", {{"p", p}}},
                           {"deleted", false}});
      if (s.post("/api/v2/sync", {{"device_id", prefix}, {"changes", changes}}, token).status != 200)
        ++failures;
    }
  };
  // A third client pulls all the while, as a device that syncs during the pushes: following its cursor it
  // must meet every change, none skipped by a position handed out before another became visible.
  std::atomic<bool> pushing{true};
  std::set<std::string> seenWhilePushing;
  auto follow = [&](long long& at) {
    for (bool more = true; more;) {
      Reply r = a.get("/api/v2/sync?cursor=" + std::to_string(at) + "&limit=50", token);
      if (r.status != 200) return;
      for (const auto& c : r.body["changes"])
        seenWhilePushing.insert(c["id"].get<std::string>());
      at = r.body["cursor"];
      more = r.body["has_more"];
    }
  };
  int failA = 0, failB = 0;
  long long followCursor = 0;
  std::thread tf([&] {
    while (pushing)
      follow(followCursor);
  });
  std::thread ta([&] { pusher(a, "a", failA); });
  std::thread tb([&] { pusher(b, "b", failB); });
  ta.join();
  tb.join();
  pushing = false;
  tf.join();
  follow(followCursor);
  EXPECT_EQ(failA + failB, 0);
  EXPECT_EQ(seenWhilePushing.size(), 2u * PUSHES * PER_PUSH) << "a change was skipped by a following pull";

  std::set<long long> cursors;
  std::set<std::string> ids;
  long long cursor = 0;
  for (bool more = true; more;) {
    Reply r = b.get("/api/v2/sync?cursor=" + std::to_string(cursor) + "&limit=200", token);
    ASSERT_EQ(r.status, 200);
    for (const auto& c : r.body["changes"]) {
      EXPECT_GT(c["cursor"].get<long long>(), cursor);
      cursors.insert(c["cursor"].get<long long>());
      ids.insert(c["id"].get<std::string>());
      EXPECT_EQ(c["rev"], 1);
    }
    cursor = r.body["cursor"];
    more = r.body["has_more"];
  }
  EXPECT_EQ(ids.size(), 2u * PUSHES * PER_PUSH);
  EXPECT_EQ(cursors.size(), ids.size()) << "every change has a position of its own";
  EXPECT_EQ(*cursors.rbegin(), static_cast<long long>(ids.size())) << "no gaps";
}
