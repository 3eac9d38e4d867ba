#pragma once
// Figure hooks: a result's figures are C++ callables of the roll parameter (0 = flat pattern, 1 = formed),
// attached by the drawing layer. The catalog only declares them and never calls them.
#include "base/json.hpp"
#include "kernel/draw_prim.hpp"

#include <functional>
#include <string>
#include <vector>

namespace pf {

struct FigureRequest {
  double tau = 0;     // roll parameter in [0, 1]
  double yaw = -0.62; // 3D view, radians
  double el = 0.30;
  bool forExport = false;
};

struct FigureDrawing {
  std::string svg;
  Json hot;                    // tap targets of the figure
  std::vector<DrawPrim> prims; // captured primitives, by layer
};

using FigureHook = std::function<FigureDrawing(const FigureRequest&)>;

} // namespace pf
