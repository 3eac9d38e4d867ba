// Runs under tests/desktop/with_session.sh: a private session bus with its own unlocked keyring.
#include "base/error.hpp"
#include "desktop/device_key.hpp"
#include "desktop/host_commands.hpp"
#include "desktop/host_rules.hpp"
#include "desktop/secure_store.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

using namespace pf::desktop;
using pf::Json;

namespace {

// `ok` is the outcome the caller expects. The body is returned either way, so a test of a refusal
// can read its "error" from the result.
Json call(pf::app::CommandTable& t, const std::string& name, const Json& args, bool ok = true) {
  pf::app::Reply r = t.dispatchJson(name, args);
  EXPECT_EQ(r.ok, ok) << name << " " << args.dump() << " -> " << r.json;
  return Json::parse(r.json);
}

} // namespace

TEST(SecretService, SecureStorageRoundTrip) {
  pf::app::CommandTable t;
  registerHostCommands(t, HostServices{});
  struct Step {
    const char* command;
    Json args;
    Json expected;
  };
  // The steps share one keyring and run in order, so each answer depends on the rows before it,
  // and "member" must be absent at the start. JSON null is the answer to a set, to a delete and to
  // a get of a missing key, while a stored empty text comes back as "". The non-ASCII value has
  // characters of two, three and four UTF-8 bytes. The last pair stores 2560 characters, the
  // longest value accepted; the refusals below start at 2561.
  const std::vector<Step> steps = {
      {"secure_get", {{"key", "member"}}, nullptr},
      {"secure_set", {{"key", "member"}, {"value", ""}}, nullptr},
      {"secure_get", {{"key", "member"}}, ""},
      {"secure_set", {{"key", "member"}, {"value", "{\"at\":\"ø€𝄞\"}"}}, nullptr},
      {"secure_get", {{"key", "member"}}, "{\"at\":\"ø€𝄞\"}"},
      {"secure_set", {{"key", "member"}, {"value", "second"}}, nullptr}, // replaces, never duplicates
      {"secure_get", {{"key", "member"}}, "second"},
      {"secure_get", {{"key", "other"}}, nullptr},
      {"secure_delete", {{"key", "member"}}, nullptr},
      {"secure_get", {{"key", "member"}}, nullptr},
      {"secure_delete", {{"key", "member"}}, nullptr}, // twice is fine
      {"secure_set", {{"key", "big"}, {"value", std::string(2560, 'a')}}, nullptr},
      {"secure_get", {{"key", "big"}}, std::string(2560, 'a')},
  };
  for (const auto& s : steps) {
    // Cut to 60 characters so that the long value does not flood a failure message.
    SCOPED_TRACE(std::string(s.command) + " " + s.args.dump().substr(0, 60));
    EXPECT_EQ(call(t, s.command, s.args), s.expected);
  }
}

TEST(SecretService, SecureStorageRefusals) {
  pf::app::CommandTable t;
  registerHostCommands(t, HostServices{});
  struct Case {
    const char* command;
    Json args;
    std::string error;
  };
  // The first row is one character over the limit. The second is 1281 + 1280 = 2561 long with zero
  // characters in its tail, so a length that stopped at the first zero would count 1281 and let it
  // through. The row with the key "a b" breaks both rules and expects the key's error, which fixes
  // the order of the checks: name first, then length.
  const std::vector<Case> cases = {
      {"secure_set", {{"key", "big"}, {"value", std::string(2561, 'a')}}, "Secure storage value is too long"},
      {"secure_set",
       {{"key", "big"}, {"value", std::string(1281, 'a') + std::string(1280, '\0')}},
       "Secure storage value is too long"},
      {"secure_set", {{"key", std::string(65, 'k')}, {"value", "v"}}, "Invalid secure storage key name"},
      {"secure_set", {{"key", "a b"}, {"value", std::string(3000, 'a')}}, "Invalid secure storage key name"},
      {"secure_get", {{"key", "a:b"}}, "Invalid secure storage key name"},
      {"secure_delete", {{"key", ""}}, "Invalid secure storage key name"},
      {"secure_get", Json::object(), "The command \"secure_get\" needs the argument \"key\" (text)."},
      {"secure_set",
       {{"key", "k"}, {"value", 5}},
       "The argument \"value\" of the command \"secure_set\" must be text."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.dump().substr(0, 60));
    EXPECT_EQ(call(t, c.command, c.args, false).at("error"), c.error);
  }
  // A refused value leaves the earlier one in place.
  call(t, "secure_set", {{"key", "keep"}, {"value", "old"}});
  call(t, "secure_set", {{"key", "keep"}, {"value", std::string(2561, 'a')}}, false);
  EXPECT_EQ(call(t, "secure_get", {{"key", "keep"}}), "old");
}

