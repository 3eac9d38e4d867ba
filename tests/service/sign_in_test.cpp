/*
 * Runs a real service process over HTTP and signs in by emailed code, password, refresh token,
 * device key and provider ID token, then checks attempt limits and account deletion. Every test
 * creates its database before the service that uses it, so the service is destroyed first when the
 * test ends. Sign-in codes are read back from the service's log, request bodies for code and
 * password sign-in come from codeBody, and errOf pulls out the error text to compare. Where an
 * answer alone proves too little, the test queries the tables directly. Steps within a test depend
 * on each other: a code, challenge or refresh token spent in one request changes what the next
 * must answer.
 */
#include "service_harness.hpp"
#include "test_keys.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

using pf::Json;
using namespace pf::test;

namespace {

// Sign-in tests make many attempts from 127.0.0.1; the per-address limit has its own test.
const std::vector<std::string> ROOMY = {"--attempts-per-address", "10000"};

// The address goes in under both "phone" and "email". The password stays empty and there is no
// public key, so tests that need either set it on the returned object; password sign-in passes an
// empty code instead.
Json codeBody(const std::string& email, const std::string& code) {
  return {{"phone", email},         {"email", email},     {"code", code}, {"password", ""},
          {"device_id", "dev-abc"}, {"model", "windows"}, {"hw_id", ""}};
}

// Asks is_object() first because value() throws on a body that is not an object. An empty result
// therefore means no error text or no JSON object, so a test that expects a non-empty text also
// demands a JSON answer.
std::string errOf(const Reply& r) {
  return r.body.is_object() ? r.body.value("err", "") : "";
}

} // namespace

// One code serves the whole table, so the rows must stay in order: four refusals first, then the
// row that spends the code, then the same code refused. The four refusals stay below the five
// wrong tries that make a code useless.
TEST(ServiceSignIn, EmailCodeSignsInOnceAndKeepsSecretsOutOfTheLog) {
  TestDatabase db;
  ServiceProcess s(db, ROOMY);
  // Sent with capitals and surrounding spaces, while most rows below use the trimmed lower-case
  // form. The code has to be accepted for that form, and the sign-in answer must name it too.
  Reply sent =
      s.post("/api/auth/sms",
             {{"phone", " Fitter@Shop.Example "}, {"email", " Fitter@Shop.Example "}, {"purpose", "login"}});
  ASSERT_EQ(sent.status, 200) << sent.text;
  EXPECT_EQ(sent.body.value("dev", false), true); // no mail configured: the sandbox answer
  const std::string code = codeFromLog(s, "fitter@shop.example");
  ASSERT_EQ(code.size(), 6u);
  // Guarantees a well-formed code that differs from the real one: "000000" is used unless that is
  // the code itself, in which case "111111" is.
  const std::string wrong = code == "000000" ? "111111" : "000000";

  struct Case {
    const char* what;
    Json body;
    int status;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"wrong code", codeBody("fitter@shop.example", wrong), 400,
       "The verification code is incorrect or has expired; please request a new one."},
      {"five digits", codeBody("fitter@shop.example", code.substr(0, 5)), 400,
       "Please enter the 6-digit verification code"},
      {"not an address", codeBody("fitter", code), 400, "Please enter a valid email address"},
      {"other account", codeBody("other@shop.example", code), 400,
       "The verification code is incorrect or has expired; please request a new one."},
      {"right code, typed in capitals", codeBody("FITTER@shop.example", code), 200, ""},
      {"the same code again", codeBody("fitter@shop.example", code), 400,
       "The verification code is incorrect or has expired; please request a new one."},
  };
  // Filled only by a row that answers 200, so both stay empty if the sign-in fails.
  std::string access, refresh;
  for (const auto& c : cases) {
    Reply r = s.post("/api/auth/login", c.body);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.text;
    EXPECT_EQ(errOf(r), c.err) << c.what;
    if (r.status == 200) {
      EXPECT_EQ(r.body.value("phone", ""), "fitter@shop.example");
      access = r.body.value("access_token", "");
      refresh = r.body.value("refresh_token", "");
    }
  }
  // Must hold before the log is searched: find("") returns 0 rather than npos, so an empty token
  // would look like a leaked one.
  ASSERT_FALSE(access.empty());
  ASSERT_FALSE(refresh.empty());
  EXPECT_EQ(s.post("/api/v2/sync", {{"device_id", "dev-abc"}, {"changes", Json::array()}}, access).status,
            200);

  // Read after the sign-in and after a push made with the access token, so it covers both the
  // issuing and the use of a token.
  const std::string log = s.log();
  EXPECT_EQ(log.find(access), std::string::npos);
  EXPECT_EQ(log.find(refresh), std::string::npos);
  // Tokens are stored as hashes only.
  for (const auto& h : db.column("SELECT token_hash FROM access_tokens"))
    EXPECT_NE(h, access);
  for (const auto& h : db.column("SELECT token_hash FROM refresh_tokens"))
    EXPECT_NE(h, refresh);
}

