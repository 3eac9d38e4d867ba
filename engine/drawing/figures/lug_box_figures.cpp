// The lifting-lug box figures: the belt ("earBelt", with the box on the pipe in 3D), the sock wrap plate
// ("earSock") and the end plate ("earCap"), flat only.
#include "base/number_format.hpp"
#include "catalog/lug_box_figure.hpp"
#include "drawing/figure_registry.hpp"
#include "drawing/figures/lug_box_pieces.hpp"

#include <memory>

namespace pf::drawing {
namespace {

LenText lengths(int unit) {
  return [unit](double x) { return fmtLen(x, unit); };
}

const FigureRenderer<EarBeltFigure> EAR_BELT{[](const EarBeltFigure& f, int unit) -> FigureFn {
  auto rec = std::make_shared<const EarBeltFigure>(f);
  return [rec, unit](const FigureView& v) {
    if (v.tau > 0.001) return earBeltSolid(rec->model, v);
    return earBelt(rec->model, lengths(unit), v.frame);
  };
}};

const FigureRenderer<EarSockFigure> EAR_SOCK{[](const EarSockFigure& f, int unit) -> FigureFn {
  auto rec = std::make_shared<const EarSockFigure>(f);
  return [rec, unit](const FigureView& v) { return earSock(*rec, lengths(unit), v.frame); };
}};

const FigureRenderer<EarCapFigure> EAR_CAP{[](const EarCapFigure& f, int unit) -> FigureFn {
  auto rec = std::make_shared<const EarCapFigure>(f);
  return [rec, unit](const FigureView& v) { return earCap(rec->model, lengths(unit), v.frame); };
}};

} // namespace
} // namespace pf::drawing
