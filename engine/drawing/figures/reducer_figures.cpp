// The reducer family's figures: the developed universal reducer ("reducer") and the triangulated eccentric
// reducer ("tri").
#include "base/number_format.hpp"
#include "catalog/reducer_figure.hpp"
#include "drawing/figure_registry.hpp"
#include "drawing/figures/reducer_pieces.hpp"

#include <memory>

namespace pf::drawing {
namespace {

// A figure that arrives without its flat shape gets it computed here, once, rather than on each
// view. The copy is writable only until then and is afterwards held as const, so later calls share
// the same shape.
const FigureRenderer<ReducerFigure> REDUCER{[](const ReducerFigure& f, int unit) -> FigureFn {
  auto shaped = std::make_shared<ReducerFigure>(f);
  if (shaped->sh.out.empty()) shaped->sh = reducerShape(shaped->m, shaped->spc);
  std::shared_ptr<const ReducerFigure> fig = std::move(shaped);
  return [fig, fm = NumText([unit](double x) { return fmtLen(x, unit); })](const FigureView& v) {
    return reducer(*fig, fm, v);
  };
}};

// The layout is used as supplied; tri checks its sizes and returns an empty drawing when they do
// not fit.
const FigureRenderer<TriFigure> TRI{[](const TriFigure& f, int unit) -> FigureFn {
  auto fig = std::make_shared<const TriFigure>(f);
  return [fig, fm = NumText([unit](double x) { return fmtLen(x, unit); })](const FigureView& v) {
    return tri(*fig, fm, v);
  };
}};

} // namespace
} // namespace pf::drawing
