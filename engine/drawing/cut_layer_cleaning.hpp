#pragma once
// Cleaning the cut layer of a drawing before export: a closed cut contour is the outline; an open line on
// the cut layer that only repeats that outline would be cut twice, and a construction line outside the piece
// would cut air. Both stay in the drawing and leave the cut layer's export only.
#include "kernel/draw_prim.hpp"

#include <vector>

namespace pf::drawing::adapter {

// The primitives without the open cut lines that must not be cut (display units, any y direction).
// Every other primitive is kept, in order.
std::vector<DrawPrim> clean(const std::vector<DrawPrim>& geo);

} // namespace pf::drawing::adapter
