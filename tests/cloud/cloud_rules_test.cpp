// The cloud layer's rules that need no service: which addresses may be used, the device sign-in text, the
// version comparison and the cleaning of notices.
#include "base/error.hpp"
#include "cloud/device_login.hpp"
#include "cloud/notices.hpp"
#include "cloud/service_url.hpp"
#include "cloud/update_check.hpp"

#include <gtest/gtest.h>

using namespace pf::cloud;
using pf::Json;

// https is accepted for any host and plain http only for this machine: the loopback range,
// localhost or the IPv6 loopback. The host must match as a whole, so a name that merely begins
// like a loopback address is refused, as is one with a user name in front. A slash at the end is
// dropped, so paths can be appended.
TEST(CloudRules, ServiceAddresses) {
  struct Case {
    const char* url;
    const char* used; // nullptr: refused
  };
  const Case cases[] = {
      {"https://cloud.example.com/", "https://cloud.example.com"},
      {"https://cloud.example.com:8443/base", "https://cloud.example.com:8443/base"},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
      {"http://127.9.9.9", "http://127.9.9.9"},
      {"http://localhost:1/", "http://localhost:1"},
      {"http://[::1]:9", "http://[::1]:9"},
      {"http://cloud.example.com", nullptr},
      {"http://128.0.0.1", nullptr},
      {"http://127.0.0.1.example.com", nullptr},
      {"http://user@127.0.0.1", nullptr},
      {"ftp://127.0.0.1", nullptr},
      {"cloud.example.com", nullptr},
      {"https://", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    if (c.used)
      EXPECT_EQ(checkedServiceUrl(c.url), c.used);
    else
      EXPECT_THROW(checkedServiceUrl(c.url), pf::UserError);
  }
}

// The text has three fields split by bars, and the id must be digits. The refused ones each break
// one rule: a missing or empty field, a letter in the id, a further bar, a line break, or another
// version in the prefix.
TEST(CloudRules, DeviceSignInMessage) {
  EXPECT_EQ(deviceLoginMessage("42", "abc"), "qkrtz-device-login-v2|42|abc");
  EXPECT_TRUE(isDeviceLoginMessage("qkrtz-device-login-v2|42|abc"));
  for (const char* refused :
       {"", "abc", "qkrtz-device-login-v2|", "qkrtz-device-login-v2||abc", "qkrtz-device-login-v2|4a|abc",
        "qkrtz-device-login-v2|42|a|c", "qkrtz-device-login-v2|42|a\nc", "qkrtz-device-login-v1|42|abc"})
    EXPECT_FALSE(isDeviceLoginMessage(refused)) << refused;
}

// Parts are compared as numbers, so 10 is above 4. A missing or unreadable part counts as 0, and a
// fourth part is ignored.
TEST(CloudRules, VersionComparison) {
  struct Case {
    const char *a, *b;
    int order;
  };
  const Case cases[] = {
      {"3.22.10", "3.22.4", 1}, {"3.22", "3.22.0", 0},     {"4", "3.99.99", 1},     {"3.22.4", "3.22.4", 0},
      {"3.x.1", "3.0.1", 0},    {"3.22.4.9", "3.22.4", 0}, {"3.21.99", "3.22", -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(verCmp(c.a, c.b), c.order) << c.a << " vs " << c.b;
}

TEST(CloudRules, NoticeCleaning) {
  Json items = Json::parse(R"([
    {"id": 1, "title": "  Maintenance  ", "body": "Sunday night", "audience": "all", "level": "important",
     "pinned": true, "updated_at": 5},
    {"id": 2, "title": "0123456789012345678901234567890123456789012345678", "body": "too long a title"},
    {"id": 3, "title": "Empty body", "body": "   "},
    {"id": 4, "title": "Staff", "body": "only staff", "audience": "staff"},
    {"id": 1, "title": "Second of id 1", "body": "dropped"},
    {"id": 0, "title": "No id", "body": "dropped"},
    {"id": "7", "title": "Trial", "body": "for trials", "audience": "trial"},
    {"id": 8, "title": "Members", "body": "for members", "audience": "member", "level": "urgent"},
    "not a record"
  ])");
  auto clean = cleanNotices(items);
  // Left are ids 1, 7 and 8. The others fall to a title of 49 characters, a body of blanks, the
  // staff audience, a repeated id (the first one wins), id 0, and an entry that is no object.
  ASSERT_EQ(clean.size(), 3u);
  EXPECT_EQ(clean[0].title, "Maintenance");
  EXPECT_EQ(clean[0].level, "important");
  EXPECT_TRUE(clean[0].pinned);
  // An id sent as text is read as a number.
  EXPECT_EQ(clean[1].id, 7);
  // An unknown level does not cost the notice; it falls back to normal.
  EXPECT_EQ(clean[2].level, "normal");
  // Cleaning keeps the trial notice, and this second step takes it out, which leaves ids 1 and 8.
  auto shown = shownNotices(clean);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].id, 8);
  EXPECT_TRUE(cleanNotices(Json::object()).empty());

  Json many = Json::array();
  for (int i = 1; i <= 40; ++i)
    many.push_back({{"id", i}, {"title", "t"}, {"body", "b"}});
  // 40 valid notices go in, so the limit alone decides the count.
  EXPECT_EQ(cleanNotices(many).size(), NOTICES_KEPT);
}

TEST(CloudRules, PendingNotices) {
  std::vector<ServiceNotice> shown(3);
  for (int i = 0; i < 3; ++i) {
    shown[i].id = i + 1;
    shown[i].updatedAt = 10;
  }
  shown[2].pinned = true;
  SeenMap seen(nullptr);
  auto pending = pendingNotices(shown, seen);
  ASSERT_EQ(pending.size(), 3u);
  EXPECT_EQ(pending[0].id, 3); // pinned first
  // What is remembered is the id together with its update time. That is why raising the time from
  // 10 to 11 below brings notice 1 back beside the pinned one.
  seen.markSeen(shown);
  pending = pendingNotices(shown, seen);
  ASSERT_EQ(pending.size(), 1u); // the pinned one stays
  shown[0].updatedAt = 11;       // edited: shown again
  EXPECT_EQ(pendingNotices(shown, seen).size(), 2u);
}
