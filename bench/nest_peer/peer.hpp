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

PeerResult peerNest(const std::vector<PeerPart>& parts, long long width, long long height, long long spacing,
                    const std::vector<double>& rotationsDeg);

} // namespace pf::bench
