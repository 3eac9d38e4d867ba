#pragma once
// The square bucket's one sheet at 1:1 (faces, bend lines, notches; with open ends only the side edges and
// the notches are cut) and, in 3D, the sheet folded along its bends into the bucket.
#include "catalog/plate_figure.hpp"
#include "drawing/drawing_frame.hpp"
#include "drawing/figures/sector_draw.hpp"

namespace pf::drawing {

Drawing box(const BoxFigure& fig, const NumText& f, const FigureView& v);

} // namespace pf::drawing
