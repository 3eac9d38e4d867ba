/*
 * Tests the local HTTP server that hands out the application's pages and runs its commands, in
 * process and as a real plyforge serve process. The fixture fills a command table with the
 * engine's commands and a few test ones, starts a server on it with a fixed token, and sends
 * requests whose Host, Origin and Cookie headers the tests choose. Further tests cover the
 * exchange of the start address for a cookie, compressed assets, the listening address, and the
 * process's start parameters and end on signals.
 */
#include "app/app.hpp"
#include "app/command_table.hpp"
#include "app/engine_commands.hpp"
#include "base/error.hpp"
#include "host/channel_wait.hpp"
#include "server/channel_server.hpp"
#include "support/run_command.hpp"
#include "support/test_paths.hpp"

#include <brotli/decode.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using pf::Json;
using namespace pf;

namespace {

// As long as the token that ServeProcess reads from a real start address, so the tests can derive
// near misses from it: another letter, one character short, a different cookie name.
const std::string TOKEN(64, 'a');

class ServeTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The directory carries the name of the running test, so tests do not find each other's data.
    app::App::Options appOptions;
    appOptions.dataDir = test::scratchDir(
        "serve-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // The application has to exist before the engine commands are registered, since they are given
    // a reference to it.
    application.emplace(appOptions);
    app::registerEngineCommands(commands, *application);
    // Stands for a command that fails with a message meant for the user; the channel is expected
    // to answer 422 with that sentence.
    commands.add("test.refuse", [](const Json&) -> Json { throw UserError("The sheet is too small."); });
    commands.add("test.echo", [](const Json& a) -> Json {
      return Json{{"version", app::argText(a, "text")}};
    });
    // Signals that it has started, then blocks until the test sets release. A promise can be set
    // only once, so a test may run this command a single time.
    commands.add("test.hold", [this](const Json&) -> Json {
      holding.set_value();
      released.wait();
      return Json(nullptr);
    });
    server::ServeOptions opt;
    opt.token = TOKEN;
    opt.warn = [this](const std::string& p) { warned.push_back(p); };
    srv = std::make_unique<server::ChannelServer>(commands, assets::builtInAssetSet(), opt);
    srv->start();
    // The port is known only once the server has started, so this must come after start(). Tests
    // use the string both as Host header and to build the origin.
    host = "127.0.0.1:" + std::to_string(srv->port());
  }

  // Opens a new client for each request, so that calls from several threads do not share a
  // connection. A method other than GET, OPTIONS and PUT is sent as POST, and the body is dropped
  // for GET and OPTIONS.
  httplib::Result send(const std::string& method, const std::string& path, httplib::Headers headers,
                       const std::string& body = "") {
    httplib::Client c("127.0.0.1", srv->port());
    if (method == "GET") return c.Get(path.c_str(), headers);
    if (method == "OPTIONS") return c.Options(path.c_str(), headers);
    if (method == "PUT") return c.Put(path.c_str(), headers, body, "application/json");
    return c.Post(path.c_str(), headers, body, "application/json");
  }

  std::optional<app::App> application; // declared before the table, which keeps references to it
  // Members are destroyed in reverse order: the server goes before the table it runs commands from
  // and the list its warn callback writes to.
  app::CommandTable commands;
  std::vector<std::string> warned;
  std::promise<void> holding, release; // test.hold has the state from holding until release
  // Taken from release, so it must be declared after it. A shared future lets the command wait
  // without using up the result.
  std::shared_future<void> released = release.get_future().share();
  std::unique_ptr<server::ChannelServer> srv;
  std::string host;
};

// Looks for the prefix in its two usual spellings, so that a header in either is found whichever
// way the server writes it.
bool hasCorsHeader(const httplib::Response& r) {
  for (const auto& [k, v] : r.headers)
    if (k.rfind("Access-Control-", 0) == 0 || k.rfind("access-control-", 0) == 0) return true;
  return false;
}

} // namespace

