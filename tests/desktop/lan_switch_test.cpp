// The desktop window's switch for tablets: the LAN listener inside the window's process, on the network
// address only (the second loopback address stands in for it), off until switched on, and with every device
// session ended when switched off. No display is needed: the switch is driven through its host commands.
#include "app/app.hpp"
#include "app/command_table.hpp"
#include "app/engine_commands.hpp"
#include "desktop/host_commands.hpp"
#include "desktop/lan_switch.hpp"
#include "support/listening_sockets.hpp"
#include "support/test_paths.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

using pf::Json;
using namespace pf;

namespace {

constexpr const char* LAN = "127.0.0.2";

class LanSwitchTest : public ::testing::Test {
protected:
  void SetUp() override {
    app::App::Options appOptions;
    // The running test's name is part of the directory name, so the two tests do not share a data
    // directory.
    appOptions.dataDir = test::scratchDir(
        "lan-switch-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    application.emplace(appOptions);
    app::registerEngineCommands(engine, *application);
    lan.emplace(engine, assets::builtInAssetSet(), std::vector<std::string>{LAN});
    desktop::HostServices services;
    // The host commands get a plain pointer, so the switch has to be emplaced before this line and
    // stay in place while `host` is used.
    services.lan = &*lan;
    desktop::registerHostCommands(host, services);
  }

  // Goes through the host table, not the engine's. The success check is an EXPECT, so after a
  // refusal the caller still gets the error body to look at.
  Json command(const std::string& name, const Json& args = Json::object()) {
    const app::Reply r = host.dispatchJson(name, args);
    const Json body = Json::parse(r.json);
    EXPECT_TRUE(r.ok) << name << ": " << r.json;
    return body;
  }
  // Opens the current start address as a tablet would; answers its session cookie.
  std::string connect(int port) {
    // The address comes from the device list, so the listener must be on already: with an empty
    // `startUrls`, `at(0)` throws.
    const Json status = command("lan.devices");
    const std::string url = status.at("startUrls").at(0).at("url");
    httplib::Client c(LAN, port);
    // The client already knows address and port, so only the part from "/start" on is sent, token
    // included. httplib does not follow redirects unless told to, which keeps the 303 and its
    // cookie visible here.
    auto r = c.Get(url.substr(url.find("/start")).c_str(), {{"User-Agent", "Tablet/2.0"}});
    EXPECT_TRUE(r && r->status == 303);
    if (!r) return "";
    const std::string set = r->get_header_value("Set-Cookie");
    // Keeps the "name=value" part and drops the attributes after the first semicolon, which is the
    // form a Cookie header takes.
    return set.substr(0, set.find(';'));
  }
  // Each call makes a new client, so nothing carries over between requests except the headers
  // passed in.
  httplib::Result post(const std::string& address, int port, const std::string& path, httplib::Headers h) {
    httplib::Client c(address, port);
    return c.Post(path.c_str(), h, "{}", "application/json");
  }

  // Members are destroyed in reverse order: the switch goes first, then the tables, then the
  // application whose commands the engine table holds.
  std::optional<app::App> application;
  app::CommandTable engine;
  app::CommandTable host;
  std::optional<desktop::LanSwitch> lan;
};

} // namespace

TEST_F(LanSwitchTest, OffUntilSwitchedOnAndEveryDeviceEndedWhenSwitchedOff) {
  const Json off = command("lan.devices");
  EXPECT_FALSE(off.at("lan").get<bool>());
  EXPECT_TRUE(off.at("switchable").get<bool>());
  EXPECT_TRUE(off.at("startUrls").empty());
  EXPECT_FALSE(lan->port());
  EXPECT_EQ(test::listeningAddresses(), std::vector<std::string>{});

  const Json on = command("lan.listen", {{"on", true}});
  EXPECT_TRUE(on.at("lan").get<bool>());
  ASSERT_TRUE(lan->port());
  const int port = *lan->port();
  // `rfind` with position 0 looks only at the start of the text, so 0 means the URL begins with
  // this prefix. What follows "token=" is not compared.
  EXPECT_EQ(on.at("startUrls")
                .at(0)
                .at("url")
                .get<std::string>()
                .rfind("http://" + std::string(LAN) + ":" + std::to_string(port) + "/start?token=", 0),
            0u);
  EXPECT_EQ(test::listeningAddresses(),
            std::vector<std::string>{std::string(LAN) + ":" + std::to_string(port)})
      << "the network address only: the window's own page is on no port";
  EXPECT_EQ(command("lan.listen", {{"on", true}}).at("startUrls"), on.at("startUrls"))
      << "switching on again keeps the listener and its start address";

  const std::string session = connect(port);
  ASSERT_FALSE(session.empty());
  auto computed = post(LAN, port, "/ipc/app.version", {{"Cookie", session}});
  ASSERT_TRUE(computed);
  EXPECT_EQ(computed->status, 200);
  EXPECT_EQ(command("lan.devices").at("devices").at(0).at("userAgent"), "Tablet/2.0");

  command("lan.listen", {{"on", false}});
  EXPECT_FALSE(lan->port());
  EXPECT_EQ(test::listeningAddresses(), std::vector<std::string>{}) << "nothing listens";

  command("lan.listen", {{"on", true}});
  // Read anew, because the second listener need not get the port of the first.
  const int again = *lan->port();
  auto ended = post(LAN, again, "/ipc/app.version", {{"Cookie", session}});
  // A reply of some kind must come first: the 403 then shows that the new listener answered and
  // refused the old cookie, not that the connection failed.
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->status, 403) << "a session of the earlier listener does not come back with the switch";
  EXPECT_TRUE(command("lan.devices").at("devices").empty());
}

