#pragma once
// What the head family hands to its figures (kinds "gore", "goreCut" and "positiveCircle"), carried in
// Result::figData; the drawing layer turns it into the figure hooks.
#include "kernel/heads.hpp"

#include <string_view>

namespace pf {

// The uncut gore, pole to base, with the inner-circle cut line.
struct GoreFigure {
  static constexpr std::string_view KIND = "gore";
  HeadModel g;
  HeadCut hc; // for the 3D view's stations
  int segs = 15;
};

// The cutting page: inner circle removed, base extension added, holes punched when `holes`.
struct GoreCutFigure {
  static constexpr std::string_view KIND = "goreCut";
  HeadModel g;
  HeadCut hc;
  int segs = 15;
  int gores = 3;
  bool holes = false;
  double hd = 0;
};

struct CircleFigure {
  static constexpr std::string_view KIND = "positiveCircle";
  double C = 0, D = 0, R = 0;
};

} // namespace pf
