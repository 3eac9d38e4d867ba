#pragma once
// What the cone family hands to its figures (kinds "cone", "bands" and "cap"), carried in Result::figData;
// the drawing layer turns it into the figure hooks.
#include "kernel/cones.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pf {

using HotRows = std::vector<std::pair<std::string, std::string>>;

struct ConeFigure {
  static constexpr std::string_view KIND = "cone";
  ConeModel c;
  SectorPiece spc; // the whole fan with its allowances
  int parts = 1;   // equal sector pieces: the split lines drawn for people
  HotRows rows;
};

struct BandsFigure {
  static constexpr std::string_view KIND = "bands";
  CourseRow b; // the inspected course
  int nPc = 1; // panels per course
  SectorPiece spc;
  HotRows rows;
};

struct CapFigure {
  static constexpr std::string_view KIND = "cap";
  CapRing r;   // the inspected ring
  int nPc = 3; // gores per ring
  SectorPiece spc;
  HotRows rows;
};

} // namespace pf
