#pragma once
// The head gore figures: one gore from the pole to the base with the inner-circle cut line marked, the
// cutting page that is actually cut (inner circle removed, base extension, rivet holes), and in 3D all
// gores (at most 120 drawn) closing into the head. Gores are long and narrow, so the flat figures stretch
// the width and say so.
#include "catalog/head_figure.hpp"
#include "drawing/drawing_frame.hpp"
#include "drawing/figures/sector_draw.hpp"

namespace pf::drawing {

// The width stretch of a gore of length L and largest half width W0: 1 to 10.
int goreWidthScale(double L, double W0);

Drawing gore(const GoreFigure& fig, const NumText& f, const FigureView& v);
Drawing goreCut(const GoreCutFigure& fig, const NumText& f, const FigureView& v);
// The head formed from its gores; `cutPage` starts them at the apex cut and adds the base extension.
Drawing goreSolid(const HeadModel& g, const HeadCut& hc, bool cutPage, const FigureView& v);

} // namespace pf::drawing
