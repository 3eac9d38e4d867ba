#pragma once
// The square-to-round figures: every triangulated piece laid out with its cut outline, seams, net edge
// lengths and (by hand) division lines, or the pieces formed onto the transition in 3D; and the top view
// with the numbered true lines.
#include "catalog/figure_hook.hpp"
#include "catalog/square_to_round_figure.hpp"
#include "drawing/drawing_frame.hpp"

#include <functional>
#include <string>
#include <vector>

namespace pf::drawing {

using LenText = std::function<std::string(double)>;

// One true line of the top view, from its corner to its round point (plan coordinates, y up).
struct SqPlanLine {
  std::string name;
  double len = 0, phi = 0;
  P2 corner, round;
};

// The numbered lines of the top view: the concentric quarter (long lines, then wide lines) or the
// eccentric upper half (far end, then near end).
std::vector<SqPlanLine> squareRoundPlan(const SqPlan& plan);
// The name of a piece's division line from corner q at angle phi (degrees), as the list and the top view
// name it.
std::string sqLineName(const SqPlan& plan, int q, double phi);

// The flat layout for tau <= 0.001, else the pieces formed onto the transition.
Drawing sqPiecesDrawing(const SqPiecesFigure& f, const LenText& fmt, const FigureView& view);
// The top view (flat only).
Drawing sq2rDrawing(const Sq2rFigure& f, const LenText& fmt, const DrawingFrame& frame = {});

} // namespace pf::drawing
