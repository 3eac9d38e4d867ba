// Drawing speed of the figures of each type: the flat blueprint (redrawn on every input change) and one 3D
// frame (redrawn on every drag event), SVG text included.
#include "base/units.hpp"
#include "base/values.hpp"
#include "catalog/calc_input.hpp"
#include "drawing/render_figure.hpp"

#include <benchmark/benchmark.h>

namespace {

// One figure to draw: the component key, its mode and any further entries. The drivers take it by
// value.
struct Case {
  const char* key;
  const char* mode;
  pf::Values set{}; // values typed over the defaults
};

pf::Result compute(const Case& c) {
  // Static storage keeps the map alive after the return, while the caller still calls the result's
  // fig. Each call overwrites what the previous one left.
  static pf::Values vals;
  vals = c.set;
  // The test looks at the first character, so an empty mode adds no entry and mode must never be
  // null. For T1_CON this sets t1_mode to con.
  if (*c.mode) vals[std::string(c.key) + "_mode"] = c.mode;
  pf::CalcInput in{vals, pf::unitAt(pf::UNIT_MM), pf::FabMode::Manual};
  return pf::drawing::computeWithFigures(c.key, in);
}

// Computes once and then times only the drawing, which is what a drag or redraw repeats. The
// registrations pass tau 0 for the flat figure and 1 for the 3D one.
void figure(benchmark::State& state, Case c, double tau) {
  pf::Result r = compute(c);
  // An empty fig cannot be called, so such a case ends as an error before the loop.
  if (!r.fig) {
    state.SkipWithError("no figure");
    return;
  }
  // All three drivers in this file pass the same last three values, so their times differ by
  // figure and not by view. Change them together.
  pf::FigureRequest q{tau, -0.62, 0.28, false};
  size_t bytes = 0;
  for (auto _ : state) {
    auto d = r.fig(q);
    bytes = d.svg.size();
    benchmark::DoNotOptimize(d.svg.data());
  }
  // The size of the last SVG helps tell slower drawing from simply more output.
  state.counters["svg_bytes"] = static_cast<double>(bytes);
}

const Case T1_CON{"t1", "con"}, T1_ECC{"t1", "ecc"}, T2{"t2", ""}, T3{"t3", ""};
const Case R1{"r1", "ecc"}, R2{"r2", ""}, R3{"r3", ""}, R5{"r5", ""}, R7{"r7", ""};
const Case S1{"s1", ""}, S2{"s2", ""};

} // namespace

