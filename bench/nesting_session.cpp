// The nesting page's engine costs on a sheet of 300 parts: the placement check of one drag position, a move
// committed through the session (with its draft written to the database), an undo, and the view the page
// redraws from.
#include "app/nesting_session.hpp"
#include "app/app.hpp"
#include "app/draft_writer.hpp"
#include "app/manufacturing_store.hpp"
#include "app/nesting_host.hpp"
#include "geometry/primitives.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <unistd.h>

namespace {

using namespace pf;

// 300 plates with a hole on a grid of 15 × 20 places, 90 × 70 mm each, 10 mm apart.
app::SessionState sheetOf300() {
  app::SessionState s;
  s.layout.setStock({1500, 1600});
  for (int i = 0; i < 300; ++i) {
    nest::PartRecord p;
    p.id = "part-" + std::to_string(i + 1);
    geo::Entity outline;
    outline.type = geo::EntityType::Polyline;
    outline.layer = "CUT";
    outline.points = {{0, 0}, {90, 0}, {90, 70}, {0, 70}};
    outline.bulges.assign(4, 0.0);
    outline.closed = true;
    geo::Entity hole;
    hole.type = geo::EntityType::Circle;
    hole.layer = "CUT";
    hole.points = {{45, 35}};
    hole.x = 45;
    hole.y = 35;
    hole.r = 15;
    p.entities = {outline, hole};
    p.transform.dx = (i % 15) * 100.0;
    p.transform.dy = (i / 15) * 80.0;
    s.layout.addPart(std::move(p));
  }
  return s;
}

struct Bench {
  static app::App::Options options() {
    const auto dir = std::filesystem::temp_directory_path() / ("pf-bench-nest-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    app::App::Options o;
    o.dataDir = dir;
    return o;
  }
  Bench() : app(options()), store(app.objects()) {}
  app::App app;
  app::ManufacturingStore store;
};

Bench& bench() {
  static Bench b;
  return b;
}

app::NestingSession sessionOf300() {
  app::NestingSession::Options o;
  o.repository = &bench().store;
  return app::NestingSession(std::move(o), sheetOf300());
}

void BM_PlacementCheckOfOneDragPosition(benchmark::State& state) {
  const app::SessionState s = sheetOf300();
  s.layout.packItems(); // outlines cached, as after the first drag
  int i = 0;
  for (auto _ : state) {
    const double wobble = 0.3 * (i++ % 7);
    benchmark::DoNotOptimize(s.layout.canPlace("part-143", 700 + wobble, 720 + wobble));
  }
}
BENCHMARK(BM_PlacementCheckOfOneDragPosition)->Unit(benchmark::kMicrosecond);

void BM_MoveWithAutosave(benchmark::State& state) {
  app::NestingSession session = sessionOf300();
  int i = 0;
  for (auto _ : state)
    session.act("move", {{"id", "part-300"}, {"dx", 1400 + (i++ % 2) * 0.5}, {"dy", 1520}});
}
BENCHMARK(BM_MoveWithAutosave)->Unit(benchmark::kMillisecond);

void BM_UndoOfAMove(benchmark::State& state) {
  app::NestingSession session = sessionOf300();
  for (auto _ : state) {
    state.PauseTiming();
    session.act("move", {{"id", "part-300"}, {"dx", 1400.5}, {"dy", 1520}});
    state.ResumeTiming();
    session.undo();
  }
}
BENCHMARK(BM_UndoOfAMove)->Unit(benchmark::kMillisecond);

// The same undo with the autosave on its worker, as the page's server runs it: the answer does not wait.
void BM_UndoOfAMoveAutosavedOffTheRequest(benchmark::State& state) {
  app::DraftWriter writer(bench().store, bench().app.database()->path());
  app::NestingSession::Options o;
  o.repository = &writer;
  app::NestingSession session(std::move(o), sheetOf300());
  for (auto _ : state) {
    state.PauseTiming();
    session.act("move", {{"id", "part-300"}, {"dx", 1400.5}, {"dy", 1520}});
    writer.flush();
    state.ResumeTiming();
    session.undo();
    state.PauseTiming();
    writer.flush();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_UndoOfAMoveAutosavedOffTheRequest)->Unit(benchmark::kMillisecond);

void BM_ViewOf300Parts(benchmark::State& state) {
  app::NestingHost host(bench().app);
  host.newSession(app::CURRENT_PROJECT_TAG, sheetOf300());
  for (auto _ : state)
    benchmark::DoNotOptimize(app::nestingView(host));
}
BENCHMARK(BM_ViewOf300Parts)->Unit(benchmark::kMillisecond);

// An undo as the page's request gets it: the session's undo and the reply's view, sent as what changed since
// the view the page holds (the view after the move, which the page was shown).
void BM_UndoReplyOf300Parts(benchmark::State& state) {
  app::NestingHost host(bench().app);
  host.newSession(app::CURRENT_PROJECT_TAG, sheetOf300());
  Json shown;
  app::putView(host, shown, std::nullopt);
  std::string held = shown["view"]["revision"];
  for (auto _ : state) {
    state.PauseTiming();
    host.current().act("move", {{"id", "part-300"}, {"dx", 1400.5}, {"dy", 1520}});
    Json moved;
    app::putView(host, moved, held);
    held = moved["viewDelta"]["revision"];
    state.ResumeTiming();
    host.current().undo();
    Json reply;
    app::putView(host, reply, held);
    benchmark::DoNotOptimize(reply.dump());
    state.PauseTiming();
    held = reply["viewDelta"]["revision"];
    state.ResumeTiming();
  }
}
BENCHMARK(BM_UndoReplyOf300Parts)->Unit(benchmark::kMillisecond);

} // namespace
