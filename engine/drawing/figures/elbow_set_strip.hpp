#pragma once
// The whole gore set nested on one strip from end gore to end gore, and bent in 3D into the segmented
// elbow it forms.
#include "catalog/elbow_figure.hpp"
#include "catalog/figure_hook.hpp"
#include "drawing/drawing_frame.hpp"
#include "drawing/mesh.hpp"

#include <functional>
#include <string>

namespace pf::drawing {

struct ElbowSetStripInput {
  ElbowSetFigure fig;
  std::function<std::string(double)> fmt;
};

// Where a point of gore i at fractional element k and strip height y lies on the formed elbow.
P3 elbowSetPoint(const ElbowSetFigure& f, size_t i, double k, double y);

Drawing elbowSetStrip(const ElbowSetStripInput& o, const FigureView& view);

} // namespace pf::drawing
