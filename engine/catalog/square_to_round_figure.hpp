#pragma once
// What the square-to-round family hands to its figures (kinds "sqPieces" and "sq2r"), carried in
// Result::figData and Result::fig2Data; the drawing layer turns them into the figure hooks.
#include "kernel/square_to_round.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace pf {

// The hand-layout model the top view numbers and the piece figure names its division lines by.
struct SqPlan {
  bool eccentric = false;
  Sq2rModel con;    // concentric
  Sq2rOffModel off; // eccentric
  double L = 0, W = 0;
  int n = 20;
  std::vector<std::string> longNames, wideNames; // concentric: the names of the long and wide lines
};

struct SqPiecesFigure {
  static constexpr std::string_view KIND = "sqPieces";
  SqPieceSet set;
  SqFlatLayout flat;
  bool notch = false; // CNC: notch layout; manual: line layout
  SqPlan plan;
  double aSq = 0, aRd = 0, lap = 0, md = 0, ma = 0;
};

struct Sq2rFigure {
  static constexpr std::string_view KIND = "sq2r";
  double x0 = 0, x1 = 0, W = 0, r = 0, cx = 0;
  SqPlan plan;
};

} // namespace pf
