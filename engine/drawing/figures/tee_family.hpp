#pragma once
// The tee family's figure records (from the catalog) turned into the inputs of the tee figures.
#include "catalog/tee_figure.hpp"
#include "drawing/figures/tee_piece.hpp"

namespace pf::drawing {

// Lengths are written in the display unit `unit`.
TeePieceInput teeFigureInput(const TeeFigure& f, int unit);
MiterPlaneInput miterPlaneInput(const MiterPlaneFigure& f, int unit);

} // namespace pf::drawing
