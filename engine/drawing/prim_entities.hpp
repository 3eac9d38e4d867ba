#pragma once
// Drawing primitives as millimetre entities: scaled, but still in the drawing's y-down frame (the adapter
// mirrors them afterwards). True arcs along a contour become polyline bulges, true circles CIRCLE entities.
#include "geometry/cutting_paths.hpp"
#include "geometry/types.hpp"
#include "kernel/draw_prim.hpp"

#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace pf::drawing::adapter {

// The largest arc radius (mm) a file carries as an arc: its angles are written to 8 decimals of a degree, so
// beyond about 11.5 m an arc's ends stray from its neighbours' by more than the 1e-6 mm cutting paths join
// within. A larger arc stays the straight edges between its points.
inline constexpr double MAX_FILE_ARC_RADIUS_MM = geo::POINT_TOLERANCE / (0.5e-8 * std::numbers::pi / 180);

// Whether an arc span of a primitive drawn at `scale` (mm per display unit) is kept as an arc.
bool fileHoldsArc(const ArcSpan& arc, double scale);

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
