#pragma once
// What the tee family hands to its figures (kinds "teePiece" and "miterPlane"), carried in
// Result::figData; the drawing layer turns it into the figure hooks.
#include "kernel/tees.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace pf {

struct TeeFigure {
  static constexpr std::string_view KIND = "teePiece";
  TeePiece piece;
  TeeSurf surf;
  std::vector<int> seq;
  double pitch = 0;
  std::vector<std::string> labels; // per station
  bool showCuts = true;            // the cutoffs are drawn (not for the pipe miter)
  double headerRadius = 0;         // 0 for the miter
  std::string pieceName;           // "Branch tee (cut piece)"
  std::string lowName;             // name of the lower value ("Pipe length" for the miter)
  std::string highName;            // name of the height value ("Slant length (incl. pipe length)")
};

struct MiterPlaneFigure {
  static constexpr std::string_view KIND = "miterPlane";
  MiterPlate plate;
};

} // namespace pf
