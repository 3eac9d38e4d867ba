#pragma once
// What the elbow families hand to their figures, carried in Result::figData: one page rolled into a round
// pipe segment ("elbow"), a centre gore rolled into a racetrack tube ("stadium"), or the whole gore set on
// one strip bent into the segmented elbow ("elbowSet").
#include "kernel/draw_prim.hpp"
#include "kernel/elbow_profile.hpp"
#include "kernel/elbow_set.hpp"

#include <string_view>
#include <vector>

namespace pf {

struct ElbowFigure {
  static constexpr std::string_view KIND = "elbow";
  double r = 0; // jacket radius
  double C = 0; // circumference
  double seam = 0;
  ProfileRecord prof; // its endLap is the seam
};

struct StadiumFigure {
  static constexpr std::string_view KIND = "stadium";
  double Cb = 0;  // circumference of the round part
  double ext = 0; // length of each straight part
  double seam = 0;
  ProfileRecord prof;
};

struct ElbowSetFigure {
  static constexpr std::string_view KIND = "elbowSet";
  ElbowSet set;
  int n = 12;
  double R = 0, rho = 0, th = 0; // bend radius, jacket radius, half-gore angle (radians)
  double edge = 0, seam = 0;
  std::vector<DrawPrim> outlines;
};

} // namespace pf