// Sends one request per row and compares status and body. The rows change one thing at a time from
// a valid call, so a failing row points at the check concerned: token, Host, Origin, method or
// command name. The last rows repeat some of them as calls to be answered at once, which must pass
// the same checks.
TEST_F(ServeTest, ChannelNeedsTokenServedHostAndOwnOrigin) {
  const std::string cookie = std::string(server::TOKEN_COOKIE) + "=" + TOKEN;
  const std::string origin = "http://" + host;
  struct Case {
    const char* what;
    std::string method, path, hostHeader, originHeader, cookieHeader;
    int status;
    std::string error; // "" when the call succeeds
    bool now = false;  // sent as a call to be answered at once
  };
  const std::vector<Case> cases = {
      {"valid call", "POST", "/ipc/app.version", host, origin, cookie, 200, ""},
      {"arguments arrive", "POST", "/ipc/test.echo", host, origin, cookie, 200, ""},
      {"valid call without Origin", "POST", "/ipc/app.version", host, "", cookie, 200, ""},
      {"localhost name", "POST", "/ipc/app.version", "localhost:" + std::to_string(srv->port()),
       "http://localhost:" + std::to_string(srv->port()), cookie, 200, ""},
      {"no token", "POST", "/ipc/app.version", host, origin, "", 403,
       "Open the start address that plyforge serve printed; this request carries no valid access token."},
      {"wrong token", "POST", "/ipc/app.version", host, origin,
       std::string(server::TOKEN_COOKIE) + "=" + std::string(64, 'b'), 403,
       "Open the start address that plyforge serve printed; this request carries no valid access token."},
      {"token prefix", "POST", "/ipc/app.version", host, origin, cookie.substr(0, cookie.size() - 1), 403,
       "Open the start address that plyforge serve printed; this request carries no valid access token."},
      {"token in another cookie", "POST", "/ipc/app.version", host, origin, "x" + cookie, 403,
       "Open the start address that plyforge serve printed; this request carries no valid access token."},
      {"token among cookies", "POST", "/ipc/app.version", host, origin, "a=1; " + cookie + "; b=2", 200, ""},
      {"foreign Host (rebinding)", "POST", "/ipc/app.version", "evil.example:" + std::to_string(srv->port()),
       origin, cookie, 403, "This address is not served by plyforge serve."},
      {"Host with other port", "POST", "/ipc/app.version", "127.0.0.1:1", origin, cookie, 403,
       "This address is not served by plyforge serve."},
      {"foreign Origin", "POST", "/ipc/app.version", host, "http://evil.example", cookie, 403,
       "Requests from another site are refused."},
      {"null Origin", "POST", "/ipc/app.version", host, "null", cookie, 403,
       "Requests from another site are refused."},
      {"Origin of other port", "POST", "/ipc/app.version", host, "http://127.0.0.1:1", cookie, 403,
       "Requests from another site are refused."},
      {"GET on the channel", "GET", "/ipc/app.version", host, origin, cookie, 405,
       "Commands are sent with POST."},
      {"unknown command", "POST", "/ipc/nope.none", host, origin, cookie, 404,
       "There is no command named \"nope.none\"."},
      {"user error", "POST", "/ipc/test.refuse", host, origin, cookie, 422, "The sheet is too small."},
      {"no host commands in serve mode", "POST", "/ipc/save_file", host, origin, cookie, 404,
       "There is no command named \"save_file\"."},
      {"answer-at-once call", "POST", "/ipc/test.echo", host, origin, cookie, 200, "", true},
      {"answer-at-once call without token", "POST", "/ipc/test.echo", host, origin, "", 403,
       "Open the start address that plyforge serve printed; this request carries no valid access token.",
       true},
      {"answer-at-once call from another site", "POST", "/ipc/test.echo", host, "http://evil.example", cookie,
       403, "Requests from another site are refused.", true},
      {"answer-at-once call to a foreign Host", "POST", "/ipc/test.echo",
       "evil.example:" + std::to_string(srv->port()), origin, cookie, 403,
       "This address is not served by plyforge serve.", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    httplib::Headers h{{"Host", c.hostHeader}};
    // An empty entry leaves the header out altogether, which is a different case from sending it
    // empty; a call without Origin is accepted, one with "null" is not.
    if (!c.originHeader.empty()) h.emplace("Origin", c.originHeader);
    if (!c.cookieHeader.empty()) h.emplace("Cookie", c.cookieHeader);
    if (c.now) h.emplace(host::NOW_HEADER, "1");
    // app.version and test.echo are both expected to answer with this same string, so it has to
    // follow the application's version when that changes.
    auto r = send(c.method, c.path, h, R"({"text":"3.22.4"})");
    // The result is empty when the connection itself failed, so it is tested before it is read.
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status);
    EXPECT_FALSE(hasCorsHeader(*r));
    // Refusals must be JSON as well: parsing anything else throws and fails the test.
    Json body = Json::parse(r->body);
    if (c.error.empty())
      EXPECT_EQ(body.at("version"), "3.22.4");
    else
      EXPECT_EQ(body.at("error"), c.error);
  }
}

