#pragma once
// What the flat family hands to its figures (kinds "box", "variablePlate" and "arbTriangle"), carried in
// Result::figData; the drawing layer turns it into the figure hooks.
#include "kernel/plates.hpp"
#include "kernel/triangle.hpp"

#include <array>
#include <string_view>

namespace pf {

struct BoxFigure {
  static constexpr std::string_view KIND = "box";
  BoxSheet sheet;
  std::array<double, 4> sides{};
  double lapW = 0, lapL = 0;
  BoxNotch m1; // the mouth-end notch as entered (cut only in CNC mode)
  BoxNotch m2;
  std::vector<DrawPrim> geo; // the cut lines (y down)
};

struct VariablePlateFigure {
  static constexpr std::string_view KIND = "variablePlate";
  VariablePlate plate;
};

struct TriangleFigure {
  static constexpr std::string_view KIND = "arbTriangle";
  TriSolution tri;
};

} // namespace pf
