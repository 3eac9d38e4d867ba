// The head family's figures: the uncut gore ("gore"), the gore's cutting page ("goreCut") and the full
// circle blank ("positiveCircle").
#include "base/number_format.hpp"
#include "catalog/head_figure.hpp"
#include "drawing/figure_registry.hpp"
#include "drawing/figures/flat_plate_pieces.hpp"
#include "drawing/figures/head_gore_pieces.hpp"

#include <memory>

namespace pf::drawing {
namespace {

// The unit is captured by value, so the formatter stays usable after this call returns.
NumText lengths(int unit) {
  return [unit](double x) { return fmtLen(x, unit); };
}

// The figure is copied into shared const storage because the returned function runs later, when
// the reference f may be gone; copies of that function share the one record.
const FigureRenderer<GoreFigure> GORE{[](const GoreFigure& f, int unit) -> FigureFn {
  auto fig = std::make_shared<const GoreFigure>(f);
  return [fig, fm = lengths(unit)](const FigureView& v) { return gore(*fig, fm, v); };
}};

const FigureRenderer<GoreCutFigure> GORE_CUT{[](const GoreCutFigure& f, int unit) -> FigureFn {
  auto fig = std::make_shared<const GoreCutFigure>(f);
  return [fig, fm = lengths(unit)](const FigureView& v) { return goreCut(*fig, fm, v); };
}};

// Holds its own copy as GORE does; every view goes to positiveCircle, with no flat or 3D choice
// made here.
const FigureRenderer<CircleFigure> CIRCLE{[](const CircleFigure& f, int unit) -> FigureFn {
  auto fig = std::make_shared<const CircleFigure>(f);
  return [fig, fm = lengths(unit)](const FigureView& v) { return positiveCircle(*fig, fm, v); };
}};

} // namespace
} // namespace pf::drawing
