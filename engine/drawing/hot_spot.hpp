#pragma once
// A tappable spot of a drawing: the segments and points that catch a tap, a title and value rows.
#include "base/json.hpp"
#include "kernel/draw_prim.hpp"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace pf::drawing {

struct HotSpot {
  std::vector<std::array<double, 4>> segs; // [x1, y1, x2, y2] in display coordinates
  std::vector<P2> pts;
  std::string t;
  std::vector<std::pair<std::string, std::string>> rows; // [name, formatted value]
};

// {"segs": [[x1, y1, x2, y2]…], "pts": [[x, y]…], "t": title, "rows": [[name, value]…]} per spot.
Json hotJson(const std::vector<HotSpot>& spots);

} // namespace pf::drawing
