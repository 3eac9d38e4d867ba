// calcOutput per component type and mode, from validation to the finished result object (rows, tables, cut
// outline). Run with the default repetitions; the median is the figure to compare (aim: under 20 µs).
#include "catalog/compute.hpp"

#include <benchmark/benchmark.h>

namespace {

// Times one calcOutput call per iteration. The input is built before the loop, so the figure
// covers the calculation and the building and destruction of its Result, not the setup. The name
// is narrower than the use: every manual-mode case below runs through this driver, and key alone
// picks the component type.
void calcTee(benchmark::State& state, const char* key, pf::Values vals, int unit) {
  // unit is an index for unitAt, not a Unit value, and the cases below pass 0 or 1. vals carries
  // just the entries that are to differ from the defaults.
  pf::CalcInput in{vals, pf::unitAt(unit), pf::FabMode::Manual};
  for (auto _ : state) {
    pf::Result r = pf::calcOutput(key, in);
    // Without this the compiler may drop a result that nothing reads, along with part of the work
    // that made it.
    benchmark::DoNotOptimize(r);
    // A calculation that ends in an error is reported under the error's title instead of a time.
    // Otherwise a case whose values stop being valid would look very fast, because it would time
    // only the early exit.
    if (r.err) state.SkipWithError(r.err->title.c_str());
  }
}

// The arguments are variadic because the preprocessor splits at commas inside braces. "t1",
// pf::Values{{"t1_n", "24"}}, 0 reaches the macro as four pieces, and __VA_ARGS__ puts them back
// together unchanged. Reporting aggregates only hides the five single runs and leaves the summary
// rows, the median among them.
#define PF_TEE_BENCH(name, ...)                                                                              \
  BENCHMARK_CAPTURE(calcTee, name, __VA_ARGS__)                                                              \
      ->Repetitions(5)                                                                                       \
      ->ReportAggregatesOnly(true)                                                                           \
      ->Unit(benchmark::kMicrosecond)

PF_TEE_BENCH(t1_con_12, "t1", pf::Values{}, 0);
PF_TEE_BENCH(t1_con_24, "t1", pf::Values{{"t1_n", "24"}}, 0);
PF_TEE_BENCH(t1_ecc_16, "t1", pf::Values{{"t1_mode", "ecc"}}, 0);
// The ecc mode takes its count under t1e_n, while the case without a mode sets t1_n. A new case
// must use the key that belongs to its mode.
PF_TEE_BENCH(t1_ecc_24_mm, "t1", pf::Values{{"t1_mode", "ecc"}, {"t1e_n", "24"}}, 1);
PF_TEE_BENCH(t2_lateral, "t2", pf::Values{}, 0);
PF_TEE_BENCH(t3_pipe, "t3", pf::Values{}, 0);
// All values are text, numbers included, and a view is chosen by its full label.
PF_TEE_BENCH(t3_plane, "t3", pf::Values{{"t3_view", "Plane ellipse hole"}}, 0);

// The reducers and cones: the same driver, its own name in the report.
#define PF_SECTOR_BENCH(name, ...)                                                                           \
  BENCHMARK_CAPTURE(calcTee, name, __VA_ARGS__)                                                              \
      ->Name("calcSector/" #name)                                                                            \
      ->Repetitions(5)                                                                                       \
      ->ReportAggregatesOnly(true)                                                                           \
      ->Unit(benchmark::kMicrosecond)

// Name() replaces the function's name in the report, so this case appears under
// calcSector/r1_ecc_16. A filter on calcTee finds the tee cases but none of these.
PF_SECTOR_BENCH(r1_ecc_16, "r1", pf::Values{}, 0);
PF_SECTOR_BENCH(r1_con_12_in_4, "r1", pf::Values{{"r1_mode", "con"}, {"r1_n", "12"}, {"r1_parts", "4"}}, 0);
PF_SECTOR_BENCH(r2_tri, "r2", pf::Values{}, 0);
PF_SECTOR_BENCH(r3_cone, "r3", pf::Values{}, 0);
PF_SECTOR_BENCH(r5_courses, "r5", pf::Values{}, 0);
PF_SECTOR_BENCH(r7_dome, "r7", pf::Values{}, 0);

// Square-to-round transitions: the defaults, and the CNC layout with its V marks.
void calcCnc(benchmark::State& state, const char* key, pf::Values vals, int unit) {
  // FabMode::Auto is the one difference from calcTee. Keep the two loops alike, or manual and auto
  // figures can no longer be compared.
  pf::CalcInput in{vals, pf::unitAt(unit), pf::FabMode::Auto};
  for (auto _ : state) {
    pf::Result r = pf::calcOutput(key, in);
    benchmark::DoNotOptimize(r);
    if (r.err) state.SkipWithError(r.err->title.c_str());
  }
}
// The driver is a macro parameter here, so manual and auto cases can stand in one report group.
#define PF_SQUARE_BENCH(fn, name, ...)                                                                       \
  BENCHMARK_CAPTURE(fn, name, __VA_ARGS__)                                                                   \
      ->Name("calcSquareToRound/" #name)                                                                     \
      ->Repetitions(5)                                                                                       \
      ->ReportAggregatesOnly(true)                                                                           \
      ->Unit(benchmark::kMicrosecond)

PF_SQUARE_BENCH(calcTee, s1_defaults, "s1", pf::Values{}, 0);
PF_SQUARE_BENCH(calcTee, s2_defaults, "s2", pf::Values{}, 0);
// This differs from s1_defaults in driver, n, parts and unit, so the gap between the two is not
// the cost of the V marks alone.
PF_SQUARE_BENCH(calcCnc, s1_cnc_36_8_pieces, "s1", pf::Values{{"s1_n", "36"}, {"s1_parts", "8"}}, 1);
// One piece holds every V mark of the round end on one long outline.
PF_SQUARE_BENCH(calcCnc, s2_cnc_one_piece, "s2", pf::Values{{"s2_parts", "1"}}, 0);

} // namespace

namespace {

// The result's JSON form: whole, and without the geometry, as the page's result view takes it on every
// refresh.
void resultJson(benchmark::State& state, const char* key, pf::Values vals, bool geometry) {
  // The calculation runs once, ahead of the loop. Only the conversion to JSON is timed, on the
  // same unchanged result.
  const pf::Result r = pf::calcOutput(key, pf::CalcInput{vals, pf::Unit::In, pf::FabMode::Manual});
  for (auto _ : state) {
    pf::Json j = pf::toJson(r, {.geometry = geometry});
    benchmark::DoNotOptimize(j);
  }
}
// This case and the next differ only in the last argument, so the gap between them is what the
// geometry adds to the JSON.
BENCHMARK_CAPTURE(resultJson, t1_con_12, "t1", pf::Values{}, true)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(resultJson, t1_con_12_view, "t1", pf::Values{}, false)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// Heads, circles, the bucket, the stepped plate and the triangle: the same driver, their own name.
#define PF_FLAT_BENCH(fn, name, ...)                                                                         \
  BENCHMARK_CAPTURE(fn, name, __VA_ARGS__)                                                                   \
      ->Name("calcHeadsAndPlates/" #name)                                                                    \
      ->Repetitions(5)                                                                                       \
      ->ReportAggregatesOnly(true)                                                                           \
      ->Unit(benchmark::kMicrosecond)

PF_FLAT_BENCH(calcTee, h1_defaults, "h1", pf::Values{}, 0);
PF_FLAT_BENCH(calcTee, h1_cut_gore_20, "h1", pf::Values{{"h1_n", "20"}, {"h1_view", "Cut gore"}}, 1);
PF_FLAT_BENCH(calcTee, h2_defaults, "h2", pf::Values{}, 0);
PF_FLAT_BENCH(calcTee, v5_defaults, "v5", pf::Values{}, 0);
PF_FLAT_BENCH(calcCnc, v5_cnc_cut_ends, "v5", pf::Values{{"v5_ends", "Cut"}}, 1);
PF_FLAT_BENCH(calcTee, v6_defaults, "v6", pf::Values{}, 0);
// Three sides alone fix one triangle, here a right-angled one, since 9 + 16 = 25.
PF_FLAT_BENCH(calcTee, v7_three_sides, "v7", pf::Values{{"v7_A", "3"}, {"v7_B", "4"}, {"v7_C", "5"}}, 0);
// Two sides and an angle can fit two triangles when the angle faces the shorter side: 5 × sin 40°
// is about 3.21, which is less than 4, and 4 is less than 5. Values outside such a range would no
// longer exercise the double solution.
PF_FLAT_BENCH(calcTee, v7_two_solutions, "v7", pf::Values{{"v7_A", "4"}, {"v7_B", "5"}, {"v7_E", "40"}}, 0);

} // namespace

// The gore, corner and cold-insulation elbows: each type's defaults, and the full gore set on one strip.
namespace {
// There is no driver parameter, so every elbow case runs in manual mode through calcTee.
#define PF_ELBOW_BENCH(name, ...)                                                                            \
  BENCHMARK_CAPTURE(calcTee, name, __VA_ARGS__)                                                              \
      ->Name("calcElbow/" #name)                                                                             \
      ->Repetitions(5)                                                                                       \
      ->ReportAggregatesOnly(true)                                                                           \
      ->Unit(benchmark::kMicrosecond)

PF_ELBOW_BENCH(e1_half_gore, "e1", pf::Values{}, 0);
// Both the count and the view change against the half gore, so the extra time belongs to the two
// together. The e2 pair is built the same way.
PF_ELBOW_BENCH(e1_full_set_48, "e1", pf::Values{{"e1_n", "48"}, {"e1_view", "Full set"}}, 0);
PF_ELBOW_BENCH(e2_half_gore, "e2", pf::Values{}, 0);
PF_ELBOW_BENCH(e2_full_set_80, "e2", pf::Values{{"e2_n", "80"}, {"e2_view", "Full set"}}, 0);
PF_ELBOW_BENCH(e3_end, "e3", pf::Values{}, 0);
PF_ELBOW_BENCH(e4_end, "e4", pf::Values{}, 0);
PF_ELBOW_BENCH(e5_end, "e5", pf::Values{}, 0);
} // namespace

// Valve, flange and lifting-lug boxes: each mode's defaults, and the CNC band with its V marks.
namespace {
#define PF_BOX_BENCH(fn, name, ...)                                                                          \
  BENCHMARK_CAPTURE(fn, name, __VA_ARGS__)                                                                   \
      ->Name("calcBox/" #name)                                                                               \
      ->Repetitions(5)                                                                                       \
      ->ReportAggregatesOnly(true)                                                                           \
      ->Unit(benchmark::kMicrosecond)

PF_BOX_BENCH(calcTee, v1_box, "v1", pf::Values{}, 0);
// The input equals that of v1_box apart from the fabrication mode, so the difference between these
// two rows is the price of auto mode.
PF_BOX_BENCH(calcCnc, v1_box_cnc, "v1", pf::Values{}, 0);
PF_BOX_BENCH(calcTee, v1_flange, "v1", pf::Values{{"v1_mode", "fl"}}, 0);
// Each v4 case names its mode, so none of them depends on which mode v4 starts in.
PF_BOX_BENCH(calcTee, v4_belt, "v4", pf::Values{{"v4_mode", "belt"}}, 0);
PF_BOX_BENCH(calcCnc, v4_sock_cnc, "v4", pf::Values{{"v4_mode", "sock"}}, 0);
PF_BOX_BENCH(calcTee, v4_cap, "v4", pf::Values{{"v4_mode", "cap"}}, 0);
} // namespace
