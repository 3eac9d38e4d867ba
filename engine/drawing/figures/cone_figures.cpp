// The cone family's figures: the cone fan ("cone"), a cone course's panel ("bands") and a dome gore
// ("cap").
#include "base/number_format.hpp"
#include "catalog/cone_figure.hpp"
#include "drawing/figure_registry.hpp"
#include "drawing/figures/cone_pieces.hpp"

#include <memory>

namespace pf::drawing {
namespace {

NumText lengths(int unit) {
  return [unit](double x) { return fmtLen(x, unit); };
}

const FigureRenderer<ConeFigure> CONE{[](const ConeFigure& f, int unit) -> FigureFn {
  auto fig = std::make_shared<const ConeFigure>(f);
  return [fig, fm = lengths(unit)](const FigureView& v) { return cone(*fig, fm, v); };
}};

const FigureRenderer<BandsFigure> BANDS{[](const BandsFigure& f, int unit) -> FigureFn {
  auto fig = std::make_shared<const BandsFigure>(f);
  return [fig, fm = lengths(unit)](const FigureView& v) { return bands(*fig, fm, v); };
}};

const FigureRenderer<CapFigure> CAP{[](const CapFigure& f, int unit) -> FigureFn {
  auto fig = std::make_shared<const CapFigure>(f);
  return [fig, fm = lengths(unit)](const FigureView& v) { return cap(*fig, fm, v); };
}};

} // namespace
} // namespace pf::drawing
