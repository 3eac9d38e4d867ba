#pragma once
// The shop work order: US Letter portrait pages laid out at 200 dpi with the scaled flat pattern, its
// callouts, the key dimensions, the cut list, the inputs and a sign-off block, continued on further pages
// when the tables run long.
#include "documents/cairo_handles.hpp"
#include "documents/page_canvas.hpp"
#include "documents/work_order_input.hpp"

#include <string>
#include <vector>

namespace pf::documents {

namespace wo {
inline constexpr double PAGE_W = 215.9, PAGE_H = 279.4, MARGIN = 12;
inline constexpr double PX_PER_MM = 200 / 25.4;
inline constexpr double PAGE_W_PT = PAGE_W * 72 / 25.4, PAGE_H_PT = PAGE_H * 72 / 25.4;
inline constexpr double ROW_H = 4.9, BAR_H = 5.6, BOTTOM_RESERVE = 16;
inline constexpr double CONTENT_END = PAGE_H - MARGIN - BOTTOM_RESERVE; // 251.4
inline constexpr double CONTENT_TOP = 32.4;
inline constexpr double RIGHT = PAGE_W - MARGIN;         // 203.9
inline constexpr double CONTENT_W = PAGE_W - 2 * MARGIN; // 191.9
inline constexpr double DRAWING_MAX_W = PAGE_W - 24 - 6;
inline constexpr double DRAWING_PX_PER_MM = 6, DRAWING_MAX_PX = 2600, LINE_MM = 0.22;
} // namespace wo

// Printed size (mm) of the flat pattern for a drawing of aspect ratio ar (width / height) when the drawing
// may be at most maxHeight tall.
struct PrintSize {
  double w, h;
};
PrintSize flatPatternSize(double ar, double maxHeight);
// The largest flat pattern height when the box starts at y and the tables below need tableHeight.
double maxDrawingHeight(double y, double tableHeight);
// Raster size (px) of a drawing printed w x h mm: 6 px per mm, at most 2600 px on the longer side.
struct PixelSize {
  int w, h;
};
PixelSize drawingPixels(double wMm, double hMm);

// The pages as canvases (RGB images of 1700 x 2200 px). Fails with "Invalid flat pattern geometry for work
// order" without a flat pattern and with "Failed to rasterize drawing" when a drawing cannot be rendered.
// When texts is given it receives, per page, every text as placed.
std::vector<SurfacePtr> renderWorkOrder(const WorkOrderInput& input,
                                        std::vector<std::vector<PlacedText>>* texts = nullptr);

// The PDF of rendered pages: each page becomes a grey deflated image (JPEG when deflating fails) on a
// 612 x 792 pt page, and its canvas is released as soon as its image exists.
std::string workOrderPdf(std::vector<SurfacePtr>&& pages, const std::string& title,
                         const WorkOrderDate& date);

// "name cut work order no", the document title.
std::string workOrderTitle(const std::string& name, const std::string& no);

} // namespace pf::documents
