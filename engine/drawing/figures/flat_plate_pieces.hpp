#pragma once
// The plain flat blanks without a formed view: the full circle (a true circle with its centre lines), the
// stepped plate (one merged outline) and the solved triangle at actual size with its angle arcs.
#include "catalog/head_figure.hpp"
#include "catalog/plate_figure.hpp"
#include "drawing/drawing_frame.hpp"
#include "drawing/figures/sector_draw.hpp"

namespace pf::drawing {

Drawing positiveCircle(const CircleFigure& fig, const NumText& f, const FigureView& v);
Drawing variablePlateFigure(const VariablePlateFigure& fig, const NumText& f, const FigureView& v);
Drawing arbTriangle(const TriangleFigure& fig, const NumText& f, const FigureView& v);

} // namespace pf::drawing
