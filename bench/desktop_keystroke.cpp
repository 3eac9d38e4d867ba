// Keystroke to repainted page in the desktop window (WebKitGTK): the real host
// and engine on a fresh data folder, the page of every fitting typed into by
// bench/keystroke_synthetic.js and timed by bench/keystroke_probe.js, the same
// parts as the browser's bench (bench/keystroke_latency.mjs). Prints the table
// and reports the run's median and p90 as counters. Needs a display:
//   tests/desktop/with_session.sh --display
//   build/default/bench/bench_desktop_keystroke
// PF_KEYSTROKES sets the keystrokes per fitting (default 40).
#include "app/app.hpp"
#include "app/command_table.hpp"
#include "app/engine_commands.hpp"
#include "desktop/desktop_host.hpp"

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

std::string readText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string titleOf(WebKitWebView* view) {
  const char* t = webkit_web_view_get_title(view);
  return t ? t : "";
}

// Runs the main loop until the page title says "done" or "error:…", or the deadline passes.
std::string awaitTitle(WebKitWebView* view, std::chrono::seconds deadline) {
  const auto until = Clock::now() + deadline;
  while (Clock::now() < until) {
    const std::string t = titleOf(view);
    if (t == "done" || t.rfind("error:", 0) == 0) return t;
    g_main_context_iteration(nullptr, TRUE);
  }
  return "";
}

// The value of a script's last expression as text, with the main loop run until
// it is there.
std::string pageText(WebKitWebView* view, const char* script) {
  struct Wait {
    bool done = false;
    std::string text;
  } wait;
  webkit_web_view_evaluate_javascript(
      view, script, -1, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* w = static_cast<Wait*>(data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (value) {
          char* text = jsc_value_to_string(value);
          w->text = text ? text : "";
          g_free(text);
          g_object_unref(value);
        }
        if (error) g_error_free(error);
        w->done = true;
      },
      &wait);
  const auto until = Clock::now() + std::chrono::seconds(30);
  while (!wait.done && Clock::now() < until)
    g_main_context_iteration(nullptr, TRUE);
  return wait.text;
}

void BM_DesktopKeystroke(benchmark::State& state) {
  if (!(std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) || !gtk_init_check(nullptr, nullptr)) {
    state.SkipWithError("needs a display");
    return;
  }
  const std::filesystem::path bench(PF_BENCH_DIR);
  const std::string probe = readText(bench / "keystroke_probe.js");
  const std::string run = readText(bench / "keystroke_synthetic.js");
  if (probe.empty() || run.empty()) {
    state.SkipWithError("the keystroke scripts were not found in the source tree");
    return;
  }
  const char* count = std::getenv("PF_KEYSTROKES");
  const std::string setup =
      "window.__keystrokeCount = " + std::to_string(count ? std::atoi(count) : 40) + ";";
  for (auto _ : state) {
    const auto scratch =
        std::filesystem::temp_directory_path() / ("pf-bench-desktop-keys-" + std::to_string(::getpid()));
    std::filesystem::remove_all(scratch);
    pf::app::App::Options appOptions;
    appOptions.dataDir = scratch / "data";
    pf::app::App application(appOptions);
    pf::app::CommandTable engine;
    pf::app::registerEngineCommands(engine, application);
    pf::desktop::HostOptions options;
    options.dataDir = (scratch / "web").string();
    pf::desktop::DesktopHost host(nullptr, engine, pf::assets::builtInAssetSet(), options);
    host.openMainWindow();
    WebKitWebView* view = host.mainView();
    const auto loaded = Clock::now() + std::chrono::seconds(60);
    while (webkit_web_view_get_estimated_load_progress(view) < 1.0 && Clock::now() < loaded)
      g_main_context_iteration(nullptr, TRUE);
    const std::string script = setup + probe + "\n" + run;
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                        nullptr);
    const std::string title = awaitTitle(view, std::chrono::seconds(900));
    if (title != "done") {
      std::filesystem::remove_all(scratch);
      state.SkipWithError(title.empty() ? "the page did not finish typing" : title.c_str());
      return;
    }
    // The table is longer than a title may be: it is read back from the page.
    const std::string body = pageText(view, "window.__keystrokeResult");
    std::filesystem::remove_all(scratch);
    const size_t at = body.rfind("\n@");
    if (at == std::string::npos) {
      state.SkipWithError("the page gave no result");
      return;
    }
    std::cout << body.substr(0, at) << "\n";
    std::istringstream nums(body.substr(at + 2));
    double median = 0, p90 = 0;
    nums >> median >> p90;
    state.SetIterationTime(median / 1000.0);
    state.counters["median_ms"] = median;
    state.counters["p90_ms"] = p90;
  }
}
BENCHMARK(BM_DesktopKeystroke)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
