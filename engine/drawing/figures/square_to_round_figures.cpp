// The square-to-round family's figures: the laid-out pieces ("sqPieces") and the top view ("sq2r").
#include "base/number_format.hpp"
#include "catalog/square_to_round_figure.hpp"
#include "drawing/figure_registry.hpp"
#include "drawing/figures/square_to_round_pieces.hpp"

#include <memory>

namespace pf::drawing {
namespace {

// The figure is copied into a shared record because the returned function runs later, when `f` may
// be gone; copies of that function share the one record.
const FigureRenderer<SqPiecesFigure> SQ_PIECES{[](const SqPiecesFigure& f, int unit) -> FigureFn {
  auto rec = std::make_shared<const SqPiecesFigure>(f);
  return [rec, unit](const FigureView& v) {
    return sqPiecesDrawing(
        *rec, [unit](double x) { return fmtLen(x, unit); }, v);
  };
}};

// Only the view's frame is handed on, so tau, yaw and el do not change the top view.
const FigureRenderer<Sq2rFigure> SQ_TOP_VIEW{[](const Sq2rFigure& f, int unit) -> FigureFn {
  auto rec = std::make_shared<const Sq2rFigure>(f);
  return [rec, unit](const FigureView& v) {
    return sq2rDrawing(
        *rec, [unit](double x) { return fmtLen(x, unit); }, v.frame);
  };
}};

} // namespace
} // namespace pf::drawing