// Two copies of the program that both need the key first at the same moment end up with one key.
TEST(SecretService, DeviceKeyIsMadeOnceWhenTwoAskAtOnce) {
  // Each thread writes its own element, and both are read only after the joins, so no lock is
  // needed.
  std::string ids[2];
  std::thread first([&] { ids[0] = deviceIdV2(); });
  std::thread second([&] { ids[1] = deviceIdV2(); });
  first.join();
  second.join();
  // The letter "k" and 64 more characters.
  EXPECT_EQ(ids[0].size(), 65u);
  EXPECT_EQ(ids[0], ids[1]);
  EXPECT_EQ(deviceIdV2(), ids[0]);
}

TEST(SecretService, DeviceKeyIsStableAndSignsVerifiably) {
  pf::app::CommandTable t;
  registerHostCommands(t, HostServices{});
  std::string pub = call(t, "device_public_key", Json::object());
  // Base64 turns each 3 bytes into 4 characters: 91 bytes make 30 full groups and one padded
  // group, 31 * 4 = 124.
  EXPECT_EQ(pub.size(), 124u);
  EXPECT_EQ(call(t, "device_public_key", Json::object()), pub);
  Bytes der = unbase64(pub);
  ASSERT_EQ(der.size(), 91u);
  // The id follows from the public key alone, so it can be worked out again from the decoded
  // bytes.
  EXPECT_EQ(call(t, "device_id_v2", Json::object()), deviceIdOf(der));
  EXPECT_EQ(call(t, "device_id_v2", Json::object()).get<std::string>().substr(0, 1), "k");

  // The private half is only in the Secret Service, and no command answers with it.
  auto stored = secretLookup(DEVICE_KEY_NAME, "read");
  ASSERT_TRUE(stored.has_value());
  for (const auto& name : t.names())
    EXPECT_EQ(name.find("private"), std::string::npos);

  // `d2i_PUBKEY` moves the pointer it is given past what it has read, so it gets a copy. The key
  // it returns belongs to the test and is freed at the end.
  const unsigned char* p = der.data();
  EVP_PKEY* key = d2i_PUBKEY(nullptr, &p, static_cast<long>(der.size()));
  ASSERT_NE(key, nullptr);
  // The top bit of r is set in about half of all signatures, so the loop signs a new message each
  // round until it has met both forms. With 64 tries, missing one of them is practically
  // impossible.
  bool sawHighR = false, sawLowR = false;
  for (int i = 0; i < 64 && !(sawHighR && sawLowR); ++i) {
    // The text has to keep the form of a sign-in challenge, or the command refuses it. For i = 2
    // it ends in "|2|challenge-15838".
    std::string message =
        "qkrtz-device-login-v2|" + std::to_string(i) + "|challenge-" + std::to_string(i * 7919);
    Bytes sig = unbase64(call(t, "sign_device_challenge", {{"message", message}}).get<std::string>());
    ASSERT_GE(sig.size(), 8u);
    // A DER signature is a sequence (0x30, length) of two integers (0x02, length, bytes). The
    // outer length leaves out its own two bytes and is at most 2 + 33 + 2 + 33 = 70.
    ASSERT_EQ(sig[0], 0x30);
    EXPECT_EQ(sig[1], sig.size() - 2);
    EXPECT_LE(sig[1], 70);
    ASSERT_EQ(sig[2], 0x02);
    size_t rLen = sig[3];
    // DER integers are signed, so a 32-byte r whose first byte is 0x80 or more gets a zero byte in
    // front and becomes 33 long. Otherwise the first byte must be below 0x80.
    if (rLen == 33) {
      sawHighR = true;
      EXPECT_EQ(sig[4], 0x00);
      EXPECT_GE(sig[5], 0x80);
    } else {
      sawLowR = true;
      EXPECT_LT(sig[4], 0x80);
    }
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ASSERT_EQ(EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, key), 1);
    // Compared with 1 because OpenSSL answers 0 for a signature that does not match and may answer
    // a negative number for other errors, which would pass as true.
    EXPECT_EQ(EVP_DigestVerify(ctx, sig.data(), sig.size(),
                               reinterpret_cast<const unsigned char*>(message.data()), message.size()),
              1)
        << message;
    EVP_MD_CTX_free(ctx);
  }
  EXPECT_TRUE(sawHighR) << "some signature has an r with a high first byte";
  EXPECT_TRUE(sawLowR);
  EVP_PKEY_free(key);
}

