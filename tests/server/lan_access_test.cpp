// `plyforge serve --lan`: a tablet on the shop's network opens the start address once and works with a
// session of its own, while the machine's user sees and disconnects devices. The "network" address is the
// second loopback address, so nothing leaves this machine.
#include "app/app.hpp"
#include "app/command_table.hpp"
#include "app/engine_commands.hpp"
#include "base/error.hpp"
#include "server/channel_server.hpp"
#include "server/device_sessions.hpp"
#include "server/qr_code.hpp"
#include "support/run_command.hpp"
#include "support/test_paths.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <optional>

using pf::Json;
using namespace pf;

namespace {

constexpr const char* LAN = "127.0.0.2";

class LanTest : public ::testing::Test {
protected:
  void SetUp() override {
    app::App::Options appOptions;
    // The directory is named after the running test, so two tests of this fixture do not share
    // stored data.
    appOptions.dataDir =
        test::scratchDir("lan-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    application.emplace(appOptions);
    app::registerEngineCommands(commands, *application);
    server::ServeOptions opt;
    // A fixed token lets loopbackCookie() build the same cookie by hand; change both together.
    opt.token = std::string(64, 'a');
    opt.lanAddresses = {LAN};
    // The callback and the test body both use announced, so each of them holds mutex while doing
    // so.
    opt.announce = [this](const std::string& line) {
      std::lock_guard lock(mutex);
      announced.push_back(line);
    };
    srv = std::make_unique<server::ChannelServer>(commands, assets::builtInAssetSet(), opt);
    srv->start();
    // This is the Host header value for the network address. It is built after start(), once the
    // server has its port.
    lanHost = std::string(LAN) + ":" + std::to_string(srv->port());
  }

  std::string port() const { return std::to_string(srv->port()); }
  // The token of the current LAN start address.
  std::string lanToken() const {
    const std::string url = srv->lanStartUrls().at(0);
    // The token is everything after the six characters of "token=", so it has to be the last
    // parameter of the URL. The URL is asked for on each call because a used token is replaced by
    // a new one.
    return url.substr(url.find("token=") + 6);
  }
  // Each request has a new client that keeps no cookies, so a caller passes its session in the
  // headers. The result is empty when no reply came, which is why tests check it before they read
  // the status.
  httplib::Result get(const std::string& address, const std::string& path, httplib::Headers h = {}) {
    httplib::Client c(address, srv->port());
    return c.Get(path.c_str(), h);
  }
  httplib::Result post(const std::string& address, const std::string& path, httplib::Headers h,
                       const std::string& body = "{}") {
    httplib::Client c(address, srv->port());
    return c.Post(path.c_str(), h, body, "application/json");
  }
  // Opens the LAN start address as a tablet would and returns its session cookie header.
  std::string connectDevice() {
    // The client does not follow redirects by default, so the 303 and its cookie can be checked
    // here. The screen parameter returns in Location while the token does not, which keeps the
    // token out of the page's address.
    auto r = get(LAN, "/start?token=" + lanToken() + "&screen=t1", {{"User-Agent", "Tablet/1.0"}});
    EXPECT_TRUE(r);
    // ASSERT_TRUE cannot be used in a function that returns a value, so this return keeps the
    // lines below from reading an empty result.
    if (!r) return "";
    EXPECT_EQ(r->status, 303);
    EXPECT_EQ(r->get_header_value("Location"), "/?screen=t1");
    const std::string set = r->get_header_value("Set-Cookie");
    EXPECT_NE(set.find("; Path=/; HttpOnly; SameSite=Strict"), std::string::npos) << set;
    // Cutting at the first semicolon turns "name=value; Path=/; ..." into "name=value", which can
    // be sent back as a Cookie header unchanged.
    return set.substr(0, set.find(';'));
  }
  std::string loopbackCookie() const {
    return std::string(server::TOKEN_COOKIE) + "=" + std::string(64, 'a');
  }

  // Optional because the options depend on the running test's name, so the App is built in SetUp
  // rather than with the fixture.
  std::optional<app::App> application;
  app::CommandTable commands;
  std::unique_ptr<server::ChannelServer> srv;
  std::string lanHost;
  std::mutex mutex;
  std::vector<std::string> announced;
};

} // namespace

TEST_F(LanTest, AStartAddressOpensOneDeviceAndTheNextDeviceGetsANewOne) {
  // Read before connecting, because connectDevice() uses up this token and the server then shows
  // another.
  const std::string first = lanToken();
  const std::string cookie = connectDevice();
  ASSERT_FALSE(cookie.empty());
  auto again = get(LAN, "/start?token=" + first);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 403);
  EXPECT_EQ(again->body,
            "This start address has been used already; open the new one that plyforge serve shows.\n");
  EXPECT_NE(lanToken(), first);
  {
    std::lock_guard lock(mutex);
    // Two lines, not more: the refused second use of the first token announced nothing.
    ASSERT_EQ(announced.size(), 2u);
    // rfind with position 0 tests only the start of the line; the last part of the device's
    // address is left open.
    EXPECT_EQ(announced[0].rfind("Connected: 127.0.0.", 0), 0u) << announced[0];
    EXPECT_NE(announced[0].find("Tablet/1.0"), std::string::npos);
    EXPECT_EQ(announced[1], "Next device: " + srv->lanStartUrls().at(0));
  }
  const std::string second = connectDevice();
  EXPECT_NE(second, cookie);
  // Both cookies must still work, so connecting a second device does not end the first one's
  // session.
  for (const auto& c : {cookie, second}) {
    auto r = post(LAN, "/ipc/app.version", {{"Cookie", c}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << r->body;
  }
}

TEST_F(LanTest, OnTheNetworkOnlyADeviceSessionOnItsOwnAddressIsServed) {
  const std::string session = connectDevice();
  const std::string lanOrigin = "http://" + lanHost;
  // An empty originHeader or cookie means that the header is not sent, and an empty error means
  // that the call succeeds.
  struct Case {
    const char* what;
    std::string address, hostHeader, originHeader, cookie, path;
    int status;
    std::string error;
  };
  // The address picks the listener that is reached, while hostHeader is the name the request
  // claims. Rows that mix the two show that a valid session does not help when the name belongs to
  // the other listener.
  const std::vector<Case> cases = {
      {"device session", LAN, lanHost, lanOrigin, session, "/ipc/app.version", 200, ""},
      {"no cookie", LAN, lanHost, "", "", "/ipc/app.version", 403,
       "This device is not connected; open the start address that plyforge serve shows for the next device."},
      {"the machine's own token is not a device session", LAN, lanHost, "", loopbackCookie(),
       "/ipc/app.version", 403,
       "This device is not connected; open the start address that plyforge serve shows for the next device."},
      {"a device session is not the machine's token", "127.0.0.1", "127.0.0.1:" + port(), "", session,
       "/ipc/app.version", 403,
       "Open the start address that plyforge serve printed; this request carries no valid access token."},
      {"loopback name on the network listener", LAN, "127.0.0.1:" + port(), "", session, "/ipc/app.version",
       403, "This address is not served by plyforge serve."},
      {"network name on the loopback listener", "127.0.0.1", lanHost, "", session, "/ipc/app.version", 403,
       "This address is not served by plyforge serve."},
      {"foreign Host", LAN, "evil.example:" + port(), "", session, "/ipc/app.version", 403,
       "This address is not served by plyforge serve."},
      {"foreign Origin", LAN, lanHost, "http://evil.example", session, "/ipc/app.version", 403,
       "Requests from another site are refused."},
      {"devices are managed on the machine", LAN, lanHost, "", session, "/ipc/lan.devices", 403,
       "Connected devices are managed on the machine that runs plyforge serve."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // An explicit Host replaces the one the client would derive from the address it connects to.
    httplib::Headers h{{"Host", c.hostHeader}};
    if (!c.originHeader.empty()) h.emplace("Origin", c.originHeader);
    if (!c.cookie.empty()) h.emplace("Cookie", c.cookie);
    auto r = post(c.address, c.path, h);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status);
    // Refusals of /ipc calls are JSON as well, unlike the plain text that /start answers.
    const Json body = Json::parse(r->body);
    if (c.error.empty())
      EXPECT_TRUE(body.contains("version"));
    else
      EXPECT_EQ(body.at("error"), c.error);
  }
}

TEST_F(LanTest, TheMachinesUserListsAndDisconnectsDevices) {
  const std::string session = connectDevice();
  const httplib::Headers machine{{"Cookie", loopbackCookie()}};
  auto list = post("127.0.0.1", "/ipc/lan.devices", machine);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->status, 200);
  const Json devices = Json::parse(list->body);
  EXPECT_TRUE(devices.at("lan").get<bool>());
  ASSERT_EQ(devices.at("devices").size(), 1u);
  EXPECT_EQ(devices["devices"][0].at("userAgent"), "Tablet/1.0");
  // The device connected above has used the earlier address, so the list carries the one for the
  // next device.
  EXPECT_EQ(devices.at("startUrls").at(0).at("url"), srv->lanStartUrls().at(0));
  const auto qr = server::qrCode(srv->lanStartUrls().at(0));
  // The code is sent as one string per row of modules, without the quiet zone.
  ASSERT_EQ(devices["startUrls"][0].at("qr").size(), static_cast<std::size_t>(qr.size));
  // The top edge of the corner pattern is seven dark modules wide, so the first row starts with
  // seven ones.
  EXPECT_EQ(devices["startUrls"][0]["qr"][0].get<std::string>().substr(0, 7), "1111111")
      << "a finder pattern";
  // Only the part after "=" is searched for, since the secret could appear without the cookie's
  // name.
  EXPECT_EQ(devices.dump().find(session.substr(session.find('=') + 1)), std::string::npos)
      << "the session secret never leaves the server";

  const std::string id = devices["devices"][0].at("id");
  // An unknown id is refused with 422 and its name in the message, and the real device stays
  // listed for the next call.
  auto unknown = post("127.0.0.1", "/ipc/lan.disconnect", machine, R"({"id":"device-99"})");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->status, 422);
  EXPECT_EQ(Json::parse(unknown->body).at("error"), "There is no connected device \"device-99\".");
  auto gone = post("127.0.0.1", "/ipc/lan.disconnect", machine, Json{{"id", id}}.dump());
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->status, 200);
  // The cookie is the one that connected before; after the disconnect it gets 403.
  auto after = post(LAN, "/ipc/app.version", {{"Cookie", session}});
  ASSERT_TRUE(after);
  EXPECT_EQ(after->status, 403);
}

