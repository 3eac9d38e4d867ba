#pragma once
// Running the real `plyforge-service` from a test: a fresh database (SQLite, or a new database on the
// throwaway PostgreSQL server named by PF_SERVICE_PG), the program on a loopback port chosen by itself,
// stopped by its process id, and small HTTP helpers.
#include "base/json.hpp"

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace pf::test {

// One fresh database for one test; SQLite unless PF_SERVICE_PG names a PostgreSQL server.
class TestDatabase {
public:
  TestDatabase();
  ~TestDatabase();
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;
  const std::string& url() const { return url_; }
  bool postgres() const { return !pgName_.empty(); }
  // Runs a statement against the database directly and returns the first column of each row.
  std::vector<std::string> column(const std::string& sql) const;
  const std::filesystem::path& folder() const { return folder_; }

private:
  std::string url_;
  std::string pgName_;
  std::filesystem::path folder_;
};

struct Reply {
  int status = 0; // 0: no answer (connection refused or dropped)
  Json body;      // the answer's JSON, or null
  std::string text;
};

class ServiceProcess {
public:
  ServiceProcess(const TestDatabase& db, std::vector<std::string> extraArgs = {});
  ~ServiceProcess();
  ServiceProcess(const ServiceProcess&) = delete;
  ServiceProcess& operator=(const ServiceProcess&) = delete;

  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  std::string log() const;
  // SIGKILL by process id, waiting until the process is gone.
  void killHard();
  // Starts the program again on the same database and log (a new port).
  void restart();

  Reply post(const std::string& path, const Json& body, const std::string& bearer = "") const;
  Reply postText(const std::string& path, const std::string& body, const std::string& bearer = "") const;
  Reply get(const std::string& path, const std::string& bearer = "") const;

private:
  void start();
  void stop();

  std::string dbUrl_;
  std::vector<std::string> extra_;
  std::filesystem::path logPath_;
  pid_t pid_ = -1;
  int port_ = 0;
};

struct Session {
  std::string accessToken;
  std::string refreshToken;
};

// The newest sandbox code the service logged for the address.
std::string codeFromLog(const ServiceProcess& s, const std::string& email);
// Asks for a code and signs in with it; fails the test when anything is refused.
Session signIn(const ServiceProcess& s, const std::string& email, const Json& extra = Json::object());

struct OperatorRun {
  int status = -1;
  std::string output;
};
// `plyforge-service --db URL ARGS...` with its output (standard output and error together).
OperatorRun runOperator(const TestDatabase& db, const std::vector<std::string>& args);

std::filesystem::path serviceProgram();

} // namespace pf::test