// A call to be answered at once does not wait while another request has the application: it is refused as
// busy and runs nothing, and the page sends it again the ordinary way (which waits its turn).
TEST_F(ServeTest, AnAnswerAtOnceCallIsRefusedAsBusyWhileAnotherCommandRuns) {
  httplib::Headers h{{"Host", host}, {"Cookie", std::string(server::TOKEN_COOKIE) + "=" + TOKEN}};
  httplib::Headers now = h;
  now.emplace(host::NOW_HEADER, "1");
  // The async policy matters: a deferred call would not start before get(), and the wait on the
  // next line would never end.
  auto holder = std::async(std::launch::async, [&] { return send("POST", "/ipc/test.hold", h, "{}"); });
  // From here on the command is known to be running, so the next request surely meets a busy
  // application.
  holding.get_future().wait();
  auto busy = send("POST", "/ipc/test.echo", now, R"({"text":"now"})");
  // This request may arrive before or after the release; either way it has to be answered with
  // 200, at once or after its turn.
  auto waiting = std::async(std::launch::async,
                            [&] { return send("POST", "/ipc/test.echo", h, R"({"text":"later"})"); });
  release.set_value(); // before any assertion, so that a failing one cannot leave the holder waiting
  ASSERT_TRUE(busy);
  EXPECT_EQ(busy->status, 503);
  EXPECT_EQ(Json::parse(busy->body).at("error"),
            "The command \"test.echo\" did not run: another command was using the application.");
  auto answered = waiting.get();
  ASSERT_TRUE(answered);
  EXPECT_EQ(answered->status, 200);
  EXPECT_EQ(Json::parse(answered->body).at("version"), "later");
  EXPECT_EQ(holder.get()->status, 200);
}

TEST_F(ServeTest, StartUrlTradesTheTokenForAStrictHttpOnlyCookie) {
  ASSERT_EQ(srv->startUrl(), "http://" + host + "/start?token=" + TOKEN);
  auto ok = send("GET", "/start?token=" + TOKEN + "&screen=t1&solid=1", {{"Host", host}});
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 303);
  // The other parameters are carried over in their order; only the token is taken out.
  EXPECT_EQ(ok->get_header_value("Location"), "/?screen=t1&solid=1") << "the token leaves the address";
  EXPECT_EQ(ok->get_header_value("Set-Cookie"),
            std::string(server::TOKEN_COOKIE) + "=" + TOKEN + "; Path=/; HttpOnly; SameSite=Strict");

  // No token, an empty one, a wrong one of the right length, and one that lacks its first
  // character.
  for (const std::string& bad :
       std::vector<std::string>{"/start", "/start?token=", "/start?token=" + std::string(64, 'b'),
                                "/start?token=" + TOKEN.substr(1)}) {
    SCOPED_TRACE(bad);
    auto r = send("GET", bad, {{"Host", host}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 403);
    EXPECT_FALSE(r->has_header("Set-Cookie"));
  }
  // The token is right here, so the refusal can only come from the Host header.
  auto foreign = send("GET", "/start?token=" + TOKEN, {{"Host", "evil.example"}});
  ASSERT_TRUE(foreign);
  EXPECT_EQ(foreign->status, 403);
  EXPECT_FALSE(foreign->has_header("Set-Cookie"));
}