// The key vouches only for a sign-in challenge; any other text a page hands it is refused unsigned.
TEST(SecretService, OnlyDeviceSignInMessagesAreSigned) {
  pf::app::CommandTable t;
  registerHostCommands(t, HostServices{});
  const std::string refused = "Only a device sign-in challenge can be signed with the device key";
  // One accepted form, then one departure per row: no prefix at all, a number that is not one, an
  // empty challenge, a fourth field, a space in the challenge, a prefix in capitals, and free
  // text.
  const std::pair<const char*, bool> cases[] = {
      {"qkrtz-device-login-v2|42|abc", true},  {"m", false},
      {"qkrtz-device-login-v2|x|abc", false},  {"qkrtz-device-login-v2|42|", false},
      {"qkrtz-device-login-v2|42|a|b", false}, {"qkrtz-device-login-v2|42|a b", false},
      {"QKRTZ-device-login-v2|42|abc", false}, {"transfer 100 to account 7", false},
  };
  for (const auto& [message, signs] : cases) {
    SCOPED_TRACE(message);
    pf::app::Reply r = t.dispatchJson("sign_device_challenge", {{"message", message}});
    EXPECT_EQ(r.ok, signs) << r.json;
    if (!signs) {
      EXPECT_EQ(Json::parse(r.json).at("error"), refused);
    }
  }
}

// Run by silent_keyring_test.sh on a bus whose Secret Service never answers: every keyring command gives up
// within its limit with the unavailable sentence instead of holding its caller.
TEST(SilentKeyring, KeyringCommandsAnswerUnavailable) {
  // With an ordinary keyring these commands succeed, so the test skips itself unless the script
  // has set the variable.
  if (!std::getenv("PF_SILENT_KEYRING")) GTEST_SKIP() << "needs the silent keyring of silent_keyring_test.sh";
  pf::app::CommandTable t;
  registerHostCommands(t, HostServices{});
  const std::pair<const char*, Json> calls[] = {
      {"secure_get", {{"key", "member"}}},
      {"secure_set", {{"key", "member"}, {"value", "{}"}}},
      {"secure_delete", {{"key", "member"}}},
      {"device_id_v2", Json::object()},
  };
  for (const auto& [name, args] : calls) {
    SCOPED_TRACE(name);
    pf::app::Reply r = t.dispatchJson(name, args);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(Json::parse(r.json).at("error"), SECRET_SERVICE_UNAVAILABLE);
  }
}

TEST(SecretService, NoticeIsNotShownWithoutANotificationServer) {
  pf::app::CommandTable t;
  registerHostCommands(t, HostServices{});
  // A missing server is no error: the command succeeds and answers false.
  EXPECT_EQ(call(t, "post_app_notice", {{"id", "1"}, {"revision", "1"}, {"title", "Hello"}, {"body", "b"}}),
            false);
  // The notice that was not shown must not be left waiting as if it had been clicked.
  EXPECT_EQ(call(t, "take_app_notice", Json::object()), "");
}
