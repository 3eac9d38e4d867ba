#include "drawing/render_figure.hpp"

#include "base/units.hpp"
#include "catalog/compute.hpp"
#include "catalog/tee_figure.hpp"
#include "drawing/cut_overlay.hpp"
#include "drawing/figures/tee_family.hpp"
#include "drawing/hot_registry.hpp"
#include "drawing/sheet_drawing_adapter.hpp"

#include <memory>

namespace pf::drawing {

namespace {

const std::string& kindOf(const Result& r, bool second) {
  return second ? r.fig2Kind : r.figKind;
}
const std::any& dataOf(const Result& r, bool second) {
  return second ? r.fig2Data : r.figData;
}

// The hot spots that `out` entered under the drawing's id.
Json hotsOf(const std::string& svg) {
  static const std::string KEY = "data-hid=\"";
  auto at = svg.find(KEY);
  if (at == std::string::npos) return Json::array();
  at += KEY.size();
  auto spots = hotRegistry().get(svg.substr(at, svg.find('"', at) - at));
  return spots ? hotJson(*spots) : Json::array();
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
  const std::string& k = kindOf(r, second);
  const std::any& d = dataOf(r, second);
  return (k == "teePiece" && std::any_cast<TeeFigure>(&d)) ||
         (k == "miterPlane" && std::any_cast<MiterPlaneFigure>(&d));
}

FigureFn figureOf(const Result& r, bool second, int unit) {
  const std::string& k = kindOf(r, second);
  const std::any& d = dataOf(r, second);
  if (k == "teePiece")
    if (const auto* f = std::any_cast<TeeFigure>(&d)) {
      auto in = std::make_shared<const TeePieceInput>(teeFigureInput(*f, unit));
      return [in](double tau, double yaw, double el) { return teePiece(*in, tau, yaw, el); };
    }
  if (k == "miterPlane")
    if (const auto* f = std::any_cast<MiterPlaneFigure>(&d)) {
      auto in = std::make_shared<const MiterPlaneInput>(miterPlaneInput(*f, unit));
      return [in](double, double, double) { return miterPlane(*in); };
    }
  return {};
}

FigureDrawing renderFigure(const Result& r, bool second, const FigureRequest& q, int unit) {
  FigureDrawing out;
  out.hot = Json::array();
  if (!r.ok()) return out;
  FigureFn fn = figureOf(r, second, unit);
  if (!fn) return out;
  if (q.forExport) {
    auto f = collectFig([&] { return fn(0, q.yaw, q.el); }, false);
    out.svg = std::move(f.svg);
    out.prims = std::move(f.geo);
    out.hot = hotsOf(out.svg);
    return out;
  }
  // The second figure is an auxiliary view (a plan or a plate) with no solid form of its own.
  if (q.tau > 0.001 && r.solid && !second) {
    out.svg = fn(q.tau, q.yaw, q.el);
    return out;
  }
  std::optional<CutOverlay> overlay;
  if (!second)
    if (auto exact = exactCut(r, unit)) overlay = cutOverlayOf(*exact, mmScale(unit));
  ScopedOverlay guard(std::move(overlay));
  out.svg = fn(0, q.yaw, q.el);
  out.hot = hotsOf(out.svg);
  return out;
}

std::optional<FigureGeometry> figGeo(const Result& r, int unit, bool second) {
  if (!r.ok()) return std::nullopt;
  FigureFn fn = figureOf(r, second, unit);
  if (!fn) return std::nullopt;
  try {
    auto f = collectFig([&] { return fn(0, YAW_DEFAULT, EL_DEFAULT); }, false);
    std::optional<geo::SheetGeometry> exact = second ? std::nullopt : exactCut(r, unit);
    // The figure's size limit is the geometry's own (10,000,000 mm in display units), not a fixed
    // number of drawing units: 10^6 in would be far beyond what the geometry accepts.
    auto g = adapter::composeFigure(f.geo, f.annotations, mmScale(unit), exact ? &*exact : nullptr);
    if (!g) return std::nullopt;
    return FigureGeometry{std::move(*g), std::move(f.dims)};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<FigureGeometry> figGeo(std::string_view key, const CalcInput& in, bool second) {
  return figGeo(calcOutput(key, in), in.unit, second);
}

Result computeWithFigures(std::string_view key, const CalcInput& in) {
  Result r = calcOutput(key, in);
  if (!r.ok()) return r;
  auto base = std::make_shared<const Result>(r);
  const int unit = in.unit;
  if (hasFigure(r, false))
    r.fig = [base, unit](const FigureRequest& q) { return renderFigure(*base, false, q, unit); };
  if (hasFigure(r, true))
    r.fig2 = [base, unit](const FigureRequest& q) { return renderFigure(*base, true, q, unit); };
  return r;
}

} // namespace pf::drawing
