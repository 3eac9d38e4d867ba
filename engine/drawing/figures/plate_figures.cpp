// The flat family's figures: the square bucket sheet ("box"), the stepped plate ("variablePlate") and the
// solved triangle ("arbTriangle").
#include "base/number_format.hpp"
#include "catalog/plate_figure.hpp"
#include "drawing/figure_registry.hpp"
#include "drawing/figures/bucket_piece.hpp"
#include "drawing/figures/flat_plate_pieces.hpp"

#include <memory>

namespace pf::drawing {
namespace {

// Captures the unit by value, since the formatter is called after this function has returned.
NumText lengths(int unit) {
  return [unit](double x) { return fmtLen(x, unit); };
}

// Copies the figure to shared const storage because the returned function runs later, for each
// view, and must not depend on the reference f. Copies of the function share that record.
const FigureRenderer<BoxFigure> BOX{[](const BoxFigure& f, int unit) -> FigureFn {
  auto fig = std::make_shared<const BoxFigure>(f);
  return [fig, fm = lengths(unit)](const FigureView& v) { return box(*fig, fm, v); };
}};

// Keeps its record and formatter like BOX, so a changed view redraws without the figure being
// passed again.
const FigureRenderer<VariablePlateFigure> VARIABLE_PLATE{
    [](const VariablePlateFigure& f, int unit) -> FigureFn {
      auto fig = std::make_shared<const VariablePlateFigure>(f);
      return [fig, fm = lengths(unit)](const FigureView& v) { return variablePlateFigure(*fig, fm, v); };
    }};

const FigureRenderer<TriangleFigure> TRIANGLE{[](const TriangleFigure& f, int unit) -> FigureFn {
  auto fig = std::make_shared<const TriangleFigure>(f);
  return [fig, fm = lengths(unit)](const FigureView& v) { return arbTriangle(*fig, fm, v); };
}};

} // namespace
} // namespace pf::drawing
