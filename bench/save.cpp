// One save of a full application state: the snapshot write (with reconciliation against the stored one)
// and its mirror into the object database, with 60 project records and 200 templates.
#include "app/app.hpp"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <unistd.h>

using pf::Json;

namespace {

// Builds twelve fields, e1_f0 to e1_f11, whose whole numbers start at ten times the seed: seed 2
// gives "20 3/8" up to "31 3/8". Neighbouring seeds therefore give records with different
// contents.
Json values(int seed) {
  Json v = Json::object();
  for (int f = 0; f < 12; ++f)
    v["e1_f" + std::to_string(f)] = std::to_string(seed * 10 + f) + " 3/8";
  return v;
}

void BM_SaveFullState(benchmark::State& bench) {
  auto dir = std::filesystem::temp_directory_path() / ("plyforge-bench-save-" + std::to_string(getpid()));
  // The folder name depends on the process id alone, so repeated calls in one process share it.
  // Emptying it first keeps one call from starting on the state another one saved.
  std::filesystem::remove_all(dir);
  {
    pf::app::App::Options options;
    options.dataDir = dir;
    pf::app::App app(options);
    auto& s = app.state();
    // Ids fall as i rises, from r1700000000060 at the front to r1700000000001 at the back.
    for (int i = 0; i < 60; ++i)
      s.log.push_back(Json{{"id", "r" + std::to_string(1700000000000 + 60 - i)},
                           {"k", "e1"},
                           {"t", "2026-12-30 04:50"},
                           {"pv", "Ø 450  Gores 5"},
                           {"note", ""},
                           {"vals", values(i)},
                           {"unit", 0},
                           {"calculationVersion", "3.22.4"},
                           {"manufacturingMode", "MANUAL"},
                           {"projectName", "Boiler 3"},
                           {"shapeType", "Gore Elbow"},
                           {"material", "galvanized"},
                           {"machine", nullptr}});
    for (int i = 0; i < 200; ++i)
      s.tpl.push_back(Json{{"id", "t" + std::to_string(1700000000000 + 200 - i)},
                           {"name", "Template " + std::to_string(i)},
                           {"k", "e1"},
                           {"md", nullptr},
                           {"unit", 0},
                           {"calculationVersion", "3.22.4"},
                           {"manufacturingMode", "MANUAL"},
                           {"projectName", ""},
                           {"shapeType", "Gore Elbow"},
                           {"material", ""},
                           {"machine", nullptr},
                           {"vals", values(i)},
                           {"at", 1700000000000 + 200 - i}});
    for (int f = 0; f < 150; ++f)
      s.vals["t1_v" + std::to_string(f)] = std::to_string(f);
    // Switched on before the loop, so the timed saves include the mirror's queueing.
    app.objects()->setSyncEnabled(true);
    int n = 0;
    // The counter makes the note's text new in each pass, so no save meets a state equal to the
    // one before.
    for (auto _ : bench) {
      // one typed change per save, as when a note is edited: the mirror queues exactly one record
      s.log[0]["note"] = "line " + std::to_string(++n);
      if (!app.save()) bench.SkipWithError("save failed");
    }
  }
  // Runs after the inner block has ended, when the application object that works in this folder is
  // already destroyed.
  std::filesystem::remove_all(dir);
}

} // namespace

BENCHMARK(BM_SaveFullState)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
