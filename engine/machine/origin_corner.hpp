#pragma once
// Where machine 0,0 lies: a corner of the part group's bounding box (the reference box), not of the sheet.
// Right corners make x grow to the left, top corners make y grow downward.
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "geometry/types.hpp"

namespace pf {

// The frame a program's origin is taken from. Missing limits are NaN: a box given only by width and
// height has its minimum at 0 (or where minX/minY say).
struct ReferenceBox {
  double minX = 0;
  double minY = 0;
  double maxX = std::numeric_limits<double>::quiet_NaN();
  double maxY = std::numeric_limits<double>::quiet_NaN();

  static ReferenceBox of(const geo::Bounds& b) { return {b.minX, b.minY, b.maxX, b.maxY}; }
  static ReferenceBox sized(double width, double height, double minX = 0, double minY = 0) {
    return {minX, minY, minX + width, minY + height};
  }
};

struct CornerInfo {
  std::string_view key;
  std::string_view programLabel; // as the relative dialect names its origin
  std::string_view label;        // as the trial run's report names it
  bool right = false;
  bool top = false;
};

inline constexpr CornerInfo CORNERS[] = {
    {"bottom-left", "BOTTOM LEFT", "Bottom left", false, false},
    {"bottom-right", "BOTTOM RIGHT", "Bottom right", true, false},
    {"top-left", "TOP LEFT", "Top left", false, true},
    {"top-right", "TOP RIGHT", "Top right", true, true},
};

// The corner of that name; "Invalid cut start point" for any other.
const CornerInfo& cornerInfo(std::string_view key);

// Maps sheet points to machine points for one corner of a box, validating the box for that corner.
class CornerMap {
public:
  CornerMap(std::string_view corner, const ReferenceBox& box);
  geo::Point operator()(geo::Point p) const {
    return {info_->right ? box_.maxX - p.x : p.x - box_.minX, info_->top ? box_.maxY - p.y : p.y - box_.minY};
  }
  // Mirroring exactly one axis turns counterclockwise arcs into clockwise ones.
  bool reversesArcs() const { return info_->right != info_->top; }
  const CornerInfo& info() const { return *info_; }

private:
  const CornerInfo* info_;
  ReferenceBox box_;
};

} // namespace pf
