// What one keystroke on the tee page costs the engine: storing the typed value and the refresh that
// recomputes the result and redraws its figures, through the same dispatcher the page uses.
#include "app/app.hpp"
#include "app/command_table.hpp"
#include "app/engine_commands.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// The engine of the benchmarks: one application object on a data folder of its own, and its commands.
struct Engine {
  static pf::app::App::Options options() {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("pf-bench-page-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    pf::app::App::Options o;
    o.dataDir = dir;
    return o;
  }
  Engine() : app(options()) { pf::app::registerEngineCommands(table, app); }
  pf::app::App app;
  pf::app::CommandTable table;
};

pf::app::CommandTable& table() {
  static Engine engine;
  return engine.table;
}

void BM_TeeKeystrokeSet(benchmark::State& state) {
  auto& t = table();
  int i = 0;
  for (auto _ : state) {
    auto r = t.dispatch("component.set",
                        R"({"key":"t1","id":"t1_L","value":")" + std::to_string(40 + (i++ % 20)) + "\"}");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_TeeKeystrokeSet);

void BM_TeeRefreshFlat(benchmark::State& state) {
  auto& t = table();
  t.dispatch("component.open", R"({"key":"t1","enter":true})");
  for (auto _ : state) {
    auto r = t.dispatch("component.refresh", R"({"key":"t1"})");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_TeeRefreshFlat)->Unit(benchmark::kMillisecond);

// A keystroke as the page sends it while typing: the value, the drawings the page holds, hot spots left in
// the engine; every reply redraws the flat pattern under the held id.
void BM_TeeRefreshTyping(benchmark::State& state) {
  auto& t = table();
  auto first = pf::Json::parse(t.dispatch("component.refresh", R"({"key":"t1","lazyHot":true})").json);
  pf::Json args{
      {"key", "t1"},
      {"lazyHot", true},
      {"have", {{"main", {{"id", first["figs"]["main"]["id"]}, {"rev", first["figs"]["main"]["rev"]}}}}}};
  int i = 0;
  for (auto _ : state) {
    args["set"] = {{"t1_L", std::to_string(40 + (i++ % 20))}};
    auto r = t.dispatch("component.refresh", args.dump());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_TeeRefreshTyping)->Unit(benchmark::kMillisecond);

// CNC mode adds the machine-outline preview (machine geometry and its SVG).
void BM_TeeRefreshCnc(benchmark::State& state) {
  auto& t = table();
  t.dispatch("app.setMode", R"({"mode":"AUTO"})");
  for (auto _ : state) {
    auto r = t.dispatch("component.refresh", R"({"key":"t1"})");
    benchmark::DoNotOptimize(r);
  }
  t.dispatch("app.setMode", R"({"mode":"MANUAL"})");
}
BENCHMARK(BM_TeeRefreshCnc)->Unit(benchmark::kMillisecond);

void BM_TeeFigure3d(benchmark::State& state) {
  auto& t = table();
  for (auto _ : state) {
    auto r = t.dispatch("component.figure", R"({"key":"t1","which":"main","tau":1,"yaw":-0.5,"el":0.3})");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_TeeFigure3d)->Unit(benchmark::kMillisecond);

} // namespace
