#pragma once
// What the lifting-lug box family hands to its figures (kinds "earBelt", "earSock" and "earCap"), carried
// in Result::figData: the box model and, for the sock, its band plate and notch settings.
#include "kernel/lug_boxes.hpp"
#include "kernel/valve_boxes.hpp"

#include <string_view>

namespace pf {

struct EarBeltFigure {
  static constexpr std::string_view KIND = "earBelt";
  EarBox model;
};

struct EarSockFigure {
  static constexpr std::string_view KIND = "earSock";
  EarBox model;
  BandPlate plate;
  double B = 0;
  double md = 0, ma = 0; // the V marks as cut (depth 0 by hand)
};

struct EarCapFigure {
  static constexpr std::string_view KIND = "earCap";
  EarBox model;
};

} // namespace pf
