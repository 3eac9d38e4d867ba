/*
 * Checks the desktop host's rules against tables of inputs and, for keys and signatures, against
 * what OpenSSL encodes from the same values. Saving runs through a scripted SaveUi: a test queues
 * the answers, saveFile takes them one by one, and the test then looks at the result, the recorded
 * questions and the folder. Refusals are compared by their text through errorOf. The last test
 * sends commands through a CommandTable after making the session bus unreachable, a setting that
 * lasts for the rest of the process.
 */
#include "base/error.hpp"
#include "desktop/app_notice.hpp"
#include "desktop/host_commands.hpp"
#include "desktop/host_rules.hpp"
#include "desktop/save_file.hpp"
#include "support/test_paths.hpp"

#include <gtest/gtest.h>

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace pf::desktop;
namespace fs = std::filesystem;

namespace {

// Turns a refusal into its text so that tables can compare it. When nothing is thrown the result
// is empty, which fails against an expected sentence; an exception of another type passes through
// and fails the test.
std::string errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const pf::UserError& e) {
    return e.what();
  }
  return "";
}

// Reads in binary, so that zero bytes and line ends compare exactly. A file that cannot be opened
// reads as empty.
std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(HostRules, SecureKeyRule) {
  struct Case {
    std::string key;
    bool ok;
  };
  // A key has 1 to 64 characters out of ASCII letters, digits, dot, underscore and hyphen; 64 and
  // 65 stand on both sides of the limit.
  const Case cases[] = {
      {"member", true},     {"a", true},       {std::string(64, 'k'), true},
      {"A-z_0.9", true},    {"", false},       {std::string(65, 'k'), false},
      {"has blank", false}, {"co:lon", false}, {"slash/", false},
      {"ümlaut", false},    {"tab\t", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(validSecureKey(c.key), c.ok) << c.key;
}

TEST(HostRules, SaveNameRuleAndFilter) {
  struct Case {
    std::string name;
    std::string error;
    std::string ext, label;
  };
  // The limit is 180 bytes and not characters: the name with one ø has 180 characters but takes
  // 181 bytes. The text after the last dot decides, in either case of letters, so "part.dxf.bak"
  // is refused. No dot at all and a dot with nothing behind it get different messages.
  const Case cases[] = {
      {"part.DXF", "", "dxf", "DXF Drawing"},
      {"part.svg", "", "svg", "SVG Drawing"},
      {"wo-1042.pdf", "", "pdf", "PDF Work Order"},
      {"sheet.nest.json", "", "json", "Nesting Project"},
      {"part.nc", "", "nc", "Machine Program"},
      {"part.gcode", "", "gcode", "Machine Program"},
      {"part.TXT", "", "txt", "Machine Program"},
      {"Büro ø 1½.dxf", "", "dxf", "DXF Drawing"},
      {std::string(176, 'a') + ".dxf", "", "dxf", "DXF Drawing"}, // 180 bytes
      {std::string(177, 'a') + ".dxf", "Invalid file name", "", ""},
      {std::string(88, 'a') + "ø" + std::string(87, 'a') + ".dxf", "Invalid file name", "", ""}, // 181 bytes
      {"", "Invalid file name", "", ""},
      {"a/b.dxf", "Invalid file name", "", ""},
      {"a\\b.dxf", "Invalid file name", "", ""},
      {"c:part.dxf", "Invalid file name", "", ""},
      {"what?.dxf", "Invalid file name", "", ""},
      {"star*.dxf", "Invalid file name", "", ""},
      {"q\".dxf", "Invalid file name", "", ""},
      {"<a>.dxf", "Invalid file name", "", ""},
      {"a|b.dxf", "Invalid file name", "", ""},
      {"a\nb.dxf", "Invalid file name", "", ""},
      {"a\rb.dxf", "Invalid file name", "", ""},
      {"part", "File name is missing an extension", "", ""},
      {"part.", "Unsupported export file format", "", ""},
      {"part.exe", "Unsupported export file format", "", ""},
      {"part.dxf.bak", "Unsupported export file format", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty error in the table marks a name that must be accepted.
    if (c.error.empty()) {
      SaveTarget t = checkSaveName(c.name);
      EXPECT_EQ(t.extension, c.ext);
      EXPECT_EQ(t.filterLabel, c.label);
    } else {
      EXPECT_EQ(errorOf([&] { checkSaveName(c.name); }), c.error);
    }
  }
}

TEST(HostRules, DefaultExtensionIsAppendedOnlyWhenTheNameHasNone) {
  // Only a dot inside the file name counts: not one in a folder's name, and not the leading dot of
  // a hidden file.
  EXPECT_EQ(withDefaultExtension("/tmp/x/part", "dxf"), "/tmp/x/part.dxf");
  EXPECT_EQ(withDefaultExtension("/tmp/x.d/part", "dxf"), "/tmp/x.d/part.dxf");
  EXPECT_EQ(withDefaultExtension("/tmp/x/.hidden", "nc"), "/tmp/x/.hidden.nc");
  EXPECT_EQ(withDefaultExtension("/tmp/x/part.DXF", "dxf"), "/tmp/x/part.DXF");
  EXPECT_EQ(withDefaultExtension("/tmp/x/part.txt", "dxf"), "/tmp/x/part.txt")
      << "a chosen name is kept as chosen";
}

class SaveFileTest : public ::testing::Test {
protected:
  // One folder per test: ctest runs the tests of this suite side by side.
  fs::path dir = pf::test::scratchDir(std::string("save_file_") +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // What saveFile asked, in order, so a test can also prove that a question was not asked.
  std::vector<std::string> chooserCalls, confirmCalls;
  // Answers are taken from the front, one for each question. A test must queue at least as many as
  // saveFile will ask for, since front() of an empty vector is undefined.
  std::vector<std::optional<std::string>> answers;
  std::vector<bool> confirmAnswers;

  // The callbacks hold a pointer to the fixture, so they may be used only while the test runs.
  SaveUi ui() {
    SaveUi u;
    u.choose = [this](const std::string& name, const SaveTarget& t) -> std::optional<std::string> {
      chooserCalls.push_back(name + "|" + t.extension + "|" + t.filterLabel);
      auto a = answers.front();
      answers.erase(answers.begin());
      return a;
    };
    u.confirmReplace = [this](const std::string& path) {
      confirmCalls.push_back(path);
      bool a = confirmAnswers.front();
      confirmAnswers.erase(confirmAnswers.begin());
      return a;
    };
    return u;
  }
  // Counts the entries directly in the folder, subfolders among them, so a forgotten temporary
  // file raises the number.
  size_t filesIn(const fs::path& d) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(d), {}));
  }
};

TEST_F(SaveFileTest, CancelWritesNothingAndReturnsNull) {
  answers = {std::nullopt};
  EXPECT_EQ(saveFile("part.dxf", {1, 2, 3}, ui()), std::nullopt);
  EXPECT_EQ(chooserCalls, std::vector<std::string>{"part.dxf|dxf|DXF Drawing"});
  EXPECT_EQ(filesIn(dir), 0u);
}

TEST_F(SaveFileTest, InvalidNamesNeverOpenTheDialog) {
  // No answers are queued here, because the name must be refused before the chooser is called.
  EXPECT_EQ(errorOf([&] { saveFile("a/b.dxf", {1}, ui()); }), "Invalid file name");
  EXPECT_EQ(errorOf([&] { saveFile("part.", {1}, ui()); }), "Unsupported export file format");
  EXPECT_TRUE(chooserCalls.empty());
}

TEST_F(SaveFileTest, WritesTheBytesWholeAndReplacesAnOlderFile) {
  fs::path target = dir / "part.dxf";
  // The old text is longer than the 11 new bytes, so writing over it without cutting it off would
  // leave a tail that the comparison sees.
  std::ofstream(target) << "an older and much longer drawing that must not survive in part";
  answers = {target.string()};
  // The 0 and the 255 show that the content is handled as bytes, neither ended at a zero nor
  // converted as text.
  pf::desktop::Bytes bytes = {'0', '\n', 'S', 'E', 'C', 'T', 'I', 'O', 'N', 0, 255};
  EXPECT_EQ(saveFile("part.dxf", bytes, ui()), target.string());
  EXPECT_EQ(readAll(target), std::string(bytes.begin(), bytes.end()));
  EXPECT_EQ(filesIn(dir), 1u) << "no temporary file is left";
  EXPECT_TRUE(confirmCalls.empty()) << "the dialog itself confirmed this path";
}

TEST_F(SaveFileTest, AnAppendedExtensionStillAsksBeforeReplacing) {
  fs::path typed = dir / "part", final = dir / "part.dxf";
  std::ofstream(final) << "keep me";
  // First choice: declined replacement, the dialog comes back; second choice: a fresh name.
  answers = {typed.string(), (dir / "other").string()};
  confirmAnswers = {false};
  EXPECT_EQ(saveFile("part.dxf", {'x'}, ui()), (dir / "other.dxf").string());
  EXPECT_EQ(confirmCalls, std::vector<std::string>{final.string()});
  EXPECT_EQ(readAll(final), "keep me");
  EXPECT_EQ(readAll(dir / "other.dxf"), "x");

  answers = {typed.string()};
  confirmAnswers = {true};
  EXPECT_EQ(saveFile("part.dxf", {'y'}, ui()), final.string());
  EXPECT_EQ(readAll(final), "y");
}

TEST_F(SaveFileTest, AFailedWriteLeavesNoPartialFile) {
  fs::path kept = dir / "kept";
  fs::create_directories(kept);
  fs::path target = kept / "part.dxf";
  std::ofstream(target) << "original";
  // A folder in the place of the target makes the save fail at its last step, when the finished
  // temporary file should take the name.
  fs::create_directories(kept / "folder.dxf");
  struct Case {
    fs::path path;
    std::string error;
  };
  const Case cases[] = {
      {dir / "missing-folder" / "part.dxf", "Failed to write file: No such file or directory"},
      {kept / "folder.dxf", "Failed to write file: Is a directory"}, // rename refuses to replace a folder
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    answers = {c.path.string()};
    std::string err = errorOf([&] { saveFile("part.dxf", {'z'}, ui()); });
    // Compares the beginning only, so the message may go on after the system's reason.
    EXPECT_EQ(err.rfind(c.error, 0), 0u) << err;
  }
  EXPECT_EQ(readAll(target), "original");
  // Looks through all subfolders, since a temporary file would lie beside its target and not at
  // the top.
  for (const auto& e : fs::recursive_directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().rfind(".part.dxf.", 0), std::string::npos) << e.path();
}

TEST(HostRules, NoticeNumbersAndTexts) {
  struct Case {
    std::string text;
    bool ok;
  };
  // Whole numbers from 1 to 2^53 - 1 pass, with a plus sign or leading zeros if present. The last
  // row has 19 digits and still passes, so it is the value that is limited and not the length.
  const Case numbers[] = {
      {"1", true},
      {"+7", true},
      {"007", true},
      {"9007199254740991", true},
      {"0", false},
      {"-1", false},
      {"1.5", false},
      {"9007199254740992", false},
      {"", false},
      {"+", false},
      {"1e3", false},
      {" 1", false},
      {"99999999999999999999", false},
      {"0009007199254740991", true},
  };
  for (const auto& c : numbers)
    EXPECT_EQ(validNoticeNumber(c.text), c.ok) << c.text;

  std::string t48;
  for (int i = 0; i < 48; ++i)
    t48 += "é"; // 48 characters, 96 bytes
  EXPECT_TRUE(validNotice("1", "2", t48, ""));
  // 49 characters are one too many. The title is counted in characters, as the 96 bytes accepted
  // above show.
  EXPECT_FALSE(validNotice("1", "2", t48 + "x", ""));
  EXPECT_TRUE(validNotice("1", "2", "Title", std::string(240, 'b')));
  EXPECT_FALSE(validNotice("1", "2", "Title", std::string(241, 'b')));
  EXPECT_FALSE(validNotice("1", "2", "   \t ", "body"));
  // A no-break space and an ideographic space are blank too, so a title of these alone is empty.
  EXPECT_FALSE(validNotice("1", "2", "\u00a0\u3000", "body"));
  EXPECT_TRUE(validNotice("1", "2", " x ", "body"));
  EXPECT_FALSE(validNotice("0", "2", "Title", "body"));
  EXPECT_FALSE(validNotice("1", "1.5", "Title", "body"));
}

TEST(HostRules, MarkupIsEscapedForNotificationServers) {
  // The ampersands that escaping itself adds must not be escaped again, or "&lt;" would turn into
  // "&amp;lt;".
  EXPECT_EQ(escapeMarkup("<b>Tom & Jerry</b> > 2"), "&lt;b&gt;Tom &amp; Jerry&lt;/b&gt; &gt; 2");
  EXPECT_EQ(escapeMarkup("plain ø"), "plain ø");
}

// There is one slot and not a queue: a second put replaces the first key, and take empties the
// slot so that a key is handed out once.
TEST(HostRules, PendingSlotKeepsTheLastKeyUntilTaken) {
  PendingNotice slot;
  EXPECT_EQ(slot.take(), "");
  slot.put("1:1");
  slot.put("12:3");
  EXPECT_EQ(slot.take(), "12:3");
  EXPECT_EQ(slot.take(), "");
}

TEST(HostRules, SignatureDerMatchesOpenSsl) {
  // r and s chosen to hit each encoding rule: high first byte (leading 00), leading zeros removed, zero
  // value.
  struct Case {
    std::string r, s; // 64 hex digits each
    size_t rLen;      // length of r's INTEGER value
  };
  // DER integers are signed and as short as possible. 32 bytes that begin with ff get a 00 in
  // front and make 33; two zero bytes before aa leave 30, plus the 00 makes 31; a lone 85 becomes
  // 00 85, so 2; zero keeps a single byte.
  const Case cases[] = {
      {std::string(64, 'f'), std::string(64, '1'), 33},
      {"80" + std::string(62, '0'), "7f" + std::string(62, 'e'), 33},
      {"7f" + std::string(62, '0'), "01" + std::string(62, '0'), 32},
      {"0000" + std::string(60, 'a'), "00" + std::string(62, '9'), 31},
      {"00" + std::string(60, '0') + "85", std::string(63, '0') + "1", 2},
      {std::string(64, '0'), std::string(64, '0'), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.r + " " + c.s);
    pf::desktop::Bytes raw(64);
    BIGNUM* r = nullptr;
    BIGNUM* s = nullptr;
    BN_hex2bn(&r, c.r.c_str());
    BN_hex2bn(&s, c.s.c_str());
    // Padded to 32 bytes each, because the raw form is r and s side by side at fixed places; a
    // short value written without padding would shift s.
    BN_bn2binpad(r, raw.data(), 32);
    BN_bn2binpad(s, raw.data() + 32, 32);
    pf::desktop::Bytes mine = ecdsaSigDer(raw);
    // Byte 3 is the length of r, after the sequence tag, the sequence length and the integer tag.
    EXPECT_EQ(mine[3], c.rLen);

    ECDSA_SIG* sig = ECDSA_SIG_new();
    // From here the signature owns r and s and frees them with itself, so they must not be freed
    // separately.
    ECDSA_SIG_set0(sig, r, s);
    // A null pointer makes OpenSSL allocate the buffer, which is then released with OPENSSL_free.
    unsigned char* der = nullptr;
    int len = i2d_ECDSA_SIG(sig, &der);
    EXPECT_EQ(mine, pf::desktop::Bytes(der, der + len));
    OPENSSL_free(der);
    ECDSA_SIG_free(sig);
  }
  EXPECT_THROW(ecdsaSigDer(pf::desktop::Bytes(63)), std::invalid_argument);
}

TEST(HostRules, PublicKeyDerAndDeviceIdMatchOpenSsl) {
  // A new key on each run, so the expected bytes come from OpenSSL and not from a fixed sample.
  EVP_PKEY* key = EVP_EC_gen("P-256");
  ASSERT_NE(key, nullptr);
  unsigned char* spki = nullptr;
  int len = i2d_PUBKEY(key, &spki);
  ASSERT_EQ(len, 91);
  std::array<std::uint8_t, 32> x{}, y{};
  // The 91 bytes are a header of 26, one byte that marks an uncompressed point, then x from 27 and
  // y from 59, 32 bytes each.
  std::copy(spki + 27, spki + 59, x.begin());
  std::copy(spki + 59, spki + 91, y.begin());
  pf::desktop::Bytes mine = p256SpkiDer(x, y);
  EXPECT_EQ(mine, pf::desktop::Bytes(spki, spki + len));
  std::string b64 = base64(mine);
  // 91 bytes make 31 groups of three, the last one padded, and 31 x 4 = 124 characters.
  EXPECT_EQ(b64.size(), 124u);
  EXPECT_EQ(unbase64(b64), mine);
  std::string id = deviceIdOf(mine);
  EXPECT_EQ(id.size(), 65u);
  // The id is the letter k and the 64 hex digits of the SHA-256 of the whole encoded key, so the
  // same key gives the same id.
  EXPECT_EQ(id, "k" + sha256Hex(std::string(spki, spki + len)));
  OPENSSL_free(spki);
  EVP_PKEY_free(key);
  EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // The code is printed as eight upper-case hex digits, filled with zeros on the left.
  EXPECT_EQ(stepFailed("Sign device challenge", 0x1A2B), "Sign device challenge failed (0x00001A2B)");
}

TEST(HostRules, WithoutASecretServiceEveryKeyAndStorageCommandFails) {
  // No session bus at all: each command fails with its sentence, and nothing is kept anywhere else.
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  pf::app::CommandTable t;
  registerHostCommands(t, HostServices{});
  struct Case {
    const char* command;
    pf::Json args;
    std::string prefix;
  };
  // The message to sign is well formed, so the failure comes from the missing key store and not
  // from the check of the text. Each prefix ends at the bracket, because the reason inside it
  // comes from the system and may differ.
  const Case cases[] = {
      {"secure_get", {{"key", "member"}}, "Failed to read Secret Service secure storage ("},
      {"secure_set", {{"key", "member"}, {"value", "v"}}, "Failed to write Secret Service secure storage ("},
      {"secure_delete", {{"key", "member"}}, "Failed to delete Secret Service secure storage ("},
      {"device_public_key", pf::Json::object(), "Failed to read the device key from the Secret Service ("},
      {"sign_device_challenge",
       {{"message", "qkrtz-device-login-v2|1|abc"}},
       "Failed to read the device key from the Secret Service ("},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    pf::app::Reply r = t.dispatchJson(c.command, c.args);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.kind, pf::app::ReplyKind::userError);
    EXPECT_EQ(pf::Json::parse(r.json).at("error").get<std::string>().rfind(c.prefix, 0), 0u) << r.json;
  }
  // The notice commands need no secret storage and answer with a plain value: false for a valid
  // notice that could not be shown, and no key waiting to be taken.
  EXPECT_EQ(
      t.dispatchJson("post_app_notice", {{"id", "1"}, {"revision", "1"}, {"title", "T"}, {"body", ""}}).json,
      "false");
  EXPECT_EQ(t.dispatchJson("take_app_notice", pf::Json::object()).json, "\"\"");
}
