#pragma once
// Kerf compensation of ordered cutting paths: the torch runs half the kerf outside the material it keeps,
// so outer contours (and islands inside holes) grow and holes shrink. Full circles stay arcs; every other
// closed contour is offset as a polygon with round joins on the 0.0001 mm grid.
#include <vector>

#include "geometry/types.hpp"

namespace pf {

// kerf > 0 (validated by the caller). Open CUT paths are refused unless keepOpenCenterline.
std::vector<geo::Path> kerfOffsetPaths(const std::vector<geo::Path>& paths, double kerf,
                                       bool keepOpenCenterline);

} // namespace pf
