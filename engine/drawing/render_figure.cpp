#include "drawing/render_figure.hpp"

#include "base/units.hpp"
#include "catalog/compute.hpp"
#include "drawing/cut_overlay.hpp"
#include "drawing/sheet_drawing_adapter.hpp"

#include <memory>

namespace pf::drawing {

namespace {

const FigureData& dataOf(const Result& r, bool second) {
  return second ? r.fig2Data : r.figData;
}

// The exact cut outline of the result (manual fabrication), or none.
std::optional<geo::SheetGeometry> exactCut(const Result& r, int unit) {
  try {
    return adapter::fromOutput(r, mmScale(unit), {}, {});
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

} // namespace

bool hasFigure(const Result& r, bool second) {
  const FigureData& d = dataOf(r, second);
  return !d.empty() && figurePrepareOf(d.kind());
}

FigureFn figureOf(const Result& r, bool second, int unit) {
  const FigureData& d = dataOf(r, second);
  if (d.empty()) return {};
  const FigurePrepare* prepare = figurePrepareOf(d.kind());
  return prepare ? (*prepare)(d, unit) : FigureFn{};
}

namespace {

Drawing render(const Result& r, bool second, const FigureFn& fn, const FigureRequest& q, int unit) {
  FigureView v{0, q.yaw, q.el, DrawingFrame{q.id, true, nullptr}};
  if (q.forExport) {
    v.frame.grid = false;
    return fn(v);
  }
  // The second figure is an auxiliary view (a plan or a plate) with no solid form of its own.
  if (q.tau > 0.001 && r.solid && !second) {
    v.tau = q.tau;
    return fn(v);
  }
  std::optional<CutOverlay> overlay;
  if (!second)
    if (auto exact = exactCut(r, unit)) overlay = cutOverlayOf(*exact, mmScale(unit));
  v.frame.overlay = overlay ? &*overlay : nullptr;
  return fn(v);
}

} // namespace

Drawing renderFigure(const Result& r, bool second, const FigureRequest& q, int unit) {
  if (!r.ok()) return Drawing{.id = q.id};
  FigureFn fn = figureOf(r, second, unit);
  if (!fn) return Drawing{.id = q.id};
  return render(r, second, fn, q, unit);
}

std::optional<FigureGeometry> figGeo(const Result& r, int unit, bool second) {
  if (!r.ok()) return std::nullopt;
  FigureFn fn = figureOf(r, second, unit);
  if (!fn) return std::nullopt;
  try {
    FigureRequest q;
    q.forExport = true;
    Drawing d = render(r, second, fn, q, unit);
    std::optional<geo::SheetGeometry> exact = second ? std::nullopt : exactCut(r, unit);
    // The figure's size limit is the geometry's own (10,000,000 mm in display units), not a fixed
    // number of drawing units: 10^6 in would be far beyond what the geometry accepts.
    auto g = adapter::composeFigure(d.prims, d.annotations, mmScale(unit), exact ? &*exact : nullptr);
    if (!g) return std::nullopt;
    return FigureGeometry{std::move(*g), std::move(d.callouts)};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<FigureGeometry> figGeo(std::string_view key, const CalcInput& in, bool second) {
  return figGeo(calcOutput(key, in), unitIndex(in.unit), second);
}

Result computeWithFigures(std::string_view key, const CalcInput& in) {
  Result r = calcOutput(key, in);
  if (!r.ok()) return r;
  auto base = std::make_shared<const Result>(r);
  const int unit = unitIndex(in.unit);
  // Each hook makes its figure ready once (the record's conversion is kept) and draws it per request.
  if (FigureFn fn = figureOf(r, false, unit))
    r.fig = [base, unit, fn](const FigureRequest& q) { return render(*base, false, fn, q, unit); };
  if (FigureFn fn = figureOf(r, true, unit))
    r.fig2 = [base, unit, fn](const FigureRequest& q) { return render(*base, true, fn, q, unit); };
  return r;
}

} // namespace pf::drawing