TEST(DeviceSessions, ASessionIsBoundToTheAddressItWasOpenedFrom) {
  std::int64_t now = 1000;
  // The clock is captured by reference, so assigning now moves the time the sessions see.
  server::DeviceSessions s([&] { return now; });
  const auto opened = s.redeem(s.startToken(), "192.168.1.20", std::string(500, 'u'));
  ASSERT_TRUE(opened);
  // The user agent comes from the device, so its length is capped: 500 characters are stored as
  // 200.
  EXPECT_EQ(opened->second.userAgent.size(), 200u);
  now = 2000;
  EXPECT_FALSE(s.admits(opened->first, "192.168.1.21"));
  EXPECT_FALSE(s.admits("", "192.168.1.20"));
  EXPECT_TRUE(s.admits(opened->first, "192.168.1.20"));
  // Opened at 1000 and admitted at 2000, the device shows 2000, so an admitted request renews the
  // time.
  EXPECT_EQ(s.devices().at(0).lastSeenMs, 2000);
  EXPECT_FALSE(s.redeem(std::string(64, '0'), "192.168.1.20", ""));
}

TEST(LanQrCode, AReaderDecodesTheStartAddress) {
  const std::string url = "http://192.168.1.20:41234/start?token=" + std::string(64, 'f');
  const auto qr = server::qrCode(url);
  const auto file = test::scratchDir("lan-qr") / "start.pbm";
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before zbarimg reads it.
  std::ofstream(file, std::ios::binary) << server::qrPbm(qr, 4);
  // This needs zbarimg on the path; without it the status is not 0 and the test fails.
  const auto read = test::runShell("zbarimg --quiet --raw '" + file.string() + "' 2>/dev/null");
  EXPECT_EQ(read.status, 0) << read.output;
  EXPECT_EQ(read.output, url + "\n");
  // The terminal drawing covers the code and its quiet zone, two module rows per line.
  const std::string text = server::qrTerminalText(qr);
  // The quiet zone adds 4 modules on each side, and the 1 rounds up for a last line with a single
  // row. A code of 37 modules gives (37 + 8 + 1) / 2 = 23 lines.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), (qr.size + 8 + 1) / 2);
}

