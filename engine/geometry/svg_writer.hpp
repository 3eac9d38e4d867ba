#pragma once
// A self-contained SVG drawing of a sheet in millimetres at 1:1: one group per layer (data-layer), bend and
// reference layers dashed, texts with a white halo. The geometry keeps its Y-up numbers; one group transform
// shows it upright inside the same numeric box.
#include "geometry/sheet_geometry.hpp"

#include <string>

namespace pf::geo {

struct SvgOptions {
  double strokeWidth = 0.2; // mm
};

// `profile` "manual": every layer and the texts; "auto": CUT and BEND only, no texts.
// Throws pf::UserError: "Drawing line width must be a positive number", "Invalid drawing text coordinates or
// font size", "Unknown manufacturing export mode", and the geometry errors of the entities.
std::string sheetSvg(const SheetGeometry& sheet, const std::string& profile = "manual",
                     const SvgOptions& options = {});

} // namespace pf::geo
