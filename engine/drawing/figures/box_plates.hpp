#pragma once
// The valve and flange box figures: the band and its end plate laid out 1:1 on one sheet with their bend,
// roll and seam lines, dimensions and counts, and the pieces folded into the box in 3D.
#include "catalog/figure_hook.hpp"
#include "catalog/valve_box_figure.hpp"
#include "drawing/drawing_frame.hpp"

#include <functional>
#include <string>

namespace pf::drawing {

using LenText = std::function<std::string(double)>;

// The flat sheet (the drawing's cut outlines lie where the kernel's plates layout puts them).
Drawing boxPlates(const BoxPlatesSheet& s, const LenText& lt, const DrawingFrame& frame = {});

// The pieces moving from the flat sheet (tau 0) into the box (tau 1).
Drawing boxSolid(const BoxModel& m, const FigureView& view);

} // namespace pf::drawing
