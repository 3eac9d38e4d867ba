/*
 * Runs the service program as a child process on a database made for one test, and talks to it
 * over HTTP. The database gives the URL and the folder for the log; the process writes both its
 * outputs to that log, from which its port and the sandbox sign-in codes are read back. A
 * TestDatabase must outlive the ServiceProcess using it, so tests declare it first. Signing in
 * builds on the HTTP calls and the log, while operator commands run the same program through a
 * shell and collect its output.
 */
#include "service_harness.hpp"

#include <gtest/gtest.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace pf::test {
namespace {

// Twelve lower-case letters are valid in a file name and in an unquoted SQL identifier. With 26^12
// names, tests running side by side do not meet in practice.
std::string randomName() {
  std::random_device rd;
  std::string s;
  for (int i = 0; i < 12; ++i)
    s += static_cast<char>('a' + rd() % 26);
  return s;
}

// A file that does not exist yet reads as an empty string.
std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Closes the connection at the end of its scope. A failed connection still yields an object, so
// its status has to be asked for; results of exec belong to the caller, who must clear them.
struct PgConn {
  PGconn* c;
  explicit PgConn(const std::string& url) : c(PQconnectdb(url.c_str())) {}
  ~PgConn() { PQfinish(c); }
  PGresult* exec(const std::string& sql) const { return PQexec(c, sql.c_str()); }
};

// Replaces what follows the last slash, so a URL ending in /postgres becomes one ending in /t_abc.
// The URL must name a database, or the last slash is one of the two before the host.
std::string withDatabase(const std::string& url, const std::string& name) {
  auto slash = url.rfind('/');
  return url.substr(0, slash + 1) + name;
}

// Without an answer the status stays 0. The parser is told not to throw: text that is not JSON
// comes back as discarded and is turned into null, while the raw text is kept for failure
// messages.
Reply toReply(const httplib::Result& r) {
  Reply out;
  if (!r) return out;
  out.status = r->status;
  out.text = r->body;
  out.body = Json::parse(r->body, nullptr, false);
  if (out.body.is_discarded()) out.body = Json();
  return out;
}

} // namespace

std::filesystem::path serviceProgram() {
  return PF_SERVICE_BIN;
}

TestDatabase::TestDatabase() {
  // The folder is made for PostgreSQL as well, because the service logs are kept in it.
  folder_ = std::filesystem::temp_directory_path() / ("pf-service-" + randomName());
  std::filesystem::create_directories(folder_);
  const char* pg = std::getenv("PF_SERVICE_PG");
  // A variable that is set but empty counts as not set and gives SQLite.
  if (pg && *pg) {
    pgName_ = "t_" + randomName();
    PgConn admin(pg);
    if (PQstatus(admin.c) != CONNECTION_OK)
      throw std::runtime_error("The test PostgreSQL server is not reachable.");
    PQclear(admin.exec("CREATE DATABASE " + pgName_));
    url_ = withDatabase(pg, pgName_);
  } else {
    url_ = "sqlite:" + (folder_ / "service.sqlite3").string();
  }
}

TestDatabase::~TestDatabase() {
  if (!pgName_.empty()) {
    PgConn admin(std::getenv("PF_SERVICE_PG"));
    // FORCE ends sessions still open on the database, which would otherwise make the server refuse
    // the drop.
    PQclear(admin.exec("DROP DATABASE IF EXISTS " + pgName_ + " WITH (FORCE)"));
  }
  // With an error code remove_all reports failure without throwing, which a destructor must not
  // do.
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

// Opens a connection of its own for each call, so it sees only committed data. Values come back as
// text, a count of three as "3", and NULL cannot be told from an empty string.
std::vector<std::string> TestDatabase::column(const std::string& sql) const {
  std::vector<std::string> out;
  if (!pgName_.empty()) {
    PgConn c(url_);
    PGresult* r = c.exec(sql);
    for (int i = 0; i < PQntuples(r); ++i)
      out.emplace_back(PQgetisnull(r, i, 0) ? "" : PQgetvalue(r, i, 0));
    PQclear(r);
    return out;
  }
  sqlite3* db = nullptr;
  // Dropping 7 characters takes off "sqlite:". Without the create flag a missing file is an error
  // and not a new, empty database.
  if (sqlite3_open_v2(url_.substr(7).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        out.emplace_back(t ? t : "");
      }
    }
    // Finalizing a null statement does nothing, so this also holds after a failed prepare.
    sqlite3_finalize(st);
  }
  // SQLite can hand out a handle even when opening fails, so it is closed on both paths.
  sqlite3_close(db);
  return out;
}

ServiceProcess::ServiceProcess(const TestDatabase& db, std::vector<std::string> extraArgs)
    : dbUrl_(db.url()), extra_(std::move(extraArgs)),
      logPath_(db.folder() / ("service-" + randomName() + ".log")) {
  start();
}

ServiceProcess::~ServiceProcess() {
  stop();
}

