#pragma once
// The shaded orthographic 3D view of a formed part: framing, two-light shading, painter's sort and line
// overlays. Its SVG is for the screen only and is never captured for export.
#include "catalog/figure_hook.hpp"
#include "drawing/drawing_frame.hpp"
#include "drawing/mesh.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pf::drawing {

struct SolidPoly {
  std::vector<P3> p;
  double k = 1; // shade factor
};
struct SolidEdge {
  std::vector<P3> p;
  bool closed = false;
};

struct SolidOpt {
  std::vector<SolidPoly> polys;
  std::vector<std::vector<P3>> faces;          // solid end faces
  std::function<bool(int, int)> skip;          // grid facets left out
  std::optional<std::vector<int>> outlineRows; // default: first and last row
  bool seg = false;
  bool rows = false;
  bool noBoundary = false;
  std::vector<std::vector<P3>> thin;
  std::vector<SolidEdge> edges;
  std::vector<std::vector<P3>> lines;
  double yaw = YAW_DEFAULT;
  double el = EL_DEFAULT; // clamped
};

// The view drawn into `frame` (its id; a 3D view has neither grid nor overlay).
Drawing solid(const Grid& gridRows, const SolidOpt& o = {}, const DrawingFrame& frame = {});

} // namespace pf::drawing
