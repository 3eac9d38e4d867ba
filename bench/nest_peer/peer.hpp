#pragma once
// libnest2d behind a plain interface: its headers need C++17 (under C++20 their comparisons are
// ambiguous), so they stay in peer.cpp alone.
#include <clipper.hpp>
#include <vector>

namespace pf::bench {

struct PeerPart {
  ClipperLib::Path contour; // counterclockwise, grid units, not closed
  ClipperLib::Paths holes;  // clockwise
};

struct PeerResult {
  std::vector<ClipperLib::Paths> placed; // outlines of the parts on the first sheet
  double top = 0;                        // height of the pile of placed parts, grid units
  double ms = 0;
};

// With `convexHulls` the peer nests each part's convex hull and the part takes the hull's place, as its
// slicer feeds it: its no-fit polygons are exact for convex shapes only, so concave parts given as they are
// may end up overlapping.
PeerResult peerNest(const std::vector<PeerPart>& parts, long long width, long long height, long long spacing,
                    const std::vector<double>& rotationsDeg, bool convexHulls);

// Whether the outer contour is convex by the peer's own test.
bool peerConvex(const PeerPart& part);

} // namespace pf::bench