TEST_F(ServeTest, ServesAssetsWithTypesPolicyAndNoCors) {
  httplib::Headers h{{"Host", host}, {"Cookie", std::string(server::TOKEN_COOKIE) + "=" + TOKEN}};
  auto page = send("GET", "/", h);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
  std::string csp = page->get_header_value("Content-Security-Policy");
  // The policy allows inline script by its hash, not in general.
  EXPECT_NE(csp.find("script-src 'self' 'sha256-"), std::string::npos) << csp;
  EXPECT_EQ(csp.find("unsafe-eval"), std::string::npos);

  auto js = send("GET", "/js/desktop_bridge.js", h);
  ASSERT_TRUE(js);
  EXPECT_EQ(js->get_header_value("Content-Type"), "text/javascript; charset=utf-8");
  EXPECT_FALSE(js->has_header("Content-Security-Policy"));

  // An unknown path gets the start page with status 200 and is reported through warn. The reported
  // path has no query, so the token in it does not reach the warning.
  auto missing = send("GET", "/no/such.js?token=" + TOKEN, h);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 200);
  EXPECT_EQ(missing->body, page->body);
  // Comparing the whole list also shows that the two requests before caused no warning.
  EXPECT_EQ(warned, std::vector<std::string>{"/no/such.js"});

  // Carries no cookie, as browsers send a preflight without credentials. Without CORS headers in
  // the answer a browser does not go on to the real request.
  auto preflight =
      send("OPTIONS", "/ipc/app.version",
           {{"Host", host}, {"Origin", "http://evil.example"}, {"Access-Control-Request-Method", "POST"}});
  ASSERT_TRUE(preflight);
  EXPECT_EQ(preflight->status, 403);
  EXPECT_FALSE(hasCorsHeader(*preflight));

  auto put = send("PUT", "/index.html", h);
  ASSERT_TRUE(put);
  EXPECT_EQ(put->status, 405);
  auto noCookie = send("GET", "/", {{"Host", host}});
  ASSERT_TRUE(noCookie);
  EXPECT_EQ(noCookie->status, 403) << "the page itself needs the token too";
}

TEST_F(ServeTest, SendsTheStoredBrotliBytesOnlyToClientsThatAcceptThem) {
  const httplib::Headers h{{"Host", host}, {"Cookie", std::string(server::TOKEN_COOKIE) + "=" + TOKEN}};
  auto get = [&](const std::string& path, const std::string& acceptEncoding) {
    httplib::Client c("127.0.0.1", srv->port());
    // Keeps the client from undoing the coding itself, so that the test sees the bytes as they
    // were sent.
    c.set_decompress(false);
    httplib::Headers with = h;
    with.emplace("Accept-Encoding", acceptEncoding);
    return c.Get(path.c_str(), with);
  };
  for (const char* path : {"/index.html", "/js/desktop_bridge.js"}) {
    SCOPED_TRACE(path);
    // The reference content comes straight from the built-in assets, unpacked, and not from
    // another answer of the server.
    const std::string expected = assets::unpack(*assets::findAsset(assets::builtInAssets(), path));
    auto plain = get(path, "gzip, deflate");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->status, 200);
    EXPECT_FALSE(plain->has_header("Content-Encoding")) << "no client is sent a coding it did not ask for";
    EXPECT_EQ(plain->body, expected);

    // A weight below 1 still accepts brotli; only a weight of 0 rules it out.
    auto packed = get(path, "gzip, br;q=0.5");
    ASSERT_TRUE(packed);
    EXPECT_EQ(packed->status, 200);
    EXPECT_EQ(packed->get_header_value("Content-Encoding"), "br");
    EXPECT_EQ(packed->get_header_value("Vary"), "Accept-Encoding");
    EXPECT_EQ(packed->get_header_value("Content-Type"), plain->get_header_value("Content-Type"));
    std::string unpacked(expected.size(), '\0');
    // Goes in as the room in the buffer and comes back as the number of bytes written. Content
    // longer than expected does not fit and makes the decoder report an error.
    size_t size = unpacked.size();
    ASSERT_EQ(BrotliDecoderDecompress(packed->body.size(),
                                      reinterpret_cast<const uint8_t*>(packed->body.data()), &size,
                                      reinterpret_cast<uint8_t*>(unpacked.data())),
              BROTLI_DECODER_RESULT_SUCCESS);
    // Cut to the decoded length, so that content which is too short shows up as a difference and
    // is not hidden by the zeros behind it.
    unpacked.resize(size);
    EXPECT_EQ(unpacked, plain->body) << "both answers carry the same content";
  }
}

