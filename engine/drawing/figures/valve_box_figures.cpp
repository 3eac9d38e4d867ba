// The valve and flange box figures: the band and end plate sheet ("valve1", "valve1Fl") flat, and the
// pieces folded into the box for tau > 0.
#include "base/number_format.hpp"
#include "catalog/valve_box_figure.hpp"
#include "drawing/figure_registry.hpp"
#include "drawing/figures/box_plates.hpp"

#include <memory>

namespace pf::drawing {
namespace {

template <class Record> FigureFn boxFigure(const Record& f, int unit) {
  auto rec = std::make_shared<const Record>(f);
  return [rec, unit](const FigureView& v) {
    if (v.tau > 0.001) return boxSolid(rec->model, v);
    return boxPlates(
        rec->sheet, [unit](double x) { return fmtLen(x, unit); }, v.frame);
  };
}

const FigureRenderer<ValveBoxFigure> VALVE_BOX{boxFigure<ValveBoxFigure>};
const FigureRenderer<FlangeBoxFigure> FLANGE_BOX{boxFigure<FlangeBoxFigure>};

} // namespace
} // namespace pf::drawing
