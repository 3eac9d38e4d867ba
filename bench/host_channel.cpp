// The hosts' own costs: the round trip of an empty command over the channel (median of 1000 calls) in
// serve mode and in the desktop window, and the desktop program's start-up to its first painted page.
// The desktop figures need a display: run as tests/desktop/with_session.sh --display bench_host_channel.
#include "app/app.hpp"
#include "app/command_table.hpp"
#include "app/engine_commands.hpp"
#include "server/channel_server.hpp"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

#ifdef PF_HAVE_DESKTOP
#include "desktop/desktop_host.hpp"
#include <brotli/encode.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#endif

// POSIX leaves this declaration to the program. posix_spawn gets it below so that the child
// inherits the environment, including the display variables.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Takes a copy because sorting reorders it. With an even count it returns the upper of the two
// middle values: 1, 2, 3, 4 gives 3, and 1000 samples give the one at index 500. An empty list
// gives 0.
double medianMs(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// One kept-alive loopback connection, as a browser holds it; requests written and answers read whole.
class KeptAliveClient {
public:
  explicit KeptAliveClient(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Switches off the delay TCP may put on small packets, which would otherwise be counted as
    // channel time.
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // A failed connection is only remembered here. It shows up when post() returns -1.
    ok_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~KeptAliveClient() { ::close(fd_); }
  // A copy would close the same descriptor a second time.
  KeptAliveClient(const KeptAliveClient&) = delete;
  KeptAliveClient& operator=(const KeptAliveClient&) = delete;

  // The status of one POST, or -1.
  int post(const std::string& request) {
    // A partly sent request counts as a failure and is not continued. The requests here are short
    // enough to go out in one call.
    if (!ok_ || ::send(fd_, request.data(), request.size(), 0) != static_cast<ssize_t>(request.size()))
      return -1;
    std::string in;
    char buf[4096];
    size_t headerEnd = std::string::npos, need = 0;
    // Reads on until the blank line has been found and the whole body is in. Bytes left unread
    // would be taken for the start of the next answer on this connection.
    while (headerEnd == std::string::npos || in.size() < need) {
      ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      // Zero means the server closed the connection and a negative value is an error. Either way
      // the answer is incomplete.
      if (n <= 0) return -1;
      in.append(buf, static_cast<size_t>(n));
      // The search covers all the text received so far, so a blank line split across two reads is
      // still found.
      if (headerEnd == std::string::npos && (headerEnd = in.find("\r\n\r\n")) != std::string::npos) {
        auto cl = in.find("Content-Length: ");
        // The total is the header, the four bytes of the blank line and the body: a header ending
        // at 100 with length 2 needs 106 bytes. If the field is absent, find returns a value
        // larger than headerEnd and the body counts as empty.
        need = headerEnd + 4 + (cl < headerEnd ? std::stoul(in.substr(cl + 16)) : 0);
      }
    }
    // In "HTTP/1.1 200" the status starts at offset 9 and is three digits long.
    return std::stoi(in.substr(9, 3));
  }

private:
  int fd_ = -1;
  bool ok_ = false;
};

void BM_ServeRoundTrip(benchmark::State& state) {
  pf::app::App::Options appOptions;
  // The process id in the name gives runs at the same time separate data folders.
  appOptions.dataDir =
      std::filesystem::temp_directory_path() / ("pf-bench-host-" + std::to_string(::getpid()));
  pf::app::App app(appOptions);
  pf::app::CommandTable commands;
  pf::app::registerEngineCommands(commands, app);
  pf::server::ServeOptions opt;
  opt.token = std::string(64, 't');
  pf::server::ChannelServer srv(commands, pf::assets::builtInAssetSet(), opt);
  srv.start();
  // Built once, after start, so the loop below only sends it. Content-Length must stay equal to
  // the length of the two-character body.
  const std::string request = "POST /ipc/app.ping HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(srv.port()) +
                              "\r\nCookie: " + pf::server::TOKEN_COOKIE + "=" + opt.token +
                              "\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}";
  for (auto _ : state) {
    // Each iteration opens one connection before the clock starts, and all 1000 calls share it, so
    // connecting is never part of a sample.
    KeptAliveClient client(srv.port());
    std::vector<double> ms;
    for (int i = 0; i < 1000; ++i) {
      auto t0 = Clock::now();
      if (client.post(request) != 200) {
        state.SkipWithError("the channel did not answer");
        return;
      }
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    double median = medianMs(ms);
    // The iteration's time is the median call and not the sum of the calls. The library expects
    // seconds, so 0.2 ms is passed as 0.0002 and shown as 200 µs.
    state.SetIterationTime(median / 1000.0);
    state.counters["median_ms"] = median;
  }
}
// The count is fixed because the library would otherwise add iterations until these tiny manual
// times reached its minimum.
BENCHMARK(BM_ServeRoundTrip)->UseManualTime()->Iterations(3)->Unit(benchmark::kMicrosecond);

#ifdef PF_HAVE_DESKTOP

bool haveDisplay() {
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

// The page calls app.ping 1000 times one after another; the gaps between two calls arriving at the engine
// are full round trips (reply through WebKit into the page, the page's next request back to the handler).
void BM_DesktopRoundTrip(benchmark::State& state) {
  // gtk_init_check reports failure, where gtk_init would end the program, so a machine without a
  // display gets a skipped run.
  if (!haveDisplay() || !gtk_init_check(nullptr, nullptr)) {
    state.SkipWithError("needs a display");
    return;
  }
  const std::string page =
      R"(<!doctype html><title>run</title><script type="module" src="/run.js"></script>)";
  // 1001 calls give 1000 gaps. Each reply is read to its end before the next request leaves, and
  // the title change tells the loop below that the page is finished.
  const std::string run = R"(for (let i = 0; i < 1001; i++)
  await (await fetch("/ipc/app.ping", { method: "POST", body: "{}" })).json();
document.title = "done";)";
  std::vector<std::string> paths{"/index.html", "/run.js"}, texts{page, run}, packed;
  std::vector<pf::assets::AssetEntry> entries;
  for (const auto& t : texts) {
    // n goes in as the room available and comes back as the bytes written, so the buffer is cut to
    // size afterwards.
    std::string out(BrotliEncoderMaxCompressedSize(t.size()) + 16, '\0');
    size_t n = out.size();
    BrotliEncoderCompress(5, 22, BROTLI_MODE_GENERIC, t.size(), reinterpret_cast<const uint8_t*>(t.data()),
                          &n, reinterpret_cast<uint8_t*>(out.data()));
    out.resize(n);
    packed.push_back(out);
  }
  // The entries point into the packed strings, so they are made only after packed is complete.
  // Growing that vector could move its strings and leave earlier pointers dangling.
  for (size_t i = 0; i < paths.size(); ++i)
    entries.push_back({paths[i],
                       {reinterpret_cast<const unsigned char*>(packed[i].data()), packed[i].size()},
                       texts[i].size()});
  for (auto _ : state) {
    // Declared before the engine, so it outlives the handler that holds a reference to it.
    std::vector<Clock::time_point> arrivals;
    pf::app::CommandTable engine;
    engine.add("app.ping", [&](const pf::Json&) {
      arrivals.push_back(Clock::now());
      return pf::Json(nullptr);
    });
    pf::desktop::HostOptions options;
    options.dataDir = (std::filesystem::temp_directory_path() / "plyforge-bench-webview").string();
    pf::desktop::DesktopHost host(nullptr, engine, {entries, {}}, options);
    host.openMainWindow();
    auto until = Clock::now() + std::chrono::seconds(60);
    while (std::string(webkit_web_view_get_title(host.mainView()) ? webkit_web_view_get_title(host.mainView())
                                                                  : "") != "done" &&
           Clock::now() < until)
      g_main_context_iteration(nullptr, TRUE);
    // Also catches a page that ran into the 60-second limit.
    if (arrivals.size() < 1001) {
      state.SkipWithError("the page did not finish its calls");
      return;
    }
    std::vector<double> gaps;
    // Starts at the second arrival, so window creation and page load fall outside every gap.
    for (size_t i = 1; i < arrivals.size(); ++i)
      gaps.push_back(std::chrono::duration<double, std::milli>(arrivals[i] - arrivals[i - 1]).count());
    double median = medianMs(gaps);
    state.SetIterationTime(median / 1000.0);
    state.counters["median_ms"] = median;
  }
}
BENCHMARK(BM_DesktopRoundTrip)->UseManualTime()->Iterations(3)->Unit(benchmark::kMicrosecond);

// The real program, from spawn to the page's first painted frame (its app.ready report).
void BM_DesktopStartToFirstPaint(benchmark::State& state) {
  if (!haveDisplay()) {
    state.SkipWithError("needs a display");
    return;
  }
  namespace fs = std::filesystem;
  // Goes up from the benchmark's own folder to the build folder:
  // build/default/bench/bench_host_channel leads to build/default/desktop/plyforge-desktop.
  fs::path exe =
      fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "desktop" / "plyforge-desktop";
  fs::path dir = fs::temp_directory_path() / "plyforge-bench-start";
  std::vector<double> reported;
  for (auto _ : state) {
    // A ready file left by the previous iteration would end the wait below at once.
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string ready = (dir / "ready").string(), data = (dir / "data").string(), program = exe.string();
    std::vector<std::string> args{program, "--data-dir", data, "--ready-file", ready, "--quit-when-ready"};
    // These pointers refer to the strings in args, which must not change until the spawn. The list
    // has to end with a null pointer.
    std::vector<char*> argv;
    for (auto& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    auto t0 = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("plyforge-desktop could not be started");
      return;
    }
    // Polling every millisecond can add about that much to the measured start.
    while (!fs::exists(ready) && Clock::now() - t0 < std::chrono::seconds(60))
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Taken before waitpid, so the program's shutdown is not counted.
    auto t1 = Clock::now();
    int status = 0;
    // Waits for the child to exit, so that two programs never overlap in the same folder and the
    // ready file is read only once its writer is gone.
    waitpid(pid, &status, 0);
    std::ifstream in(ready);
    std::string word;
    double ms = 0;
    in >> word >> ms;
    reported.push_back(ms);
    // This duration is already in seconds, so it needs no division as in the round-trip
    // benchmarks.
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  // The program's own figure from the ready file, as a median over the iterations, stands beside
  // the time seen from outside, which also includes the spawn and the polling.
  state.counters["in_program_ms"] = medianMs(reported);
}
BENCHMARK(BM_DesktopStartToFirstPaint)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

#endif

} // namespace
