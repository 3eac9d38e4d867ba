// From DXF text to ordered cutting paths: a drawing of N squares written as loose LINEs in shuffled order,
// half of them reversed (the way line-only CAD exports arrive), read and turned into a SheetGeometry with
// its contours and holes, then ordered for cutting. The N steps show how joining scales.
#include "geometry/sheet_geometry.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

std::string num(double v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string squaresDxf(int n) {
  struct L {
    double x0, y0, x1, y1;
  };
  std::vector<L> lines;
  const int perRow = 100;
  for (int i = 0; i < n; ++i) {
    const double x = (i % perRow) * 20.0, y = (i / perRow) * 20.0, s = 10;
    lines.push_back({x, y, x + s, y});
    lines.push_back({x + s, y, x + s, y + s});
    lines.push_back({x + s, y + s, x, y + s});
    lines.push_back({x, y + s, x, y});
  }
  std::mt19937 rng(7);
  std::shuffle(lines.begin(), lines.end(), rng);
  std::string out = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    L l = lines[i];
    if (i % 2) l = {l.x1, l.y1, l.x0, l.y0};
    out += "0\nLINE\n8\nCUT\n10\n" + num(l.x0) + "\n20\n" + num(l.y0) + "\n11\n" + num(l.x1) + "\n21\n" +
           num(l.y1) + "\n";
  }
  out += "0\nENDSEC\n0\nEOF\n";
  return out;
}

void BM_SquaresFromDxfToOrderedPaths(benchmark::State& state) {
  const std::string text = squaresDxf(static_cast<int>(state.range(0)));
  std::size_t contours = 0;
  for (auto _ : state) {
    const pf::geo::SheetGeometry sheet = pf::geo::SheetGeometry::fromDxf(text);
    pf::geo::OrderedPathsConfig cfg;
    cfg.startCorner = "bottom-left";
    const auto paths = pf::geo::orderedPaths(sheet.layout("auto"), cfg);
    contours = sheet.outerContour().size();
    benchmark::DoNotOptimize(paths.data());
  }
  state.counters["contours"] = static_cast<double>(contours);
  state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(BM_SquaresFromDxfToOrderedPaths)
    ->RangeMultiplier(4)
    ->Range(250, 4000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