TEST(ServiceSignIn, CodeIsThrownAwayAfterFiveWrongTries) {
  TestDatabase db;
  ServiceProcess s(db, ROOMY);
  ASSERT_EQ(s.post("/api/auth/sms", {{"email", "a@shop.example"}}).status, 200);
  const std::string code = codeFromLog(s, "a@shop.example");
  const std::string wrong = code == "000000" ? "111111" : "000000";
  // Exactly five wrong tries are made, so the right code that follows is the sixth attempt and
  // must be refused although it was never used.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(s.post("/api/auth/login", codeBody("a@shop.example", wrong)).status, 400);
  EXPECT_EQ(s.post("/api/auth/login", codeBody("a@shop.example", code)).status, 400);
}

TEST(ServiceSignIn, PasswordIsSetWithACodeAndCheckedWithoutOne) {
  TestDatabase db;
  ServiceProcess s(db, ROOMY);
  const std::string email = "pw@shop.example";
  ASSERT_EQ(s.post("/api/auth/sms", {{"email", email}}).status, 200);
  // Registering proves the address with a fresh code and sets the password in the same request;
  // the sign-ins further down send no code at all.
  Json reg = codeBody(email, codeFromLog(s, email));
  reg["password"] = "tin-snips-42";
  Reply r = s.post("/api/auth/password/register", reg);
  ASSERT_EQ(r.status, 200) << r.text;

  struct Case {
    const char* what;
    std::string email, password;
    int status;
    std::string err;
  };
  // A wrong password and an unknown account must give the same status and text, so the answer does
  // not tell which addresses have accounts. "12345" is one character under the minimum of six and
  // gets 400 instead of 401.
  const std::vector<Case> cases = {
      {"right password", email, "tin-snips-42", 200, ""},
      {"wrong password", email, "tin-snips-43", 401, "Incorrect email or password"},
      {"unknown account", "nobody@shop.example", "tin-snips-42", 401, "Incorrect email or password"},
      {"too short", email, "12345", 400, "Please enter your password (at least 6 characters)"},
  };
  for (const auto& c : cases) {
    Json body = codeBody(c.email, "");
    body["password"] = c.password;
    Reply p = s.post("/api/auth/password/login", body);
    EXPECT_EQ(p.status, c.status) << c.what << ": " << p.text;
    EXPECT_EQ(errOf(p), c.err) << c.what;
  }
  // Searched after registering and signing in, since both requests carried the password.
  EXPECT_EQ(s.log().find("tin-snips-42"), std::string::npos);
  // The query has no WHERE on purpose: a single row also shows that the attempt for the unknown
  // address created no account.
  auto stored = db.column("SELECT password_hash FROM accounts");
  ASSERT_EQ(stored.size(), 1u);
  // rfind with position 0 can only match at the start, so a result of 0 means the stored value
  // begins with the Argon2id marker.
  EXPECT_EQ(stored[0].rfind("$argon2id$", 0), 0u) << stored[0];
}