// Case and blanks do not matter, but the name must match whole, so "brotli" is not "br". An entry
// for br goes before the wildcard: "*, br;q=0" refuses it although "*" alone accepts it.
TEST(AcceptEncoding, BrotliOnlyWhenNamedOrWildcardWithWeight) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"", false},          {"gzip, deflate", false}, {"br", true},       {"gzip, BR", true},
      {"br;q=0", false},    {"br; q=0.000", false},   {"br;q=0.1", true}, {"*", true},
      {"*, br;q=0", false}, {"*;q=0", false},         {"brotli", false},  {"gzip;q=1.0, br ; q=0.8", true},
      {"identity", false},
  };
  for (const auto& [header, accepted] : cases)
    EXPECT_EQ(server::acceptsBrotli(header), accepted) << "'" << header << "'";
}

TEST_F(ServeTest, ListensOnLoopbackOnly) {
  // Every listening socket on this port, from the kernel's table: its local address must be 127.0.0.1.
  char portHex[8];
  // The kernel prints ports as four upper-case hex digits, for example 1F90 for 8080; four digits
  // and the end mark fit the buffer.
  std::snprintf(portHex, sizeof portHex, "%04X", srv->port());
  int listening = 0;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    // The first line holds the column titles.
    std::getline(in, line);
    while (std::getline(in, line)) {
      std::istringstream ss(line);
      std::string slot, local, remote, state;
      ss >> slot >> local >> remote >> state;
      // State 0A is a listening socket. The port follows the colon of the local address.
      if (state != "0A" || local.substr(local.find(':') + 1) != portHex) continue;
      ++listening;
      EXPECT_EQ(local, std::string("0100007F:") + portHex) << table;
    }
  }
  // Exactly one: zero would mean that no line matched and the address check above never ran.
  EXPECT_EQ(listening, 1);
}