TEST_F(LanSwitchTest, ATabletNeverReachesTheWindowsOwnPageNorItsAccount) {
  command("lan.listen", {{"on", true}});
  const int port = *lan->port();
  const std::string session = connect(port);
  const std::string lanHost = std::string(LAN) + ":" + std::to_string(port);
  struct Case {
    const char* what;
    std::string hostHeader, path;
    int status;
    // Empty marks a call that has to succeed; its body is then checked for a version instead of an
    // error.
    std::string error;
  };
  // The first and last rows differ only in the Host header, so 200 against 403 comes from that
  // alone. The three rows between keep the right host and a live session, so it is their path that
  // is refused.
  const std::vector<Case> cases = {
      {"an engine command", lanHost, "/ipc/app.version", 200, ""},
      {"the device list", lanHost, "/ipc/lan.devices", 403,
       "Connected devices are managed on the machine that runs Plyforge OS."},
      {"the account's state", lanHost, "/ipc/account.status", 403,
       "The account is managed on the machine that runs Plyforge OS; sign in there."},
      {"a device sign-in with the machine's key", lanHost, "/ipc/account.deviceSignIn", 403,
       "The account is managed on the machine that runs Plyforge OS; sign in there."},
      {"the loopback name", "127.0.0.1:" + std::to_string(port), "/ipc/app.version", 403,
       "This address is not served by Plyforge OS."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = post(LAN, port, c.path, {{"Host", c.hostHeader}, {"Cookie", session}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status);
    const Json body = Json::parse(r->body);
    if (c.error.empty())
      EXPECT_TRUE(body.contains("version")) << r->body;
    else
      EXPECT_EQ(body.at("error"), c.error);
  }

  // Dispatched directly because `command` would count the refusal as a failure.
  const app::Reply unknown = host.dispatchJson("lan.disconnect", {{"id", "device-7"}});
  EXPECT_EQ(unknown.kind, app::ReplyKind::userError);
  EXPECT_EQ(Json::parse(unknown.json).at("error"), "There is no connected device \"device-7\".");
  const std::string id = command("lan.devices").at("devices").at(0).at("id");
  EXPECT_EQ(command("lan.disconnect", {{"id", id}}).at("disconnected"), id);
  // The same cookie got 200 in the first row above and the listener is still on, so the 403 comes
  // from the disconnect.
  auto after = post(LAN, port, "/ipc/app.version", {{"Cookie", session}});
  ASSERT_TRUE(after);
  EXPECT_EQ(after->status, 403);
}