TEST(ServiceSignIn, RefreshRotatesAndAReusedTokenEndsTheFamily) {
  TestDatabase db;
  ServiceProcess s(db, ROOMY);
  Session first = signIn(s, "rot@shop.example");
  // Spends the first refresh token and yields the second pair, at2 and rt2. Both must be seen as
  // good here, or their refusal after the reuse would prove nothing.
  Reply r1 = s.post("/api/auth/refresh", {{"refresh_token", first.refreshToken}, {"device_id", "dev-test"}});
  ASSERT_EQ(r1.status, 200) << r1.text;
  const std::string at2 = r1.body.value("access_token", ""), rt2 = r1.body.value("refresh_token", "");
  ASSERT_FALSE(rt2.empty());
  EXPECT_NE(rt2, first.refreshToken);
  EXPECT_EQ(s.get("/api/v2/sync?cursor=0&limit=200", at2).status, 200);

  // Another sign-in of the same account is a family of its own and must survive.
  Session other = signIn(s, "rot@shop.example");

  // Presents the spent token again. That must fail by itself and also end everything descended
  // from the same sign-in.
  Reply reused =
      s.post("/api/auth/refresh", {{"refresh_token", first.refreshToken}, {"device_id", "dev-test"}});
  EXPECT_EQ(reused.status, 401);
  EXPECT_FALSE(errOf(reused).empty());
  // rt2 has not been used before this request, so its refusal comes from the family having ended
  // and not from a second use. The access token at2 worked a moment ago and is refused as well.
  EXPECT_EQ(s.post("/api/auth/refresh", {{"refresh_token", rt2}}).status, 401);
  EXPECT_EQ(s.get("/api/v2/sync?cursor=0&limit=200", at2).status, 401);
  EXPECT_EQ(s.get("/api/v2/sync?cursor=0&limit=200", other.accessToken).status, 200);
  EXPECT_EQ(s.post("/api/auth/refresh", {{"refresh_token", "pfr_made-up"}}).status, 401);
}

TEST(ServiceSignIn, ExpiredAccessTokenIsRefusedUntilRefreshed) {
  TestDatabase db;
  // A copy, because ROOMY is const and shared by the other tests.
  auto args = ROOMY;
  // Long enough for a refreshed token to be used at once even on a busy machine.
  args.insert(args.end(), {"--access-token-seconds", "4"});
  ServiceProcess s(db, args);
  Session a = signIn(s, "short@shop.example");
  // 4.2 s is just past the 4 s lifetime, counted from a token that was issued before the sleep
  // began.
  std::this_thread::sleep_for(std::chrono::milliseconds(4200));
  Reply expired = s.get("/api/v2/sync?cursor=0&limit=200", a.accessToken);
  EXPECT_EQ(expired.status, 401);
  EXPECT_FALSE(errOf(expired).empty());
  const Json change = {{"id", "r1"}, {"kind", "record"}, {"base_rev", 0}, {"payload", {{"C", 36}}}};
  Reply refused =
      s.post("/api/v2/sync", {{"device_id", "dev-abc"}, {"changes", Json::array({change})}}, a.accessToken);
  EXPECT_EQ(refused.status, 401);
  EXPECT_EQ(errOf(refused), "Your session has expired; please sign in again.");
  // column() gives values as text, so a count of zero compares equal to "0".
  EXPECT_EQ(db.column("SELECT COUNT(*) FROM records"), std::vector<std::string>{"0"})
      << "a refused push stores nothing";
  // The refresh token must outlive the access token; the new access token is used straight away,
  // within its own 4 s.
  Reply r = s.post("/api/auth/refresh", {{"refresh_token", a.refreshToken}});
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(s.get("/api/v2/sync?cursor=0&limit=200", r.body.value("access_token", "")).status, 200);
}

