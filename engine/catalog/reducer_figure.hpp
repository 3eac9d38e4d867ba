#pragma once
// What the reducer family hands to its figures (kinds "reducer" and "tri"), carried in Result::figData;
// the drawing layer turns it into the figure hooks.
#include "kernel/reducers.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pf {

using HotRows = std::vector<std::pair<std::string, std::string>>;

struct ReducerFigure {
  static constexpr std::string_view KIND = "reducer";
  ReducerModel m;
  // The net shape is the figure's alone: the catalog leaves it empty and the figure works it out from the
  // model and the piece when it is attached, so a result that is never drawn does not pay for it.
  ReducerShape sh;
  SectorPiece spc; // the whole piece with its allowances (the cut line)
  int parts = 1;   // circumferential pieces: the split lines drawn for people
  HotRows rows;    // rows of the cut outline's hot spot
};

struct TriFigure {
  static constexpr std::string_view KIND = "tri";
  TriModel m;
  TriLayout flat;
  int parts = 1;
};

} // namespace pf
