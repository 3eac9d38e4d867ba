#pragma once
// The cone figures: the concentric cone's fan (apex, chords, fold-free split lines), one panel of a cone
// course in its stock rectangle, and one gore of a dome ring, each rolled into its cone in 3D.
#include "catalog/cone_figure.hpp"
#include "drawing/drawing_frame.hpp"
#include "drawing/figures/sector_draw.hpp"

namespace pf::drawing {

Drawing cone(const ConeFigure& fig, const NumText& f, const FigureView& v);
Drawing bands(const BandsFigure& fig, const NumText& f, const FigureView& v);
Drawing cap(const CapFigure& fig, const NumText& f, const FigureView& v);

} // namespace pf::drawing