TEST(ServiceSignIn, DeviceKeySignsInOncePerChallengeForItsOwnAccount) {
  TestDatabase db;
  ServiceProcess s(db, ROOMY);
  // The key is registered with the account below; the stranger's key is never registered and
  // serves for the refusals.
  P256Key key, stranger;
  const Json device = {
      {"device_id", key.deviceId()}, {"public_key", key.publicKeyBase64()}, {"key_alg", "P-256"}};
  // Signing in with the device fields binds the key to this account. The second account is created
  // too, so that later refusals for it are not simply those of an unknown address.
  signIn(s, "dk@shop.example", device);
  signIn(s, "other@shop.example");

  auto challenge = [&](const std::string& email, const std::string& deviceId) {
    return s.post("/api/v2/auth/challenge", {{"phone", email}, {"device_id", deviceId}});
  };
  // Takes the id as Json so that a test can send it either as the number it received or as text.
  auto deviceLogin = [&](const std::string& email, const std::string& deviceId, const Json& id,
                         const std::string& sig) {
    return s.post("/api/v2/auth/device", {{"phone", email},
                                          {"device_id", deviceId},
                                          {"challenge_id", id},
                                          {"signature", sig},
                                          {"model", "windows"}});
  };
  // Builds the exact text the device signs: the prefix, the id and the challenge joined by "|".
  // With id 7 and challenge "abc" it ends in "|7|abc". Any difference from what the service
  // rebuilds makes the signature invalid.
  auto messageOf = [](const Reply& c) {
    return "qkrtz-device-login-v2|" + std::to_string(c.body.value("challenge_id", 0LL)) + "|" +
           c.body.value("challenge", "");
  };

  Reply c1 = challenge("dk@shop.example", key.deviceId());
  ASSERT_EQ(c1.status, 200) << c1.text;
  // messageOf reads the id as a number, so this is checked before anything is signed.
  ASSERT_TRUE(c1.body["challenge_id"].is_number());
  Reply ok = deviceLogin("dk@shop.example", key.deviceId(), c1.body["challenge_id"], key.sign(messageOf(c1)));
  EXPECT_EQ(ok.status, 200) << ok.text;
  EXPECT_FALSE(ok.body.value("access_token", "").empty());
  EXPECT_FALSE(ok.body.value("refresh_token", "").empty());
  // Single use: the same signed challenge a second time.
  EXPECT_EQ(
      deviceLogin("dk@shop.example", key.deviceId(), c1.body["challenge_id"], key.sign(messageOf(c1))).status,
      401);

  // Each refusal from here on asks for a new challenge; reusing a spent one would give 401
  // whatever the signature was.
  Reply c2 = challenge("dk@shop.example", key.deviceId());
  EXPECT_EQ(
      deviceLogin("dk@shop.example", key.deviceId(), c2.body["challenge_id"], stranger.sign(messageOf(c2)))
          .status,
      401)
      << "signed by another key";
  // The signature is right for this key and challenge; only the account named in the request
  // differs from the one the challenge was issued for.
  Reply c3 = challenge("dk@shop.example", key.deviceId());
  EXPECT_EQ(
      deviceLogin("other@shop.example", key.deviceId(), c3.body["challenge_id"], key.sign(messageOf(c3)))
          .status,
      401)
      << "used for another account";
  Reply c4 = challenge("dk@shop.example", key.deviceId());
  EXPECT_EQ(
      deviceLogin("dk@shop.example", key.deviceId(), c4.body["challenge_id"], key.sign(messageOf(c4) + "x"))
          .status,
      401)
      << "signature over another message";
  // The challenge id may come back as text.
  Reply c5 = challenge("dk@shop.example", key.deviceId());
  EXPECT_EQ(deviceLogin("dk@shop.example", key.deviceId(), std::to_string(c5.body.value("challenge_id", 0LL)),
                        key.sign(messageOf(c5)))
                .status,
            200);

  // A challenge lives 120 s; one past its time is refused although it was never used.
  Reply c6 = challenge("dk@shop.example", key.deviceId());
  EXPECT_EQ(c6.body["expires_in"], 120);
  // Moves the expiry back instead of waiting. A challenge issued at 1000 expires at 1120; less 121
  // that becomes 999, which is already past. column() serves here to run an UPDATE, and the WHERE
  // keeps other challenges untouched.
  db.column("UPDATE challenges SET expires_at = expires_at - 121 WHERE id = " +
            std::to_string(c6.body.value("challenge_id", 0LL)));
  EXPECT_EQ(
      deviceLogin("dk@shop.example", key.deviceId(), c6.body["challenge_id"], key.sign(messageOf(c6))).status,
      401)
      << "expired challenge";

  EXPECT_EQ(challenge("other@shop.example", key.deviceId()).status, 404) << "key bound to another account";
  EXPECT_EQ(challenge("dk@shop.example", stranger.deviceId()).status, 404) << "unknown device";

  // A device id that is not the key's own, and a key that is not a P-256 point, are refused at sign-in.
  ASSERT_EQ(s.post("/api/auth/sms", {{"email", "dk@shop.example"}}).status, 200);
  Json bad = codeBody("dk@shop.example", codeFromLog(s, "dk@shop.example"));
  bad["public_key"] = key.publicKeyBase64();
  bad["key_alg"] = "P-256";
  // Pairs the real public key with the id belonging to another key, which breaks the rule that a
  // device id is derived from its key.
  bad["device_id"] = stranger.deviceId();
  EXPECT_EQ(s.post("/api/v2/auth/login", bad).status, 400);
  bad["device_id"] = key.deviceId();
  bad["public_key"] = "AAAA";
  EXPECT_EQ(s.post("/api/v2/auth/login", bad).status, 400);
}