// A real `plyforge serve` process, read up to its start address; stopped with a signal by the test or, at the
// latest, when the object goes.
class ServeProcess {
public:
  // Starts the program with its output on a pipe and blocks until the first line arrives. If
  // something fails on the way, port stays 0, which is what the tests check before going on;
  // firstLine then holds whatever was printed.
  explicit ServeProcess(std::vector<std::string> extra) {
    const std::string exe = (test::binaryDir() / "cli" / "plyforge").string();
    std::vector<std::string> args{exe, "serve"};
    args.insert(args.end(), extra.begin(), extra.end());
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      // The child's standard output becomes the pipe's write end, where the parent reads the start
      // address.
      dup2(out[1], 1);
      close(out[0]);
      std::vector<char*> argv;
      // These pointers lead into args, which must stay unchanged until execv; the list has to end
      // in a null pointer.
      for (auto& a : args)
        argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(exe.c_str(), argv.data());
      // Reached only if execv failed. _exit skips the exit handlers and buffered output that the
      // child copied from the test program.
      _exit(127);
    }
    // With its own copy of the write end open, the parent would never see the end of the output if
    // the child died before printing, and fgets would hang.
    close(out[1]);
    out_ = fdopen(out[0], "r");
    std::array<char, 512> line{};
    if (!fgets(line.data(), line.size(), out_)) return;
    firstLine = line.data();
    const std::string prefix = "Plyforge OS is served at http://127.0.0.1:";
    if (firstLine.rfind(prefix, 0) != 0) return;
    // stoi stops at the first character that is no digit, so the path behind the port does no
    // harm.
    port = std::stoi(firstLine.substr(prefix.size()));
    // Skips the six characters of "token=" and takes the 64 of the token itself.
    token = firstLine.substr(firstLine.find("token=") + 6, 64);
  }
  // After stop() pid_ is -1, so a process that has already ended is not signalled again.
  ~ServeProcess() {
    if (pid_ > 0) stop(SIGKILL);
    if (out_) fclose(out_);
  }
  // A copy would signal the same process and close the same stream a second time.
  ServeProcess(const ServeProcess&) = delete;
  ServeProcess& operator=(const ServeProcess&) = delete;

  // Sends the token read from the start address and no Origin header, which the server accepts.
  httplib::Result call(const std::string& command) const {
    httplib::Client c("127.0.0.1", port);
    return c.Post(("/ipc/" + command).c_str(), {{"Cookie", std::string(server::TOKEN_COOKIE) + "=" + token}},
                  "{}", "application/json");
  }
  // Sends the signal and returns the wait status.
  int stop(int sig) {
    kill(pid_, sig);
    int status = 0;
    waitpid(pid_, &status, 0);
    // The process has been reaped and its number may be given to another one, so it is forgotten
    // here. Call stop() at most once for each object.
    pid_ = -1;
    return status;
  }

  std::string firstLine;
  int port = 0;
  std::string token;

private:
  pid_t pid_ = -1;
  FILE* out_ = nullptr;
};

TEST(ServeCommand, PrintsTheStartAddressAndStopsCleanlyOnSignals) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    ServeProcess serve({});
    ASSERT_NE(serve.port, 0) << serve.firstLine;
    auto r = serve.call("app.version");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    int status = serve.stop(sig);
    // True only if the process ended by itself; one killed by the signal would fail here. Both
    // signals must therefore be handled and lead to exit status 0.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

TEST(ServeCommand, ATakenPortIsReportedAsASentence) {
  app::CommandTable commands;
  // Default options; the port it ends up with is then asked for by the second server while the
  // first still holds it.
  server::ChannelServer first(commands, assets::builtInAssetSet(), {});
  first.start();
  server::ServeOptions opt;
  opt.port = first.port();
  server::ChannelServer second(commands, assets::builtInAssetSet(), opt);
  try {
    // The port is taken in start(), not in the constructor, so this is the call that must throw.
    second.start();
    FAIL() << "a second server on the same port started";
  } catch (const UserError& e) {
    EXPECT_EQ(std::string(e.what()), "Port " + std::to_string(first.port()) +
                                         " on 127.0.0.1 is already in use; choose another with --port.");
  }
}

// The start parameters: `--screen KEY --solid` opens that fitting rolled up; an unknown key is refused.
TEST(ServeCommand, StartParametersOpenTheFittingAndUnknownKeysAreRefused) {
  const std::string data = test::scratchDir("serve-start-parameters").string();
  {
    // The inner block ends this process before the same data directory is used again below.
    ServeProcess serve({"--data-dir", data, "--screen", "t1", "--solid"});
    ASSERT_NE(serve.port, 0) << serve.firstLine;
    auto r = serve.call("app.state");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    Json state = Json::parse(r->body)["state"];
    EXPECT_EQ(state["view"], "calc");
    EXPECT_EQ(state["cur"], "t1");
    // The value that --solid sets for the fitting named by --screen: 1 is fully rolled up.
    EXPECT_EQ(state["tau"]["t1"], 1);
    serve.stop(SIGTERM);
  }

  const std::string exe = (test::binaryDir() / "cli" / "plyforge").string();
  // Error output is joined to standard output, so the comparison below covers all that the program
  // prints. The command must end by itself, since the shell call waits for it.
  auto refused = test::runShell(exe + " serve --data-dir " + data + " --screen zz 2>&1");
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.output, "There is no fitting with the key \"zz\"; see plyforge list.\n");
}
