#pragma once
// What a drawing is drawn into: its id, whether the background grid shows, and the exact cut outline laid
// over it, and the view of a figure. The caller chooses; nothing about a drawing comes from process or thread
// state.
#include "drawing/mesh.hpp"

#include <string>
#include <vector>

namespace pf::drawing {

// The exact cut outline of the component shown over an on-screen render: the SVG path data of each CUT
// entity in millimetres (y up), their joint box and the display-unit scale to millimetres.
struct CutOverlay {
  std::vector<std::string> paths;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  double scale = 1;
};

struct DrawingFrame {
  std::string id = "g1"; // `data-hid` of the SVG root and the prefix of its pattern ids
  bool grid = true;
  const CutOverlay* overlay = nullptr; // drawn over the figure (screen only); must outlive the drawing
};

// One view of a figure: the roll parameter (0 flat, 1 formed), the 3D view angles and the frame.
struct FigureView {
  double tau = 0;
  double yaw = YAW_DEFAULT;
  double el = EL_DEFAULT;
  DrawingFrame frame{};
};

} // namespace pf::drawing
