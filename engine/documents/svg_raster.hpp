#pragma once
// Drawings are rasterised outside the page's theme: their colour and font tokens get fixed print values.
#include "documents/cairo_handles.hpp"

#include <map>
#include <optional>
#include <string>

namespace pf::documents {

// The font stack of printed documents.
extern const char* const FONT_STACK;

// Token name (without the leading "--") -> fixed value used when a drawing is printed.
extern const std::map<std::string, std::string> SVGC;

// The drawing with every var(--token) that SVGC knows replaced by its value (unknown tokens stay as they
// are), and the root's width and height set to the given pixel size (rounded).
std::string svgExport(const std::string& svg, double pxW, double pxH);

// svgExport for a file that stands on its own: every token is resolved, including those SVGC leaves (the
// page's ink, then any token's own fallback, then currentColor), so no colour depends on a style sheet.
std::string svgForFile(const std::string& svg, double pxW, double pxH);

struct ViewBox {
  double x = 0, y = 0, w = 0, h = 0;
};
// The root's viewBox, when it has a valid one (positive width and height).
std::optional<ViewBox> svgViewBox(const std::string& svg);

// Renders svgExport(svg, pxW, pxH) into a transparent ARGB image of that size; a drawing the renderer
// cannot read fails with "Failed to rasterize drawing".
SurfacePtr rasterizeSvg(const std::string& svg, int pxW, int pxH);

} // namespace pf::documents
