// A full sheet through the machine stage: 500 parts of 38 segments each (a 36-sided outline and a round
// hole, about 19,000 segments), assembled, ordered, oriented, written as a program and replayed as a trial
// run. Goals: program under 100 ms, trial under 50 ms.
#include "geometry/primitives.hpp"
#include "machine/machine_export.hpp"
#include "machine/machine_paths.hpp"
#include "machine/program.hpp"
#include "machine/trial_run.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace pf;

// Builds one synthetic sheet and times the machine stage on it in four benchmarks. Each benchmark
// makes its layout and job before the timing loop, so only the call to machineProgram or buildRun
// is measured. The three program benchmarks share the layout and differ only in the JSON given to
// jobWith, while the trial benchmark first turns the layout into paths.
geo::PartsLayout sheetOf500() {
  std::vector<geo::PlacedPart> parts;
  for (int i = 0; i < 500; ++i) {
    // Column and row of a 25 by 20 grid; i / 25 must stay an integer division. Part 499 lands in
    // column 24, row 19, at (1230, 980), so its outline reaches x = 1252 and y = 1000, inside the
    // 1300 by 1050 sheet of jobWith.
    const double cx = 30 + (i % 25) * 50.0, cy = 30 + (i / 25) * 50.0;
    geo::PlacedPart p;
    p.id = "part" + std::to_string(i);
    geo::Entity outline;
    outline.type = geo::EntityType::Polyline;
    outline.layer = "CUT";
    outline.closed = true;
    for (int k = 0; k < 36; ++k) {
      // Steps of 10 degrees, ending at 350; the closed flag supplies the last edge, so the first
      // point is not repeated.
      const double a = k * std::numbers::pi / 18;
      outline.points.push_back({cx + 22 * std::cos(a), cy + 20 * std::sin(a)});
    }
    geo::Entity hole;
    hole.type = geo::EntityType::Circle;
    hole.layer = "CUT";
    hole.points = {{cx, cy}};
    hole.x = cx;
    hole.y = cy;
    hole.r = 8;
    p.entities = {outline, hole};
    parts.push_back(std::move(p));
  }
  return geo::PartsLayout(std::move(parts));
}

// The initializer is positional, so its order must follow the members of MachineJob.
MachineJob jobWith(const char* config) {
  return MachineJob{MachineConfig(Json::parse(config)), false, {}, SheetSize{1300, 1050}, {}};
}

void BM_SheetProgram(benchmark::State& state) {
  const geo::PartsLayout layout = sheetOf500();
  const MachineJob job = jobWith(R"({"startCorner":"bottom-left"})");
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = machineProgram(layout, job);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SheetProgram)->Unit(benchmark::kMillisecond);

void BM_SheetProgramWithKerf(benchmark::State& state) {
  const geo::PartsLayout layout = sheetOf500();
  const MachineJob job = jobWith(R"({"startCorner":"bottom-left","kerf":1.5})");
  for (auto _ : state)
    benchmark::DoNotOptimize(machineProgram(layout, job).size());
}
BENCHMARK(BM_SheetProgramWithKerf)->Unit(benchmark::kMillisecond);

void BM_SheetTxtProgram(benchmark::State& state) {
  const geo::PartsLayout layout = sheetOf500();
  // Two settings differ from BM_SheetProgram here, so a gap in time can't be put down to the
  // postprocessor alone.
  const MachineJob job = jobWith(R"({"postprocessor":"plasma-cam-std","startCorner":"top-left"})");
  for (auto _ : state)
    benchmark::DoNotOptimize(machineProgram(layout, job).size());
}
BENCHMARK(BM_SheetTxtProgram)->Unit(benchmark::kMillisecond);

void BM_SheetTrial(benchmark::State& state) {
  const geo::PartsLayout layout = sheetOf500();
  const MachineJob job = jobWith(R"({"startCorner":"bottom-left"})");
  // Built outside the loop to keep path ordering out of the trial's time.
  const std::vector<geo::Path> paths = machinePaths(layout, job);
  std::size_t segments = 0;
  for (const auto& p : paths)
    segments += p.segments.size();
  TrialOptions o;
  o.paths = paths;
  // The dereference needs bounds to exist, which relies on the layout yielding paths.
  o.stock = ReferenceBox::of(*pathBounds(paths));
  o.pierceSeconds = 0.5;
  for (auto _ : state) {
    const TrialRun run = buildRun(o);
    benchmark::DoNotOptimize(run.total);
  }
  state.counters["segments"] = static_cast<double>(segments);
}
BENCHMARK(BM_SheetTrial)->Unit(benchmark::kMillisecond);

} // namespace
