/*
 * Runs the service as a process of its own on a test database and checks it from outside. Operator
 * commands write notices and versions to the same database while the service runs, and HTTP
 * requests then show what clients get. Other runs check that bad options or a newer database stop
 * the program with status 2 and a clear message. The last part covers https and how attempts are
 * counted behind a proxy.
 */
#include "service_harness.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>

using pf::Json;
using namespace pf::test;

TEST(ServiceAppInfo, OperatorPublishesNoticesAndVersions) {
  TestDatabase db;
  // The high limit keeps the requests of this test from being refused as too many attempts from
  // one address.
  ServiceProcess s(db, {"--attempts-per-address", "10000"});
  // The extra parentheses keep the macro from splitting the braced list at its comma.
  EXPECT_EQ(s.get("/api/app/notices").body, (Json{{"items", Json::array()}}));
  Reply none = s.get("/api/app/version");
  EXPECT_EQ(none.status, 404);
  EXPECT_FALSE(none.body.value("err", "").empty());

  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string output; // the start of what it prints
  };
  // The rows run in order on one database, so their order matters. The refused rows in between use
  // up no id, which is why the third accepted notice prints 3 and the next row can retire it. The
  // title of 49 characters is one over the limit, and a body of three spaces counts as empty.
  const std::vector<Case> cases = {
      {"normal notice",
       {"notice", "add", "--title", "Maintenance", "--body", "Sync pauses at 22:00 UTC."},
       0,
       "1"},
      {"pinned important",
       {"notice", "add", "--title", "Recall", "--body", "Update now.", "--level", "important", "--pinned",
        "--audience", "member"},
       0,
       "2"},
      {"49-character title",
       {"notice", "add", "--title", std::string(49, 'x'), "--body", "b"},
       2,
       "plyforge-service: A notice title has 1 to 48 characters."},
      {"unknown audience",
       {"notice", "add", "--title", "t", "--body", "b", "--audience", "staff"},
       2,
       "plyforge-service: A notice audience is all, trial, member or free."},
      {"blank body",
       {"notice", "add", "--title", "t", "--body", "   "},
       2,
       "plyforge-service: A notice body has 1 to 240 characters."},
      {"third notice", {"notice", "add", "--title", "Old", "--body", "Soon gone."}, 0, "3"},
      {"retire it", {"notice", "retire", "3"}, 0, ""},
      {"retire a missing one", {"notice", "retire", "99"}, 2, "plyforge-service: There is no notice 99."},
      {"version",
       {"version", "set", "3.23.1", "--min", "3.23.0", "--url", "https://downloads.shop.example/setup.exe"},
       0,
       ""},
      {"bad version",
       {"version", "set", "3.x"},
       2,
       "plyforge-service: A version is dotted whole numbers, such as 3.22.4."},
  };
  for (const auto& c : cases) {
    OperatorRun r = runOperator(db, c.args);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.output;
    // Only the start is compared, so a row with an empty output accepts whatever the command
    // prints.
    EXPECT_EQ(r.output.substr(0, c.output.size()), c.output) << c.what;
  }

  Reply notices = s.get("/api/app/notices");
  ASSERT_EQ(notices.status, 200);
  // This refers into notices, which must outlive it.
  const Json& items = notices.body["items"];
  ASSERT_EQ(items.size(), 2u) << "the retired notice is gone";
  // Notice 2 comes before notice 1 because it is pinned.
  EXPECT_EQ(items[0]["title"], "Recall") << "pinned first";
  EXPECT_EQ(items[0]["level"], "important");
  EXPECT_EQ(items[0]["pinned"], true);
  EXPECT_EQ(items[0]["audience"], "member");
  EXPECT_EQ(items[1]["id"], 1);
  EXPECT_EQ(items[1]["body"], "Sync pauses at 22:00 UTC.");
  EXPECT_GT(items[1]["updated_at"].get<long long>(), 0);

  OperatorRun list = runOperator(db, {"notice", "list"});
  EXPECT_EQ(list.status, 0);
  // Retiring hides a notice from clients but keeps its row, so the operator's list still shows it.
  EXPECT_NE(list.output.find("\"retired\":true"), std::string::npos) << list.output;

  EXPECT_EQ(s.get("/api/app/version").body,
            (Json{{"version", "3.23.1"},
                  {"min_version", "3.23.0"},
                  {"windows_url", "https://downloads.shop.example/setup.exe"}}));

  // Read reports need a session and are kept once per notice.
  EXPECT_EQ(s.post("/api/app/notices/read", {{"ids", {1, 2}}}).status, 401);
  const std::string at = signIn(s, "reader@shop.example").accessToken;
  // The unknown id 77 does not fail the request and leaves no row, as the query below shows;
  // neither does reporting notice 1 twice.
  EXPECT_EQ(s.post("/api/app/notices/read", {{"ids", {1, 2, 77}}}, at).status, 200);
  EXPECT_EQ(s.post("/api/app/notices/read", {{"ids", {1}}}, at).status, 200);
  EXPECT_EQ(db.column("SELECT notice_id FROM notice_reads ORDER BY notice_id"),
            (std::vector<std::string>{"1", "2"}));
}

