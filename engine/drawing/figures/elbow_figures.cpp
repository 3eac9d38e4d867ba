// The elbow families' figures: one page as a strip rolled into a pipe segment ("elbow") or a racetrack
// tube ("stadium"), and the whole gore set on one strip ("elbowSet").
#include "base/number_format.hpp"
#include "catalog/elbow_figure.hpp"
#include "drawing/figure_registry.hpp"
#include "drawing/figures/elbow_set_strip.hpp"
#include "drawing/figures/elbow_strip.hpp"

#include <memory>

namespace pf::drawing {
namespace {

LenText lengths(int unit) {
  return [unit](double v) { return fmtLen(v, unit); };
}

const FigureRenderer<ElbowFigure> ELBOW_PAGE{[](const ElbowFigure& f, int unit) -> FigureFn {
  auto in = std::make_shared<const ElbowPageInput>(ElbowPageInput{f.prof, f.r, f.C, lengths(unit)});
  return [in](const FigureView& v) { return elbowPage(*in, v); };
}};

const FigureRenderer<StadiumFigure> STADIUM_PAGE{[](const StadiumFigure& f, int unit) -> FigureFn {
  auto in = std::make_shared<const StadiumPageInput>(StadiumPageInput{f.prof, f.Cb, f.ext, lengths(unit)});
  return [in](const FigureView& v) { return stadiumPage(*in, v); };
}};

const FigureRenderer<ElbowSetFigure> ELBOW_SET{[](const ElbowSetFigure& f, int unit) -> FigureFn {
  auto in = std::make_shared<const ElbowSetStripInput>(ElbowSetStripInput{f, lengths(unit)});
  return [in](const FigureView& v) { return elbowSetStrip(*in, v); };
}};

} // namespace
} // namespace pf::drawing
