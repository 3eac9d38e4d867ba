#pragma once
// Figure hooks: a result's figures are C++ callables of the roll parameter (0 = flat pattern, 1 = formed),
// attached by the drawing layer. The catalog only declares them and never calls them. A hook returns the
// whole drawing as a value, so two figures can be drawn at once on two threads.
#include "kernel/draw_prim.hpp"

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pf {

struct FigureRequest {
  double tau = 0;     // roll parameter in [0, 1]
  double yaw = -0.62; // 3D view, radians
  double el = 0.30;
  bool forExport = false; // the flat figure alone: no grid, no exact-cut overlay
  // The drawing's id in its SVG (`data-hid`, the grid pattern's id). Whoever shows several drawings on one
  // page hands out distinct ones.
  std::string id = "g1";
};

// A tappable spot of a drawing: the segments and points that catch a tap, a title and value rows.
struct HotSpot {
  std::vector<std::array<double, 4>> segs; // [x1, y1, x2, y2] in display coordinates
  std::vector<P2> pts;
  std::string title;
  std::vector<std::pair<std::string, std::string>> rows; // [name, formatted value]
};

// A numbered dimension of a drawing, for the work order's callout table.
struct Callout {
  int number = 0;
  std::string label;
};

// A text of a drawing, in the drawing's frame (display units, y down, the angle in degrees in that frame);
// exports place it through the drawing adapter like the primitives. `anchor` "start", "middle" or "end".
struct FigureText {
  P2 at;
  double height = 0;
  std::string text;
  double angle = 0;
  std::string anchor = "start";
};

// Everything one drawing of a figure yields. Coordinates are display units, y down; the primitives and
// texts are true size (a stretched figure's screen scale is taken out).
struct Drawing {
  std::string id{};
  std::string svg{}; // empty when nothing was drawn
  std::vector<HotSpot> hots{};
  std::vector<DrawPrim> prims{}; // by layer; what exports are composed from
  std::vector<FigureText> annotations{};
  std::vector<Callout> callouts{};
  std::string scaledNote{}; // "Height scaled up 4x shown" when the figure is drawn stretched
};

using FigureHook = std::function<Drawing(const FigureRequest&)>;

} // namespace pf
