#pragma once
// Machine program text from machine paths (millimetres, sheet coordinates, already ordered, oriented and
// compensated). The program never exists in part: every check runs before the text is returned.
#include <optional>
#include <string>
#include <vector>

#include "base/json.hpp"
#include "geometry/types.hpp"
#include "machine/origin_corner.hpp"

namespace pf {

struct ProgramSettings {
  std::string postprocessor = "plasma-generic";
  std::optional<std::string> machineType; // checked against the profile when given
  double speed = 1200;                    // mm/min
  double kerf = 0;                        // compensation belongs to the path stage; must be 0 here
  std::optional<ReferenceBox> stock;
  std::optional<std::string> startCorner;
  std::optional<std::string> arcCenterMode; // "relative" (default) or "absolute"
  std::optional<std::string> programUnit;   // "mm" (default) or "in"
  std::optional<double> power, powerMaximum;
  std::optional<Json> customProfile;
  std::optional<std::vector<std::string>> cutLayers;
};

std::string program(const std::vector<geo::Path>& paths, const ProgramSettings& settings);

// The relative dialect of the common CAM standard (always metric, only G00 and G01 moves).
std::string camStdProgram(const std::vector<geo::Path>& paths, const ProgramSettings& settings);

// One rule, one sentence: the writer, the configuration and the trial run refuse a bad speed alike.
inline constexpr const char* CUTTING_SPEED_RULE = "Speed must be greater than zero";

} // namespace pf
