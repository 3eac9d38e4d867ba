// The tee family's figures: the cut strip of each tee and mitre ("teePiece") and the mitre's plate
// ("miterPlane").
#include "catalog/tee_figure.hpp"
#include "drawing/figure_registry.hpp"
#include "drawing/figures/tee_family.hpp"
#include "drawing/figures/tee_piece.hpp"

#include <memory>

namespace pf::drawing {
namespace {

const FigureRenderer<TeeFigure> TEE_PIECE{[](const TeeFigure& f, int unit) -> FigureFn {
  auto in = std::make_shared<const TeePieceInput>(teeFigureInput(f, unit));
  return [in](const FigureView& v) { return teePiece(*in, v); };
}};

const FigureRenderer<MiterPlaneFigure> MITER_PLANE{[](const MiterPlaneFigure& f, int unit) -> FigureFn {
  auto in = std::make_shared<const MiterPlaneInput>(miterPlaneInput(f, unit));
  return [in](const FigureView& v) { return miterPlane(*in, v.frame); };
}};

} // namespace
} // namespace pf::drawing
