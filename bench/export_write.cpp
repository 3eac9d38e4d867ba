// Writing a flat pattern as files: the adapter (primitives to millimetre sheet), the DXF R12 writer and the
// SVG writer, on the default 90° tee (one closed outline of 107 edges) and on a large sheet of many pieces
// such as a nested sheet DXF would hold.
#include "base/units.hpp"
#include "catalog/compute.hpp"
#include "drawing/sheet_drawing_adapter.hpp"
#include "geometry/dxf_writer.hpp"
#include "geometry/primitives.hpp"
#include "geometry/svg_writer.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace pf;
namespace adapter = pf::drawing::adapter;

const Result& teeResult() {
  static const Values vals;
  static const Result r = calcOutput("t1", CalcInput{vals, Unit::Mm, FabMode::Manual});
  return r;
}

const geo::SheetGeometry& teeSheet() {
  static const geo::SheetGeometry s = *adapter::fromOutput(teeResult(), 1, {}, {false, true});
  return s;
}

// n tee outlines side by side, as one sheet.
geo::SheetGeometry manyTees(int n) {
  geo::SheetGeometryInit init;
  for (int i = 0; i < n; ++i) {
    geo::Transform t;
    t.dx = 210.0 * (i % 20);
    t.dy = 70.0 * (i / 20);
    for (const auto& e : teeSheet().entities())
      init.entities.push_back(geo::transformEntity(e, t));
  }
  return geo::SheetGeometry(std::move(init));
}

void BM_TeeToSheet(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(adapter::fromOutput(teeResult(), 1, {}, {false, true}));
}
BENCHMARK(BM_TeeToSheet);

void BM_TeeDxf(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(geo::sheetDxf(teeSheet(), "manual"));
}
BENCHMARK(BM_TeeDxf);

void BM_TeeSvg(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(geo::sheetSvg(teeSheet(), "manual"));
}
BENCHMARK(BM_TeeSvg);

void BM_ManyTeesDxf(benchmark::State& state) {
  const auto sheet = manyTees(static_cast<int>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string dxf = geo::sheetDxf(sheet, "manual");
    bytes = dxf.size();
    benchmark::DoNotOptimize(dxf.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
  state.counters["edges"] = static_cast<double>(state.range(0)) * 107;
}
BENCHMARK(BM_ManyTeesDxf)->Arg(10)->Arg(100);

void BM_ManyTeesSvg(benchmark::State& state) {
  const auto sheet = manyTees(static_cast<int>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(geo::sheetSvg(sheet, "manual"));
}
BENCHMARK(BM_ManyTeesSvg)->Arg(10)->Arg(100);

} // namespace
