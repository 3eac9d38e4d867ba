// The sync service under load: 200 clients at once, each signed in to its own account, push 100 records
// (10 pushes of 10) and pull them back (pages of 20). Measured: requests per second, p50 and p99 latency of
// a request, and — read from the database afterwards — lost or duplicated changes (both must be 0).
// SQLite with one process; PostgreSQL with one and with two processes on one database (clients split
// between them). PostgreSQL needs a server: run as scripts/with-postgres --durable bench_service_load.
// Beside the figures, the CPU time the clients, the service processes and the PostgreSQL server spent per
// request while the clients ran, and how many cores that was altogether: on a loaded machine a run that
// gets no more cores with two processes than with one cannot show how the service scales.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves this declaration to the program. It is handed to posix_spawn, so the service
// inherits the benchmark's whole environment.
extern char** environ;

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;
// Together these give 200 × 100 = 20,000 records. A client sends 100 / 10 = 10 pushes and, with
// full pages, 100 / 20 = 5 pulls, about 3,000 requests in all. RECORDS must stay a multiple of
// PER_PUSH, because the number of pushes is an integer division, and the query in countStored
// spells the 100 out, so the two change together.
constexpr int CLIENTS = 200;
constexpr int RECORDS = 100;
constexpr int PER_PUSH = 10;
constexpr int PAGE = 20;

// Reads to the end of the stream instead of asking for a size, which also works for /proc files,
// whose reported size is 0. A file that cannot be opened gives an empty string, and the callers
// count on that.
std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// User and system CPU seconds a process has used so far, from the kernel's table (0 once it is gone).
double cpuSeconds(pid_t pid) {
  const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
  // The command name stands in parentheses and may itself hold spaces or parentheses, so counting
  // fields is reliable only after the last closing one.
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 2));
  std::string skip;
  // After the name come the state and ten more fields; the user and system times follow as fields
  // 14 and 15. Both are in clock ticks: 250 + 50 ticks at 100 per second are 3 seconds.
  for (int i = 0; i < 11; ++i)
    fields >> skip;
  double user = 0, system = 0;
  fields >> user >> system;
  return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Covers all threads of this process, finished ones too, but not the spawned services, which are
// measured through cpuSeconds.
double ownCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto s = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return s(u.ru_utime) + s(u.ru_stime);
}

