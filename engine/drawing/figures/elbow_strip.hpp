#pragma once
// The elbow page figures: one page drawn as a strip of station heights above (and for centre gores below)
// a centre line, rolled in 3D into a round pipe segment or into a racetrack-section tube.
#include "catalog/figure_hook.hpp"
#include "drawing/drawing_frame.hpp"
#include "drawing/mesh.hpp"
#include "kernel/elbow_profile.hpp"

#include <functional>
#include <string>

namespace pf::drawing {

using LenText = std::function<std::string(double)>;

// Vertical stretch of a strip L long whose largest height is mh (1 = none).
int stripStretch(double L, double mh);

// The flat strip of a profile, its outline from the kernel.
Drawing profileStrip(const ProfileRecord& prof, const LenText& f, const DrawingFrame& frame);

struct ElbowPageInput {
  ProfileRecord prof; // its endLap is the seam
  double r = 0, C = 0;
  LenText fmt;
};
// Flat strip for tau <= 0.001, else rolled into a pipe segment of radius r.
Drawing elbowPage(const ElbowPageInput& o, const FigureView& view);

// A point of the racetrack section at arc length s, from the middle of the upper straight towards -x.
P2 stadiumPt(double r, double ext, double s);

struct StadiumPageInput {
  ProfileRecord prof;
  double Cb = 0, ext = 0;
  LenText fmt;
};
Drawing stadiumPage(const StadiumPageInput& o, const FigureView& view);

} // namespace pf::drawing
