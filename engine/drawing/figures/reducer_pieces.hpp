#pragma once
// The reducer figures: the universal reducer's developed sector with its element lines, split lines and
// numbered dimensions (rolled into its cone in 3D), and the triangulated eccentric reducer with its
// true-length lines and diagonals (folded into the reducer in 3D).
#include "catalog/reducer_figure.hpp"
#include "drawing/drawing_frame.hpp"
#include "drawing/figures/sector_draw.hpp"

namespace pf::drawing {

Drawing reducer(const ReducerFigure& fig, const NumText& f, const FigureView& v);
Drawing tri(const TriFigure& fig, const NumText& f, const FigureView& v);

} // namespace pf::drawing