TEST(ServiceAppInfo, HealthAndRunOptions) {
  TestDatabase db;
  {
    ServiceProcess s(db);
    Reply h = s.get("/health");
    EXPECT_EQ(h.status, 200);
    EXPECT_EQ(h.body["ok"], true);
    EXPECT_EQ(h.body["storage"], db.postgres() ? "postgresql" : "sqlite");
    // This is the same schema version that the message at the end of this test names, so a new
    // migration changes both.
    EXPECT_EQ(h.body["schema"], 2);
  }
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string err;
  };
  // Each row must be refused at startup. Port 0 asks the system for a free port, so a port in use
  // cannot be the cause.
  const std::vector<Case> cases = {
      {"plain http on every address",
       {"--listen", "0.0.0.0:0"},
       "Plain http is served only on a loopback address; give --tls-cert and --tls-key, or --behind-proxy "
       "when a "
       "proxy in front of the service speaks https."},
      {"certificate without key",
       {"--listen", "127.0.0.1:0", "--tls-cert", "/nonexistent.pem"},
       "--tls-cert and --tls-key are given together."},
      {"bad listen text",
       {"--listen", "127.0.0.1"},
       "--listen takes ADDRESS:PORT, for example 127.0.0.1:8080."},
  };
  for (const auto& c : cases) {
    OperatorRun r = runOperator(db, c.args);
    EXPECT_EQ(r.status, 2) << c.what << ": " << r.output;
    EXPECT_NE(r.output.find(c.err), std::string::npos) << c.what << ": " << r.output;
  }
  // A database that a newer service has migrated further is left alone.
  db.column("INSERT INTO schema_version (version) VALUES (99)");
  // Version 99 is above the known 2, and even a command that only lists is refused.
  OperatorRun newer = runOperator(db, {"notice", "list"});
  EXPECT_EQ(newer.status, 2);
  EXPECT_NE(
      newer.output.find("The database was written by a newer plyforge-service (schema version 99); this one "
                        "knows up to version 2."),
      std::string::npos)
      << newer.output;
}

TEST(ServiceAppInfo, ServesHttpsWithACertificateAndTrustsTheProxysAddress) {
  TestDatabase db;
  const auto cert = db.folder() / "cert.pem", key = db.folder() / "key.pem";
  const std::string make =
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 1 -subj "
      "/CN=127.0.0.1 -keyout '" +
      key.string() + "' -out '" + cert.string() + "' 2>/dev/null";
  // This needs the openssl tool. The certificate is self-signed, valid for one day and written to
  // the database's folder.
  ASSERT_EQ(std::system(make.c_str()), 0);
  {
    ServiceProcess s(db, {"--tls-cert", cert.string(), "--tls-key", key.string()});
    httplib::SSLClient tls("127.0.0.1", s.port());
    // No authority vouches for a self-signed certificate, so verification would end the connection
    // before the request.
    tls.enable_server_certificate_verification(false);
    auto h = tls.Get("/health");
    ASSERT_TRUE(h);
    EXPECT_EQ(h->status, 200);
    // Status 0 stands for no HTTP reply at all.
    EXPECT_EQ(s.get("/health").status, 0) << "no plain http on the https port";
  }
  // Behind a proxy the limits count the address the proxy saw (the last X-Forwarded-For entry).
  ServiceProcess s(db, {"--behind-proxy", "--attempts-per-address", "2"});
  // Builds its own client because each call sets the forwarded address, and returns 0 when no
  // reply comes.
  auto sms = [&](const std::string& forwarded) {
    httplib::Client c("127.0.0.1", s.port());
    auto r = c.Post("/api/auth/sms", {{"X-Forwarded-For", forwarded}}, R"({"email": "p@shop.example"})",
                    "application/json");
    return r ? r->status : 0;
  };
  EXPECT_EQ(sms("203.0.113.9, 198.51.100.1"), 200);
  EXPECT_EQ(sms("203.0.113.10, 198.51.100.1"), 200);
  EXPECT_EQ(sms("198.51.100.1"), 429) << "a made-up first entry does not escape the limit";
  EXPECT_EQ(sms("198.51.100.2"), 200);
}
