/*
 * Measures how much of the sheet the parts cover by clipping each placed outline to the sheet
 * rectangle; without a sheet size, full areas are summed and the ratio is 0.
 */
#include "nesting/nesting_layout.hpp"

#include <cmath>

namespace pf::nest {

Utilization NestingLayout::utilization() const {
  Utilization u;
  const bool sheet = stock_.width > 0 && stock_.height > 0;
  u.sheet = sheet ? stock_.width * stock_.height : 0;
  u.parts = static_cast<int>(parts_.size());
  const Polygons sheetRect{boxPolygon(GridBox{0, 0, toGrid(stock_.width), toGrid(stock_.height), false})};
  for (const auto& item : packItems()) {
    const Polygons placed = transformPolys(item.outline->polys, item.part->transform);
    if (!sheet) {
      u.area += item.outline->area;
      u.onSheet += 1;
      continue;
    }
    const double inside = intersectionArea(placed, sheetRect);
    u.area += inside;
    // A part that only touches the sheet edge is not counted.
    if (inside > 1e-6) u.onSheet += 1;
  }
  u.ratio = u.sheet > 0 ? u.area / u.sheet : 0;
  return u;
}

} // namespace pf::nest