TEST(ServiceSignIn, ProviderSignInNeedsAnIdTokenFromTheConfiguredIssuer) {
  TestDatabase db;
  P256Key issuerKey, forger;
  const std::string issuerFile = (db.folder() / "google.json").string();
  // The stream is a temporary, so it is flushed and closed at the end of this statement. The file
  // is complete before the service is started with its path.
  std::ofstream(issuerFile) << Json{{"issuer", "https://issuer.test"},
                                    {"audience", "plyforge-desktop"},
                                    {"keys", {{{"kid", "k1"}, {"pem", issuerKey.publicKeyPem()}}}}}
                                   .dump();
  auto args = ROOMY;
  // Only "google" is configured, which is why the "apple" row below gets 400 even with a validly
  // signed token.
  args.insert(args.end(), {"--oidc", "google=" + issuerFile});
  ServiceProcess s(db, args);
  const long long now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  const Json good = {{"iss", "https://issuer.test"},
                     {"aud", "plyforge-desktop"},
                     {"sub", "123"},
                     {"email", "Crew@Shop.Example"},
                     {"email_verified", true},
                     {"iat", now},
                     {"exp", now + 600}};
  // Copies the good claims and replaces one, so that each refused row differs from the accepted
  // token in a single respect.
  auto with = [&](const char* key, const Json& v) {
    Json c = good;
    c[key] = v;
    return c;
  };
  struct Case {
    const char* what;
    std::string provider;
    std::string token;
    int status;
  };
  // The forged token also names key "k1", so the issuer's key is the one it is checked against and
  // the signature has to fail. Requests that cannot be tried at all, with no token or an unknown
  // provider, get 400; tokens that fail a check get 401.
  const std::vector<Case> cases = {
      {"valid token", "google", issuerKey.jwt(good, "k1"), 200},
      {"no token", "google", "", 400},
      {"signed by someone else", "google", forger.jwt(good, "k1"), 401},
      {"other audience", "google", issuerKey.jwt(with("aud", "someone-else"), "k1"), 401},
      {"other issuer", "google", issuerKey.jwt(with("iss", "https://evil.test"), "k1"), 401},
      {"expired", "google", issuerKey.jwt(with("exp", now - 3600), "k1"), 401},
      {"unverified address", "google", issuerKey.jwt(with("email_verified", false), "k1"), 401},
      {"not a token", "google", "a.b.c", 401},
      {"provider not set up", "apple", issuerKey.jwt(good, "k1"), 400},
  };
  for (const auto& c : cases) {
    Reply r = s.post("/api/auth/oauth/" + c.provider, {{"provider", c.provider},
                                                       {"id_token", c.token},
                                                       {"access_token", ""},
                                                       {"email", "crew@shop.example"},
                                                       {"device_id", "dev-x"},
                                                       {"model", "windows"},
                                                       {"hw_id", ""},
                                                       {"ref", ""}});
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.text;
    if (c.status == 200) {
      EXPECT_EQ(r.body.value("phone", ""), "crew@shop.example");
    } else {
      EXPECT_FALSE(errOf(r).empty()) << c.what;
    }
  }
}

