#pragma once
// The JSON form of a drawing's hot spots (`HotSpot`, in catalog/figure_hook.hpp), as the page reads it.
#include "base/json.hpp"
#include "catalog/figure_hook.hpp"

#include <vector>

namespace pf::drawing {

// {"segs": [[x1, y1, x2, y2]…], "pts": [[x, y]…], "t": title, "rows": [[name, value]…]} per spot.
Json hotJson(const std::vector<HotSpot>& spots);

} // namespace pf::drawing