// Each use registers two benchmarks by pasting a suffix to the name, such as t1_concentric_flat
// and t1_concentric_3d. The semicolons are in the macro, so its uses carry none.
#define PF_FIGURE_BENCH(name, c)                                                                             \
  BENCHMARK_CAPTURE(figure, name##_flat, c, 0.0)->Repetitions(5)->ReportAggregatesOnly(true);                \
  BENCHMARK_CAPTURE(figure, name##_3d, c, 1.0)->Repetitions(5)->ReportAggregatesOnly(true);

PF_FIGURE_BENCH(t1_concentric, T1_CON)
PF_FIGURE_BENCH(t1_eccentric, T1_ECC)
PF_FIGURE_BENCH(t2_lateral, T2)
PF_FIGURE_BENCH(t3_pipe_miter, T3)
PF_FIGURE_BENCH(r1_reducer, R1)
PF_FIGURE_BENCH(r2_triangulation, R2)
PF_FIGURE_BENCH(r3_cone, R3)
PF_FIGURE_BENCH(r5_course, R5)
PF_FIGURE_BENCH(r7_dome_gore, R7)
PF_FIGURE_BENCH(s1_concentric_square_to_round, S1)
PF_FIGURE_BENCH(s2_eccentric_square_to_round, S2)

namespace {
const Case H1{"h1", ""}, H1_CUT{"h1", "", {{"h1_view", "Cut gore"}}}, H2{"h2", ""}, V5{"v5", ""},
    V6{"v6", ""};
// The sides are typed in as a 3-4-5 triangle, and compute() lays them over the defaults.
const Case V7{"v7", "", {{"v7_A", "3"}, {"v7_B", "4"}, {"v7_C", "5"}}};
} // namespace

PF_FIGURE_BENCH(h1_head_gore, H1)
PF_FIGURE_BENCH(h1_cut_gore_with_holes, H1_CUT)
PF_FIGURE_BENCH(v5_square_bucket, V5)
// Flat blanks: no 3D view.
BENCHMARK_CAPTURE(figure, h2_circle_flat, H2, 0.0)->Repetitions(5)->ReportAggregatesOnly(true);
// Registered directly because PF_FIGURE_BENCH would add a 3D run as well.
BENCHMARK_CAPTURE(figure, v6_stepped_plate_flat, V6, 0.0)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(figure, v7_triangle_flat, V7, 0.0)->Repetitions(5)->ReportAggregatesOnly(true);

// The elbows: a half gore, the full gore set on one strip, and the corner and cold-insulation pages.
namespace {
const Case E1{"e1", "arc"}, E2{"e2", ""}, E3{"e3", "link"}, E4{"e4", "heart"}, E5{"e5", "edge"};

// Sets the view and no mode, unlike compute() with E1 or E2's Case. For e1 the map holds the
// single entry e1_view, and the assignment clears whatever the previous key left.
pf::Result fullSet(const char* key) {
  static pf::Values vals;
  vals = {{std::string(key) + "_view", "Full set"}};
  return pf::drawing::computeWithFigures(key,
                                         pf::CalcInput{vals, pf::unitAt(pf::UNIT_MM), pf::FabMode::Manual});
}

void setFigure(benchmark::State& state, const char* key, double tau) {
  pf::Result r = fullSet(key);
  if (!r.fig) {
    state.SkipWithError("no figure");
    return;
  }
  pf::FigureRequest q{tau, -0.62, 0.28, false};
  for (auto _ : state) {
    auto d = r.fig(q);
    benchmark::DoNotOptimize(d.svg.data());
  }
}
} // namespace

PF_FIGURE_BENCH(e1_half_gore, E1)
PF_FIGURE_BENCH(e2_half_gore, E2)
PF_FIGURE_BENCH(e3_linking_gore, E3)
PF_FIGURE_BENCH(e4_center_gore, E4)
PF_FIGURE_BENCH(e5_end_gore, E5)
BENCHMARK_CAPTURE(setFigure, e1_full_set_flat, "e1", 0.0)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(setFigure, e1_full_set_3d, "e1", 1.0)->Repetitions(5)->ReportAggregatesOnly(true);

// Valve, flange and lifting-lug boxes, in inches (in millimetres the flange's 25 mm lap does not fit the
// default flange).
namespace {

// Differs from figure() in using inches and in always writing the mode entry. It does not read
// Case::set, so entries placed there have no effect on a box.
void boxFigure(benchmark::State& state, Case c, double tau) {
  // A local map is enough here, since it lives until the drawing loop has ended.
  pf::Values vals{{std::string(c.key) + "_mode", c.mode}};
  pf::Result r =
      pf::drawing::computeWithFigures(c.key, pf::CalcInput{vals, pf::Unit::In, pf::FabMode::Manual});
  if (!r.fig) {
    state.SkipWithError("no figure");
    return;
  }
  const pf::FigureRequest q{tau, -0.62, 0.28, false};
  size_t bytes = 0;
  for (auto _ : state) {
    auto d = r.fig(q);
    bytes = d.svg.size();
    benchmark::DoNotOptimize(d.svg.data());
  }
  state.counters["svg_bytes"] = static_cast<double>(bytes);
}

const Case V1_BOX{"v1", "box"}, V1_FL{"v1", "fl"}, V4_BELT{"v4", "belt"}, V4_SOCK{"v4", "sock"},
    V4_CAP{"v4", "cap"};

} // namespace

// Registers the flat figure alone. The 3D runs are listed one by one below, for the two v1 boxes
// and the belt.
#define PF_BOX_FIGURE_BENCH(name, c)                                                                         \
  BENCHMARK_CAPTURE(boxFigure, name##_flat, c, 0.0)->Repetitions(5)->ReportAggregatesOnly(true);

PF_BOX_FIGURE_BENCH(v1_valve_box, V1_BOX)
PF_BOX_FIGURE_BENCH(v1_flange_box, V1_FL)
PF_BOX_FIGURE_BENCH(v4_belt, V4_BELT)
PF_BOX_FIGURE_BENCH(v4_sock, V4_SOCK)
PF_BOX_FIGURE_BENCH(v4_cap, V4_CAP)
BENCHMARK_CAPTURE(boxFigure, v1_valve_box_3d, V1_BOX, 1.0)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(boxFigure, v1_flange_box_3d, V1_FL, 1.0)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(boxFigure, v4_belt_3d, V4_BELT, 1.0)->Repetitions(5)->ReportAggregatesOnly(true);