TEST(ServiceSignIn, AttemptsAreLimitedPerAddressAndPerAccount) {
  TestDatabase db;
  {
    // Each of the five requests names a different account, so only the count per address can reach
    // its limit; the sixth is refused although its account is new.
    ServiceProcess s(db, {"--attempts-per-address", "5"});
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(s.post("/api/auth/sms", {{"email", "a" + std::to_string(i) + "@shop.example"}}).status, 200);
    Reply over = s.post("/api/auth/sms", {{"email", "fresh@shop.example"}});
    EXPECT_EQ(over.status, 429);
    EXPECT_EQ(errOf(over), "Too many attempts; please wait a few minutes and try again.");
  }
  // A second database keeps the attempts counted above out of this half. ROOMY lifts the address
  // limit, so the refusal below can only come from the account's own count.
  TestDatabase db2;
  ServiceProcess s(db2, ROOMY);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(s.post("/api/auth/sms", {{"email", "one@shop.example"}}).status, 200);
  EXPECT_EQ(s.post("/api/auth/sms", {{"email", "one@shop.example"}}).status, 429);
  // Another account is still served from the same address, which shows that the limit just reached
  // belongs to the account.
  EXPECT_EQ(s.post("/api/auth/sms", {{"email", "two@shop.example"}}).status, 200);
}

TEST(ServiceSignIn, DeletingTheAccountNeedsTheConfirmationAndErasesItsData) {
  TestDatabase db;
  ServiceProcess s(db, ROOMY);
  Session a = signIn(s, "gone@shop.example");
  // Stores one record first, so that the count of zero after the deletion has something to prove.
  ASSERT_EQ(s.post("/api/v2/sync",
                   {{"device_id", "d"},
                    {"changes",
                     {{{"id", "r1"},
                       {"kind", "record"},
                       {"base_rev", 0},
                       {"payload", {{"n", 1}}},
                       {"deleted", false}}}}},
                   a.accessToken)
                .status,
            200);
  // The confirmation is case-sensitive, and it does not replace the access token. Neither refused
  // request may harm the session, because the next line deletes the account with that same token.
  EXPECT_EQ(s.post("/api/account/delete", {{"confirm", "delete"}}, a.accessToken).status, 400);
  EXPECT_EQ(s.post("/api/account/delete", {{"confirm", "DELETE"}}).status, 401);
  Reply ok = s.post("/api/account/delete", {{"confirm", "DELETE"}}, a.accessToken);
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.body.value("ok", false), true);
  EXPECT_EQ(s.get("/api/v2/sync?cursor=0&limit=200", a.accessToken).status, 401);
  EXPECT_EQ(s.post("/api/auth/refresh", {{"refresh_token", a.refreshToken}}).status, 401);
  EXPECT_EQ(db.column("SELECT COUNT(*) FROM records"), std::vector<std::string>{"0"});
  // The address can be used again after deletion, but it starts with an empty change stream
  // instead of finding the old record.
  Session again = signIn(s, "gone@shop.example");
  Reply pulled = s.get("/api/v2/sync?cursor=0&limit=200", again.accessToken);
  EXPECT_TRUE(pulled.body["changes"].empty());
}