TEST(LanServe, WithoutTheSwitchNothingListensOnTheNetwork) {
  app::App::Options appOptions;
  appOptions.dataDir = test::scratchDir("lan-off");
  app::App application(appOptions);
  app::CommandTable commands;
  server::ChannelServer srv(commands, assets::builtInAssetSet(), {});
  srv.start();
  httplib::Client c(LAN, srv.port());
  EXPECT_FALSE(c.Get("/"));
  EXPECT_TRUE(srv.lanStartUrls().empty());
  // Without a LAN address devices() is null, so callers check it before use.
  EXPECT_EQ(srv.devices(), nullptr);
}

TEST(LanServe, AnAddressThatIsNotThisMachinesIsRefusedAndNothingKeepsListening) {
  app::CommandTable commands;
  server::ServeOptions opt;
  opt.lanAddresses = {"192.0.2.1"}; // a documentation address no machine here owns
  server::ChannelServer srv(commands, assets::builtInAssetSet(), opt);
  try {
    srv.start();
    FAIL() << "a server started on an address this machine does not have";
  } catch (const UserError& e) {
    // The message is compared with port() after the failed start, so the port has to stay readable
    // then.
    EXPECT_EQ(std::string(e.what()),
              "Port " + std::to_string(srv.port()) +
                  " on 192.0.2.1 is already in use or the address is not this machine's; choose another with "
                  "--port or --lan-address.");
  }
  httplib::Client c("127.0.0.1", srv.port());
  EXPECT_FALSE(c.Get("/")) << "the loopback listener closed with the refused start";
}