// Owns one service process from the constructor to the destructor. The log file is its channel
// back: both the port and the sign-in codes are read from it. A pid must have one owner, since the
// destructor signals it and waits for it; serviceLoad keeps the objects behind unique_ptr.
class Service {
public:
  Service(const std::string& db, const std::filesystem::path& log) : log_(log) {
    // PF_BENCH_SERVICE_THREADS sets each process's request threads (default: the service's own): with few,
    // one process is the limit, and what a second process adds shows without the machine's cores being the
    // limit first.
    const char* threads = std::getenv("PF_BENCH_SERVICE_THREADS");
    std::vector<std::string> args = {PF_SERVICE_BIN,           "--db",   db, "--listen", "127.0.0.1:0",
                                     "--attempts-per-address", "1000000"};
    // A variable that is set but empty counts as not set.
    if (threads && *threads) {
      args.emplace_back("--threads");
      args.emplace_back(threads);
    }
    // These pointers lead into the strings of args, so args must not change or go away before the
    // spawn. The null pointer at the end is how the new process finds the end of its arguments.
    std::vector<char*> argv;
    for (auto& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Descriptor 2 is standard error, so the log holds what the service writes there. The file is
    // emptied first, which keeps an old port line from being found.
    posix_spawn_file_actions_addopen(&fa, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    const std::regex listening("listening on http://127\\.0\\.0\\.1:([0-9]+)");
    // Polls the log until the port line shows up, at most 2,000 times with 5 ms of sleep, so for
    // about 10 seconds. If the line does not come, port_ stays 0.
    for (int i = 0; i < 2000 && port_ == 0; ++i) {
      std::smatch m;
      std::string text = readFile(log_);
      if (std::regex_search(text, m, listening)) port_ = std::stoi(m[1]);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // Waiting after the signal means that the process has ended when the destructor returns, so the
  // database can then be counted and dropped without it.
  ~Service() {
    kill(pid_, SIGTERM);
    int st = 0;
    waitpid(pid_, &st, 0);
  }
  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  // Takes the last code logged for the address, so a newer one wins over an older one, and gives
  // an empty string if there is none. Each process has its own log, so the code must be asked of
  // the same Service that received the request for it.
  std::string code(const std::string& email) const {
    const std::string needle = "sandbox sign-in code for " + email + ": ";
    std::string text = readFile(log_);
    auto at = text.rfind(needle);
    return at == std::string::npos ? "" : text.substr(at + needle.size(), 6);
  }

private:
  std::filesystem::path log_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// An empty pgName marks SQLite, and the functions below choose their branch by it. The folder is
// used in both cases, since the service logs go there too.
struct Database {
  std::string url;
  std::string pgName;
  std::filesystem::path folder;
};

Database freshDatabase(bool postgres) {
  Database d;
  std::random_device rd;
  d.folder = std::filesystem::temp_directory_path() / ("pf-service-load-" + std::to_string(rd()));
  std::filesystem::create_directories(d.folder);
  if (!postgres) {
    d.url = "sqlite:" + (d.folder / "load.sqlite3").string();
    return d;
  }
  // PF_SERVICE_PG must be set here, because a string cannot be built from a null pointer;
  // serviceLoad checks it before calling.
  const std::string admin = std::getenv("PF_SERVICE_PG");
  d.pgName = "load_" + std::to_string(rd());
  PGconn* c = PQconnectdb(admin.c_str());
  PQclear(PQexec(c, ("CREATE DATABASE " + d.pgName).c_str()));
  PQfinish(c);
  // Swaps everything after the last slash for the new name: an admin URL ending in "/main" becomes
  // one ending in "/load_7". The variable must therefore be in URL form with the database name
  // last.
  d.url = admin.substr(0, admin.rfind('/') + 1) + d.pgName;
  return d;
}

// The server processes that work for the benchmark's database: its connections and the writers that every
// commit waits on.
std::vector<pid_t> serverProcesses(const Database& d) {
  // Call it once the services have connected, because a connection opened later is not in the
  // list. The query leaves out its own connection. The pids are looked up in this machine's /proc,
  // so the server has to run here for its CPU time to be counted.
  std::vector<pid_t> out;
  if (d.pgName.empty()) return out;
  PGconn* c = PQconnectdb(d.url.c_str());
  PGresult* r = PQexec(c, "SELECT pid FROM pg_stat_activity WHERE (datname = current_database() AND pid <> "
                          "pg_backend_pid()) OR backend_type IN ('walwriter', 'background writer', "
                          "'checkpointer')");
  for (int i = 0; i < PQntuples(r); ++i)
    out.push_back(static_cast<pid_t>(std::stol(PQgetvalue(r, i, 0))));
  PQclear(r);
  PQfinish(c);
  return out;
}

double cpuSeconds(const std::vector<pid_t>& pids) {
  double sum = 0;
  for (pid_t p : pids)
    sum += cpuSeconds(p);
  return sum;
}

void dropDatabase(const Database& d) {
  if (!d.pgName.empty()) {
    // Connects through the admin URL because PostgreSQL refuses to drop the database a session is
    // connected to. FORCE ends sessions that are still open on it.
    PGconn* c = PQconnectdb(std::getenv("PF_SERVICE_PG"));
    PQclear(PQexec(c, ("DROP DATABASE IF EXISTS " + d.pgName + " WITH (FORCE)").c_str()));
    PQfinish(c);
  }
  std::filesystem::remove_all(d.folder);
}

// [records stored, distinct (account, id) pairs, conflict copies, accounts whose sequence is not RECORDS]
std::vector<long long> countStored(const Database& d) {
  // One row with four numbers. Accounts use the same record ids, so only the pair of account and
  // id tells records apart.
  const std::string sql = "SELECT (SELECT COUNT(*) FROM records), (SELECT COUNT(*) FROM (SELECT DISTINCT "
                          "account_id, id FROM records) x), "
                          "(SELECT COUNT(*) FROM records WHERE id LIKE '%:conflict:%'), (SELECT COUNT(*) "
                          "FROM accounts WHERE seq <> 100)";
  std::vector<long long> out;
  if (!d.pgName.empty()) {
    PGconn* c = PQconnectdb(d.url.c_str());
    PGresult* r = PQexec(c, sql.c_str());
    // If the query fails there is no row and the result stays empty; serviceLoad then reports -1
    // instead of a count.
    for (int i = 0; i < 4 && PQntuples(r) == 1; ++i)
      out.push_back(std::stoll(PQgetvalue(r, 0, i)));
    PQclear(r);
    PQfinish(c);
    return out;
  }
  sqlite3* db = nullptr;
  // Skips the 7 characters of "sqlite:" to get the file path.
  sqlite3_open_v2(d.url.substr(7).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
  if (sqlite3_step(st) == SQLITE_ROW)
    for (int i = 0; i < 4; ++i)
      out.push_back(sqlite3_column_int64(st, i));
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

// One iteration is a whole experiment: new database, services, sign-in, load, count and clean-up.
// The timer runs only around the load.
void serviceLoad(benchmark::State& state, bool postgres, int processes) {
  if (postgres && !std::getenv("PF_SERVICE_PG")) {
    state.SkipWithError("PF_SERVICE_PG is not set: run under scripts/with-postgres --durable");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    Database d = freshDatabase(postgres);
    std::vector<std::unique_ptr<Service>> services;
    // All processes get the same database URL. A constructor waits for its service's port line, so
    // the processes start one after another.
    for (int p = 0; p < processes; ++p)
      services.push_back(
          std::make_unique<Service>(d.url, d.folder / ("service" + std::to_string(p) + ".log")));
    // Sign every client in (not measured).
    std::vector<std::string> tokens(CLIENTS);
    for (int i = 0; i < CLIENTS; ++i) {
      // With two processes, even clients go to the first and odd ones to the second. The load
      // below repeats this mapping.
      const Service& s = *services[static_cast<std::size_t>(i % processes)];
      httplib::Client c("127.0.0.1", s.port());
      const std::string email = "crew" + std::to_string(i) + "@load.example";
      // This request has to come first: it makes the service log the code that the login then
      // reads back.
      c.Post("/api/auth/sms", Json{{"email", email}}.dump(), "application/json");
      auto r = c.Post("/api/auth/login", Json{{"email", email}, {"code", s.code(email)}}.dump(),
                      "application/json");
      if (!r || r->status != 200) {
        state.SkipWithError("a client could not sign in");
        return;
      }
      tokens[static_cast<std::size_t>(i)] = Json::parse(r->body)["access_token"];
    }
    std::vector<pid_t> servicePids;
    for (const auto& s : services)
      servicePids.push_back(s->pid());
    // Looked up after the sign-ins, when the services have already used the database.
    const std::vector<pid_t> serverPids = serverProcesses(d);
    // Starting values to subtract later, so that start-up and sign-in do not count as CPU time of
    // the load.
    const double clientCpu0 = ownCpuSeconds(), serviceCpu0 = cpuSeconds(servicePids),
                 serverCpu0 = cpuSeconds(serverPids);
    state.ResumeTiming();

    std::mutex latMutex;
    std::vector<double> latencies;
    std::atomic<int> failures{0}, wrongPulls{0};
    // One place for each client and one for this thread: no client sends anything before all 200
    // threads exist and this thread has arrived as well.
    std::barrier start(CLIENTS + 1);
    const auto t0 = Clock::now();
    std::vector<std::thread> clients;
    for (int i = 0; i < CLIENTS; ++i) {
      clients.emplace_back([&, i] {
        const Service& s = *services[static_cast<std::size_t>(i % processes)];
        httplib::Headers h = {{"Authorization", "Bearer " + tokens[static_cast<std::size_t>(i)]}};
        // Each thread gathers its own latencies and merges them once at the end, so the lock does
        // not disturb the requests being timed.
        std::vector<double> mine;
        // Failed requests are timed too. No response at all and any status other than 200 both
        // count as failures.
        auto timed = [&](auto&& call) {
          auto a = Clock::now();
          auto r = call();
          mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
          if (!r || r->status != 200) ++failures;
          return r;
        };
        start.arrive_and_wait();
        // Ids run on over the pushes: push 3, entry 4 is r34, so a client sends r0 to r99 once
        // each.
        for (int p = 0; p < RECORDS / PER_PUSH; ++p) {
          Json changes = Json::array();
          for (int k = 0; k < PER_PUSH; ++k)
            changes.push_back({{"id", "r" + std::to_string(p * PER_PUSH + k)},
                               {"kind", "record"},
                               {"base_rev", 0},
                               {"payload", {{"name", "Tee " + std::to_string(k)}, {"C", "36 1/2"}}},
                               {"deleted", false}});
          const std::string body = Json{{"device_id", "dev-load"}, {"changes", changes}}.dump();
          // A new client for each request means a new connection. httplib connects when the
          // request is sent, so the latency includes connecting.
          httplib::Client c("127.0.0.1", s.port());
          timed([&] { return c.Post("/api/v2/sync", h, body, "application/json"); });
        }
        long long cursor = 0;
        int pulled = 0;
        // Each reply gives the cursor for the next page and says whether there is one. A failed
        // pull ends the loop early, so that client usually shows up under wrong_pulls as well as
        // under failed_requests.
        for (bool more = true; more;) {
          httplib::Client c("127.0.0.1", s.port());
          auto r = timed([&] {
            return c.Get(
                ("/api/v2/sync?cursor=" + std::to_string(cursor) + "&limit=" + std::to_string(PAGE)).c_str(),
                h);
          });
          if (!r || r->status != 200) break;
          Json j = Json::parse(r->body);
          pulled += static_cast<int>(j["changes"].size());
          cursor = j["cursor"];
          more = j["has_more"];
        }
        if (pulled != RECORDS) ++wrongPulls;
        std::lock_guard lock(latMutex);
        latencies.insert(latencies.end(), mine.begin(), mine.end());
      });
    }
    start.arrive_and_wait();
    // The threads use this function's locals by reference, so they must end before those go away.
    // After the joins, latencies can be read without the lock.
    for (auto& t : clients)
      t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    // Read while the services still run: once a process is gone its /proc entry is too, and its
    // time would read as 0.
    const double clientCpu = ownCpuSeconds() - clientCpu0, serviceCpu = cpuSeconds(servicePids) - serviceCpu0,
                 serverCpu = cpuSeconds(serverPids) - serverCpu0;

    state.PauseTiming();
    // Destroys the Service objects, which stops the processes, so nothing is written any more
    // while the records are counted.
    services.clear();
    const auto stored = countStored(d);
    dropDatabase(d);
    std::sort(latencies.begin(), latencies.end());
    // Needs the sorted list. The position is rounded down: with 3,000 latencies, p99 is index 2969
    // and p50 index 1499.
    auto pct = [&](double q) {
      return latencies.empty() ? 0.0 : latencies[static_cast<std::size_t>(q * (latencies.size() - 1))];
    };
    const long long expected = static_cast<long long>(CLIENTS) * RECORDS;
    state.counters["requests_per_s"] = static_cast<double>(latencies.size()) / seconds;
    state.counters["changes_per_s"] = static_cast<double>(expected) / seconds;
    state.counters["p50_ms"] = pct(0.50);
    state.counters["p99_ms"] = pct(0.99);
    state.counters["failed_requests"] = failures.load();
    state.counters["wrong_pulls"] = wrongPulls.load();
    // With 19,998 distinct pairs out of 20,000 expected, 2 are lost. More pairs than expected give
    // 0, and -1 means the count could not be read.
    state.counters["lost"] =
        stored.size() == 4 ? static_cast<double>(std::max(0LL, expected - stored[1])) : -1;
    // Surplus rows for the same pair plus conflict copies: 20,003 rows, 20,001 pairs and 1
    // conflict copy give 3.
    state.counters["duplicated"] =
        stored.size() == 4 ? static_cast<double>(stored[0] - stored[1] + stored[2]) : -1;
    // At least 1, so the divisions below hold even with no latencies.
    const double requests = static_cast<double>(std::max<std::size_t>(latencies.size(), 1));
    state.counters["client_cpu_ms_per_req"] = 1000 * clientCpu / requests;
    state.counters["service_cpu_ms_per_req"] = 1000 * serviceCpu / requests;
    if (postgres) state.counters["postgres_cpu_ms_per_req"] = 1000 * serverCpu / requests;
    // CPU seconds per second of wall time: 12 CPU seconds in a run of 3 seconds are 4 cores.
    state.counters["cores_used"] = (clientCpu + serviceCpu + serverCpu) / seconds;
    state.counters["accounts_off"] = stored.size() == 4 ? static_cast<double>(stored[3]) : -1;
    state.ResumeTiming();
  }
}

} // namespace

// One iteration, because each builds its database and signs in 200 clients again. Real time is
// used because the measuring thread mostly waits in join, so its own CPU time says little about
// the load.
BENCHMARK_CAPTURE(serviceLoad, sqlite_1_process, false, 1)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(serviceLoad, postgresql_1_process, true, 1)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(serviceLoad, postgresql_2_processes, true, 2)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
