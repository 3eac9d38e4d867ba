/*
 * Finds a corner by its key and checks that a reference box has the limits this corner needs.
 */
#include "machine/origin_corner.hpp"

#include <cmath>

#include "base/error.hpp"

namespace pf {

const CornerInfo& cornerInfo(std::string_view key) {
  for (const auto& c : CORNERS)
    if (c.key == key) return c;
  throw UserError("Invalid cut start point");
}

// Only the sides the corner uses are required. With bottom-right and a box from x 10 to 110, a
// point at x 30 maps to 80.
CornerMap::CornerMap(std::string_view corner, const ReferenceBox& box)
    : info_(&cornerInfo(corner)), box_(box) {
  if (!std::isfinite(box.minX) || !std::isfinite(box.minY))
    throw UserError("Cut start point requires a valid part group bounding box");
  // Written with negations so that a missing (NaN) maximum fails too.
  if ((info_->right && !(box.maxX > box.minX)) || (info_->top && !(box.maxY > box.minY)))
    throw UserError("When the cut start point is not lower-left, a valid part group bounding box is required "
                    "(machine coordinates are converted by corner)");
}

} // namespace pf
