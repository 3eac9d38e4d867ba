/*
 * Gathers a sheet's cut-layer entities and packs their SVG paths, joint bounds and scale into one
 * overlay, leaving the coordinates in sheet units.
 */
#include "drawing/cut_overlay.hpp"

#include "drawing/sheet_drawing_adapter.hpp"
#include "geometry/primitives.hpp"

#include <cmath>

namespace pf::drawing {

std::optional<CutOverlay> cutOverlayOf(const geo::SheetGeometry& g, double scale) {
  // The first test refuses zero, negatives and NaN, the second infinity.
  if (!(scale > 0) || !std::isfinite(scale)) return std::nullopt;
  std::vector<geo::Entity> cut;
  for (const auto& e : g.entities())
    if (e.layer == adapter::layerOf(LayerKey::Cut).dxf) cut.push_back(e);
  if (cut.empty()) return std::nullopt;
  CutOverlay ov;
  ov.scale = scale;
  for (const auto& e : cut)
    ov.paths.push_back(geo::svgPathData(e));
  geo::Bounds b = geo::bounds(cut);
  ov.x0 = b.minX, ov.y0 = b.minY, ov.x1 = b.maxX, ov.y1 = b.maxY;
  return ov;
}

} // namespace pf::drawing