// Port 0 lets the system choose a port, and the service is ready once its log names it. Start-up
// has 20 seconds; an early exit is reported with the log text.
void ServiceProcess::start() {
  std::vector<std::string> args = {serviceProgram().string(), "--db", dbUrl_, "--listen", "127.0.0.1:0"};
  args.insert(args.end(), extra_.begin(), extra_.end());
  // These pointers lead into the strings of args, which must not change or go away before the
  // spawn. The list has to end with a null pointer.
  std::vector<char*> argv;
  for (auto& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  // A restart appends to the same log, so only text after this offset is searched; otherwise the
  // port of the previous run would be found.
  const auto logOffset = std::filesystem::exists(logPath_) ? std::filesystem::file_size(logPath_) : 0;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // Both outputs are opened for appending, so neither overwrites the other or the log of an
  // earlier run.
  posix_spawn_file_actions_addopen(&fa, 1, logPath_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, logPath_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  int rc = posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) throw std::runtime_error("plyforge-service could not be started.");
  const std::regex listening("listening on https?://127\\.0\\.0\\.1:([0-9]+)");
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    std::string text = readFile(logPath_).substr(logOffset);
    std::smatch m;
    if (std::regex_search(text, m, listening)) {
      port_ = std::stoi(m[1]);
      return;
    }
    int status = 0;
    // This also collects the ended child. Forgetting the id matters, since the system may give it
    // to another process that stop would then signal.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("plyforge-service ended at start-up: " + text);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  throw std::runtime_error("plyforge-service did not report its port: " + readFile(logPath_));
}

void ServiceProcess::stop() {
  // Signalling process id -1 would reach every process the user may signal, so a process already
  // gone must return here.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  // Waits up to 500 times 10 ms, about 5 seconds, for an orderly end before it kills.
  for (int i = 0; i < 500; ++i) {
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

// Returns only when the process is gone and collected, so a restart that follows finds nothing to
// stop and goes straight to starting.
void ServiceProcess::killHard() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

void ServiceProcess::restart() {
  stop();
  start();
}

std::string ServiceProcess::log() const {
  return readFile(logPath_);
}

Reply ServiceProcess::post(const std::string& path, const Json& body, const std::string& bearer) const {
  return postText(path, body.dump(), bearer);
}

Reply ServiceProcess::postText(const std::string& path, const std::string& body,
                               const std::string& bearer) const {
  // A new client for each call means that threads share no connection and that a call after a
  // restart uses the new port. An answer slower than 30 seconds comes back as status 0.
  httplib::Client c("127.0.0.1", port_);
  c.set_read_timeout(30, 0);
  httplib::Headers h;
  if (!bearer.empty()) h.emplace("Authorization", "Bearer " + bearer);
  return toReply(c.Post(path.c_str(), h, body, "application/json"));
}

Reply ServiceProcess::get(const std::string& path, const std::string& bearer) const {
  httplib::Client c("127.0.0.1", port_);
  c.set_read_timeout(30, 0);
  httplib::Headers h;
  if (!bearer.empty()) h.emplace("Authorization", "Bearer " + bearer);
  return toReply(c.Get(path.c_str(), h));
}

std::string codeFromLog(const ServiceProcess& s, const std::string& email) {
  const std::string needle = "sandbox sign-in code for " + email + ": ";
  const std::string log = s.log();
  // Searches from the end, because earlier codes for the same address stay in the log.
  auto at = log.rfind(needle);
  if (at == std::string::npos) return "";
  return log.substr(at + needle.size(), 6);
}

Session signIn(const ServiceProcess& s, const std::string& email, const Json& extra) {
  Reply sent = s.post("/api/auth/sms", {{"phone", email}, {"email", email}, {"purpose", "login"}});
  EXPECT_EQ(sent.status, 200) << sent.text;
  Json body = {{"phone", email},
               {"email", email},
               {"code", codeFromLog(s, email)},
               {"password", ""},
               {"device_id", extra.value("device_id", "dev-test")},
               {"model", "windows"},
               {"hw_id", ""}};
  // Members of extra replace the defaults above or add to them. A public_key among them also
  // selects the v2 endpoint.
  for (auto& [k, v] : extra.items())
    body[k] = v;
  const bool withKey = extra.contains("public_key");
  Reply r = s.post(withKey ? "/api/v2/auth/login" : "/api/auth/login", body);
  EXPECT_EQ(r.status, 200) << r.text;
  Session out;
  // A refused sign-in is recorded as a failure but does not stop the test, which then gets empty
  // tokens. Reading members is only valid on an object.
  if (r.body.is_object()) {
    out.accessToken = r.body.value("access_token", "");
    out.refreshToken = r.body.value("refresh_token", "");
  }
  return out;
}

OperatorRun runOperator(const TestDatabase& db, const std::vector<std::string>& args) {
  std::string cmd = "'" + serviceProgram().string() + "' --db '" + db.url() + "'";
  for (const auto& a : args) {
    std::string q;
    // The shell keeps everything between single quotes as it is, so a quote inside must close,
    // escape and reopen: it's becomes 'it'\''s'.
    for (char ch : a)
      q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    cmd += " '" + q + "'";
  }
  cmd += " 2>&1";
  OperatorRun out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, p))
    out.output.append(buf, n);
  int st = pclose(p);
  // A program ended by a signal has no exit code and gives -1, as does a shell that could not be
  // opened.
  out.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

} // namespace pf::test
