#pragma once
// The true arcs of a sector piece's cut outline: the runs of points on the circles about the apex that a
// piece of constant radii follows along its large and small end, and the box those arcs really reach.
#include "kernel/draw_prim.hpp"
#include "kernel/geometry_helpers.hpp"
#include "kernel/p2.hpp"

#include <vector>

namespace pf {

// The runs of the closed outline on the circles of radius hi and lo about the apex (the drawing's origin),
// as arc spans. A run that would wrap past the outline's last point has the outline turned to start where
// the large-end run starts, so every span is one run of indices.
std::vector<ArcSpan> constantRadiusArcs(std::vector<P2>& pts, double hi, double lo);

// The box of the outline with each arc span's true extent: where an arc passes a quarter direction between
// its points, the circle reaches beyond them.
BBox boxWithArcs(const std::vector<P2>& pts, const std::vector<ArcSpan>& arcs);

} // namespace pf
