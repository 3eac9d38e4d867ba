#pragma once
// The 3D preview's initial view, per category.
#include <algorithm>
#include <cmath>
#include <string_view>

namespace pf {

inline constexpr double VIEW_YAW = -0.62; // radians
inline constexpr double VIEW_EL = 0.30;
inline constexpr double VIEW_EL_MIN = 0.10;
inline constexpr double VIEW_EL_MAX = 0.52;

// The elevation set when a component of the category is opened: 0.40 for valve, sq and head, else 0.28.
inline double openElevation(std::string_view cat) {
  return (cat == "valve" || cat == "sq" || cat == "head") ? 0.40 : 0.28;
}
// A non-finite elevation (a damaged snapshot, a bad drag value) falls back to the initial view.
inline double clampElevation(double el) {
  if (!std::isfinite(el)) return VIEW_EL;
  return std::clamp(el, VIEW_EL_MIN, VIEW_EL_MAX);
}

} // namespace pf
