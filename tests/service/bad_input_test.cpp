/*
 * Sends broken, mistyped and oversized requests to a running service and checks that each is
 * refused with a status in the 400s and a readable err text. One process, one database and one
 * signed-in token serve three rounds: bad bodies to the POST endpoints, sync batches with one
 * wrong change, and pulls with bad query values. The record count is taken after the sign-in and
 * before the first bad request, so comparing it at the end covers all the rounds together.
 */
#include "service_harness.hpp"
#include "test_keys.hpp"

#include <gtest/gtest.h>

using pf::Json;
using namespace pf::test;

namespace {

// Each path is crossed with each body in the test: 13 paths by 9 bodies make 117 requests. A path
// added here gets the whole set.
const char* const POST_ENDPOINTS[] = {
    "/api/auth/sms",
    "/api/v2/auth/login",
    "/api/auth/login",
    "/api/auth/password/login",
    "/api/auth/password/register",
    "/api/auth/oauth/google",
    "/api/auth/oauth/apple",
    "/api/v2/auth/challenge",
    "/api/v2/auth/device",
    "/api/auth/refresh",
    "/api/account/delete",
    "/api/v2/sync",
    "/api/app/notices/read",
};

// Every member any endpoint reads, each with a value of the wrong type.
Json wrongTypes() {
  Json o;
  for (const char* k : {"phone", "email", "code", "password", "device_id", "model", "hw_id", "public_key",
                        "key_alg", "ref", "provider", "id_token", "access_token", "challenge_id", "signature",
                        "refresh_token", "confirm", "purpose"})
    o[k] = Json::array({1});
  // The sync bodies below send changes as a list, so a list would be the right type here and text
  // is the wrong one.
  o["changes"] = "none";
  o["ids"] = "1,2";
  return o;
}

} // namespace

TEST(ServiceBadInput, EveryEndpointRefusesBadBodiesWithAClearErrAndStoresNothing) {
  TestDatabase db;
  // The loops send far more requests from one address than a client would, so the attempt limit is
  // raised: a refusal for too many attempts would also be in the 400s and hide how the body was
  // judged. The body limit is 1 MiB, which the 2 MiB body exceeds.
  ServiceProcess s(db, {"--attempts-per-address", "100000", "--max-body", "1048576"});
  const std::string at = signIn(s, "bad@shop.example").accessToken;
  const auto recordsBefore = db.column("SELECT COUNT(*) FROM records");

  // The brackets balance, so this is well-formed JSON and only its depth of 5000 can be refused.
  const std::string deep = std::string(5000, '[') + std::string(5000, ']');
  // Raw text for postText, because a cut-off object or bytes that are not UTF-8 cannot come from
  // dumping a Json value.
  const std::vector<std::pair<const char*, std::string>> bodies = {
      {"malformed JSON", "{\"phone\": "},
      {"a list", "[1, 2]"},
      {"a text", "\"phone\""},
      {"a number", "42"},
      {"deep nesting", "{\"payload\": " + deep + "}"},
      {"invalid UTF-8", "{\"phone\": \"\xff\xfe\"}"},
      {"wrong types", wrongTypes().dump()},
      {"nulls only", R"({"phone": null, "changes": null, "ids": null, "refresh_token": null})"},
      {"huge body", "{\"phone\": \"" + std::string(2 * 1024 * 1024, 'a') + "\"}"},
  };
  for (const char* path : POST_ENDPOINTS) {
    for (const auto& [what, body] : bodies) {
      Reply r = s.postText(path, body, at);
      // A dropped connection gives status 0, so a crash of the service fails here too.
      EXPECT_GE(r.status, 400) << path << " / " << what << ": " << r.text;
      EXPECT_LT(r.status, 500) << path << " / " << what << ": " << r.text;
      // An answer that is not JSON leaves the body null, and the test stops before looking up a
      // member in it.
      ASSERT_TRUE(r.body.is_object()) << path << " / " << what << ": " << r.text;
      EXPECT_TRUE(r.body["err"].is_string() && !r.body["err"].get<std::string>().empty())
          << path << " / " << what;
    }
  }

  // Sync bodies that are right but for one change: nothing of the batch is stored.
  const Json good = {
      {"id", "r1"}, {"kind", "record"}, {"base_rev", 0}, {"payload", {{"a", 1}}}, {"deleted", false}};
  // Puts the untouched change first and the altered copy second, so a service that stored changes
  // one by one would leave r1 behind for the final count to find. A discarded value stands for
  // removing the member.
  auto withChange = [&](const char* key, const Json& v) {
    Json c = good;
    if (v.is_discarded())
      c.erase(key);
    else
      c[key] = v;
    return Json{{"device_id", "d"}, {"changes", {good, c}}};
  };
  const Json missing = Json(Json::value_t::discarded);
  // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold exactly.
  const std::vector<std::pair<const char*, Json>> syncCases = {
      {"missing id", withChange("id", missing)},
      {"empty id", withChange("id", "")},
      {"numeric id", withChange("id", 7)},
      {"control character in id", withChange("id", "r\n1")},
      {"unknown kind", withChange("kind", "settings")},
      {"missing kind", withChange("kind", missing)},
      {"negative base_rev", withChange("base_rev", -1)},
      {"fractional base_rev", withChange("base_rev", 1.5)},
      {"text base_rev", withChange("base_rev", "1")},
      {"base_rev beyond 2^53", withChange("base_rev", 9007199254740993ULL)},
      {"payload a list", withChange("payload", Json::array({1}))},
      {"payload missing", withChange("payload", missing)},
      {"deleted a text", withChange("deleted", "yes")},
      {"change a text", Json{{"device_id", "d"}, {"changes", {good, "r2"}}}},
      {"no device id", Json{{"changes", {good}}}},
  };
  for (const auto& [what, body] : syncCases) {
    Reply r = s.post("/api/v2/sync", body, at);
    EXPECT_EQ(r.status, 400) << what << ": " << r.text;
    EXPECT_FALSE(r.body.value("err", "").empty()) << what;
  }

  // The huge cursor has 20 digits and fits neither a signed nor an unsigned 64-bit integer.
  const std::vector<std::pair<const char*, std::string>> pulls = {
      {"text cursor", "/api/v2/sync?cursor=abc&limit=200"},
      {"negative cursor", "/api/v2/sync?cursor=-1&limit=200"},
      {"huge cursor", "/api/v2/sync?cursor=99999999999999999999&limit=200"},
      {"zero limit", "/api/v2/sync?cursor=0&limit=0"},
      {"text limit", "/api/v2/sync?cursor=0&limit=all"},
  };
  for (const auto& [what, path] : pulls) {
    Reply r = s.get(path, at);
    EXPECT_EQ(r.status, 400) << what << ": " << r.text;
    EXPECT_FALSE(r.body.value("err", "").empty()) << what;
  }

  EXPECT_EQ(db.column("SELECT COUNT(*) FROM records"), recordsBefore) << "no partial write";
  EXPECT_EQ(s.get("/health").status, 200) << "still serving";
  // Refresh and account deletion were among the paths tried with this token, so its still working
  // shows that none of those refusals took effect.
  EXPECT_EQ(s.get("/api/v2/sync?cursor=0&limit=200", at).status, 200) << "the session survived";
  EXPECT_EQ(s.get("/api/nothing/here").body.value("err", ""), "There is no such endpoint.");
}
