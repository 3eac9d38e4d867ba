#pragma once
// The exact cut outline of a component as an on-screen overlay of its figure.
#include "drawing/drawing_frame.hpp"
#include "geometry/sheet_geometry.hpp"

#include <optional>

namespace pf::drawing {

// The CUT entities of `g` (millimetres, y up) as overlay paths; none when it has no CUT entity or the
// scale (millimetres per display unit) is not a positive number.
std::optional<CutOverlay> cutOverlayOf(const geo::SheetGeometry& g, double scale);

} // namespace pf::drawing
