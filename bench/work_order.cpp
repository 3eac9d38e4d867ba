// Work order speed: laying out, rasterising, deflating and writing one US Letter page.
#include "documents/work_order.hpp"
#include "documents/component_work_order.hpp"
#include "documents/page_image.hpp"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

using namespace pf::documents;

// Always three decimals, so 1.2 becomes "1.200". The buffer holds 31 characters, and snprintf cuts
// off anything longer.
std::string fmt3(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  return buf;
}

// A drawing of about the size and line count of a tee branch pattern: outline, 17 station lines, marks.
std::string teeLikeSvg(double sw) {
  std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"-1 -1 1199 402\"><g fill=\"none\" "
                  "stroke=\"#000\" stroke-width=\"" +
                  std::to_string(sw) + "\"><path d=\"M0 0";
  // 65 points trace one full sine wave between y 50 and y 250; i = 16 lands at x 299.25, y 250.
  // The path then closes through the two bottom corners.
  for (int i = 0; i <= 64; ++i)
    s += " L" + std::to_string(i * 1197 / 64.0) + " " +
         std::to_string(150 + 100 * std::sin(i / 64.0 * 6.2832));
  s += " L1197 400 L0 400 Z\"/>";
  // The 17 lines stand 1197 / 16 = 74.8125 apart, the first and last on the drawing's edges.
  for (int i = 0; i <= 16; ++i)
    s += "<path stroke-dasharray=\"2 1\" d=\"M" + std::to_string(i * 1197 / 16.0) + " 400V150\"/>";
  return s + "</g></svg>";
}

// Number and date are fixed, so the same sheet is drawn in each run. The drawing is passed as a
// function, which lets the renderer choose the stroke width.
WorkOrderInput syntheticTee() {
  WorkOrderInput in;
  in.name = "90\u00b0 Tee";
  in.unit = "in";
  in.no = "CV-261230-001";
  in.geometry = teeLikeSvg;
  in.dims = {{1, "Cut width 47.124"}, {2, "Stock height 15.750"}, {3, "Branch tee length 10.500"}};
  in.key = {{"Cut width", "", "47.124", true, std::nullopt},
            {"Stock height", "", "15.750", true, std::nullopt},
            {"Division pitch", "", "2.945", false, std::nullopt}};
  // One row for each station line, from "0.000" to "6.400".
  for (int i = 0; i < 17; ++i)
    in.list.push_back({"Station " + std::to_string(i + 1), "", fmt3(i * 0.4), ""});
  in.parameters = {{"Header circumference", "47.124"}, {"Branch circumference", "31.416"}};
  in.formatNumber = fmt3;
  in.date = {2026, 12, 30, 4, 27};
  return in;
}

void BM_WorkOrderLayoutAndPdf(benchmark::State& state) {
  WorkOrderInput in = syntheticTee();
  for (auto _ : state) {
    auto pages = renderWorkOrder(in);
    // The pages are moved away here, so each pass has to render its own.
    std::string file = workOrderPdf(std::move(pages), "t", in.date);
    benchmark::DoNotOptimize(file);
  }
}
BENCHMARK(BM_WorkOrderLayoutAndPdf)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The difference from BM_WorkOrderLayoutAndPdf is roughly what workOrderPdf costs.
void BM_WorkOrderLayoutOnly(benchmark::State& state) {
  WorkOrderInput in = syntheticTee();
  for (auto _ : state)
    benchmark::DoNotOptimize(renderWorkOrder(in));
}
BENCHMARK(BM_WorkOrderLayoutOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PageImageGreyDeflate(benchmark::State& state) {
  WorkOrderInput in = syntheticTee();
  // Rendered once outside the loop, so layout is not timed. The vector keeps ownership, and
  // pageImage gets a plain pointer to the first page.
  auto pages = renderWorkOrder(in);
  // 612 × 792 is US Letter in points, 8.5 × 11 inches at 72 per inch.
  for (auto _ : state)
    benchmark::DoNotOptimize(pageImage(pages[0].get(), 612, 792));
}
BENCHMARK(BM_PageImageGreyDeflate)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The whole one-page tee order from its default inputs: compute, figure capture, sheet SVG, raster, deflate,
// PDF.
void BM_TeeWorkOrderEndToEnd(benchmark::State& state) {
  // Left empty on purpose of the default inputs: no typed value reaches the calculation.
  pf::Values vals;
  pf::CalcInput in{vals, pf::Unit::In, pf::FabMode::Manual};
  ComponentWorkOrderOptions options;
  options.no = "CV-261230-001";
  options.date = {2026, 12, 30, 4, 27};
  for (auto _ : state) {
    ComponentWorkOrder order = componentWorkOrder("t1", in, options);
    // A second page would mean more work per pass, and the times would no longer be those of a
    // one-page order.
    if (order.pages != 1) state.SkipWithError("the default tee should fit on one page");
    benchmark::DoNotOptimize(order.pdf);
  }
}
BENCHMARK(BM_TeeWorkOrderEndToEnd)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
