#pragma once
// Assembling cutting paths into contours. CAD programs write outlines as loose, shuffled or reversed lines;
// these stages join what can be joined without doubt and leave everything else open for later checks.
#include "geometry/types.hpp"

#include <vector>

namespace pf::geo {

// Runs the four joining stages in order over a copy of `paths`: directed source runs, interleaved directed
// line contours, duplicated seams, unambiguous end points. Never fails; never bridges a gap.
std::vector<Path> joinPaths(std::vector<Path> paths);

// Whether the path's last segment ends within 1e-6 mm of the first one's start.
bool isClosedPath(const Path& p);
// Enclosed area (mm², absolute) of a closed path; 0 for an open one.
double pathArea(const Path& p);

} // namespace pf::geo
