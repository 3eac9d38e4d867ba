#pragma once
// The order in which a layout's paths are cut and where each starts: one component set after another,
// inner cuts of a set before its outer edges, away from the machine's start corner, each cut starting near
// where the previous one ended.
#include "geometry/layout.hpp"
#include "geometry/types.hpp"

#include <optional>
#include <string>
#include <vector>

namespace pf::geo {

struct CornerDirection {
  double x = 1; // -1 for the right corners, +1 for the left ones
  double y = 1; // -1 for the top corners, +1 for the bottom ones
};

// "bottom-left" (the default), "bottom-right", "top-left" or "top-right"; else "Invalid cut start point".
CornerDirection cornerDirection(const std::optional<std::string>& startCorner);

// Union of the boxes of the path's segments.
Bounds pathBox(const Path& path);

// Part ids ranked by component set, then by position from the start corner.
std::vector<std::string> spatialPartOrder(const Layout& layout,
                                          const std::optional<std::string>& startCorner);

// The same paths in the same order, each closed one rotated to start nearest the current position and each
// open one reversed when its far end is nearer. Without a start corner nothing changes.
std::vector<Path> orientPaths(std::vector<Path> paths, const std::optional<std::string>& startCorner);

// How the parts are ranked: by sets and position (default), in the layout's own order, or by hand.
struct CutOrder {
  bool source = false;             // keep the layout's order of parts and entities
  std::vector<std::string> manual; // part ids moved by the user; parts not listed follow in spatial order
};

// The part order handed to path assembly (empty for the layout's own order). Validates the start corner.
std::vector<std::string> cutPartOrder(const Layout& layout, const CutOrder& order,
                                      const std::optional<std::string>& startCorner);

// Sorts joined paths (with `closed` and `area`) into cutting order and orients them.
std::vector<Path> orderJoinedPaths(std::vector<Path> paths, const Layout& layout, const CutOrder& order,
                                   const std::vector<std::string>& partOrder,
                                   const std::optional<std::string>& startCorner);

} // namespace pf::geo
