#pragma once
// Drawing primitives as millimetre entities: scaled, but still in the drawing's y-down frame (the adapter
// mirrors them afterwards). True arcs along a contour become polyline bulges, true circles CIRCLE entities.
#include "geometry/types.hpp"
#include "kernel/draw_prim.hpp"

#include <optional>
#include <string>
#include <vector>

namespace pf::drawing::adapter {

// The entity of one primitive on `layer`, or none for a degenerate primitive (too few points, zero radius,
// non-finite values). Points pass the geometry's coordinate check after scaling.
std::optional<geo::Entity> primEntity(const DrawPrim& g, const std::string& layer, double scale);

// The bulge of every vertex of the cleaned point list `kept` (kept[k] came from the primitive's point
// keptFrom[k]), for the edge leaving it; before a repeated closing point is dropped. An arc span's indices
// refer to the original points; it becomes bulges only when every vertex it maps onto lies on its circle and
// the edges' angles add up to its sweep. Otherwise those edges stay straight: a bulge on the wrong edge
// changes the cut.
std::vector<double> arcBulges(const DrawPrim& g, const std::vector<P2>& kept,
                              const std::vector<std::size_t>& keptFrom);

} // namespace pf::drawing::adapter
