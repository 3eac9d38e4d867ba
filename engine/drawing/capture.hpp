#pragma once
// The capture: while a figure is drawn under `collectFig`, every recorder call also records the layered
// primitives, callouts and text annotations that exports and work orders are made from. The state is
// per thread and saved/restored around each capture, so a capture inside a capture leaves the outer intact.
#include "geometry/types.hpp"
#include "kernel/draw_prim.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pf::drawing {

struct Callout {
  int n = 0;
  std::string label;
};

// Texts are recorded as geometry annotations in true-size display units, y down (angles in that frame);
// the drawing adapter scales and flips them with the primitives.
using TextAnnotation = geo::Annotation;

struct CapturedFigure {
  std::string svg;
  std::vector<DrawPrim> geo;
  std::vector<Callout> dims;
  std::vector<TextAnnotation> annotations;
};

// The exact cut outline of the component shown over an on-screen render: the SVG path data of each CUT
// entity in millimetres (y up), their joint box and the display-unit scale to millimetres.
struct CutOverlay {
  std::vector<std::string> paths;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  double scale = 1;
};

struct CaptureState {
  std::vector<DrawPrim> geo;
  bool noGrid = false;
  std::vector<Callout> dims;
  std::vector<TextAnnotation> annotations;
};

// The running capture of this thread, or nullptr outside a capture.
CaptureState* currentCapture();

// Runs `fn` (which draws and returns its SVG) under a fresh capture. `grid` false suppresses the
// background grid. The previous capture is restored afterwards, also when `fn` throws (which propagates).
CapturedFigure collectFig(const std::function<std::string()>& fn, bool grid = true);

// The exact-cut overlay of this thread's current on-screen render, or nullptr.
const CutOverlay* currentOverlay();

// Sets the overlay for the lifetime of the guard and restores the previous one afterwards.
class ScopedOverlay {
public:
  explicit ScopedOverlay(std::optional<CutOverlay> overlay);
  ~ScopedOverlay();
  ScopedOverlay(const ScopedOverlay&) = delete;
  ScopedOverlay& operator=(const ScopedOverlay&) = delete;

private:
  std::optional<CutOverlay> saved_;
};

} // namespace pf::drawing
