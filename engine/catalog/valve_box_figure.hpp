#pragma once
// What the valve and flange box family hands to its figures (kinds "valve1" and "valve1Fl"), carried in
// Result::figData: the band and end plate sheet with the catalog's names, rows and counts, and the box
// model the 3D view folds the pieces into.
#include "kernel/valve_boxes.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pf {

using FigureRows = std::vector<std::pair<std::string, std::string>>;

// A line across the band, measured from the net band start.
struct BoxBend {
  double at = 0;
  std::string name;
  bool roll = false; // a rolling start, not a fold
};

// The ring segment's summary the sheet dimensions.
struct BoxSector {
  double chord = 0, radialW = 0;
};

struct BoxPlatesSheet {
  BandPlate band;
  PlateShape plate;
  double lap = 0, sk = 0, B = 0;
  std::vector<BoxBend> bends;
  std::vector<std::vector<P2>> plateNets; // net outlines as reference, in the plate's own frame (y up)
  std::string bandName;
  FigureRows bandRows;
  std::string plateName;
  FigureRows plateRows;
  std::string plateHName;
  std::optional<double> plateH;
  std::string plateWName = "End plate width";
  std::optional<double> plateW;
  std::optional<BoxSector> sector;
  std::string bandCount, plateCount;
};

// The box the pieces fold into: radius R, the square top's height (none for a round box), the circle
// centre height, the length along the pipe, the cap allowance, the ring's inner radius and, for a box split
// into equal parts, their count.
struct BoxModel {
  double R = 0;
  std::optional<double> top;
  double yc = 0, L = 0, a = 0, innerR = 0;
  double lap = 0, sk = 0;
  int parts = 0; // 0: two half rings
};

struct ValveBoxFigure {
  static constexpr std::string_view KIND = "valve1";
  BoxPlatesSheet sheet;
  BoxModel model;
};

struct FlangeBoxFigure {
  static constexpr std::string_view KIND = "valve1Fl";
  BoxPlatesSheet sheet;
  BoxModel model;
};

} // namespace pf
