#pragma once
// Shared mesh builders of the rolled 3D previews: the flat piece and its formed shape as grids of the
// same shape, morphed by tau (0 = flat, 1 = formed), and the view's elevation limits.
#include "kernel/p2.hpp"

#include <string_view>
#include <utility>
#include <vector>

namespace pf::drawing {

using pf::P3;
using Grid = std::vector<std::vector<P3>>;

// Points (ρ, φ) of a flat sector: ρ from the apex, φ the angle in the sector.
struct Polar {
  double rho = 0, phi = 0;
};

inline constexpr double YAW_DEFAULT = -0.62;
inline constexpr double EL_DEFAULT = 0.30;
inline constexpr double EL_MIN = 0.10;
inline constexpr double EL_MAX = 0.52;
inline constexpr double EL_TALL = 0.28;
inline constexpr double EL_FLAT = 0.40;

// Elevation kept within [EL_MIN, EL_MAX]; a non-finite value becomes the default 0.30.
double clampEl(double el);
// The view after a drag of (dx, dy) screen pixels.
std::pair<double, double> dragView(double yaw, double el, double dx, double dy);
// Default elevation of a component category: the flat-ish boxes, square-to-rounds and heads are seen
// a little from above, everything else nearly side-on.
double defaultEl(std::string_view category);

P3 lerp3(const P3& f, const P3& p, double t);
// flat + (solid − flat) × tau, point by point; both grids have the same shape.
Grid morphRows(const Grid& flat, const Grid& solid, double tau);
// [flat, rolled] rows of a cylinder strip of radius r and circumference C: bottom and top per position,
// rolled so that the strip's middle lies opposite the seam.
std::pair<Grid, Grid> tubeRows(double r, double C, const std::vector<double>& pos,
                               const std::vector<double>& hi);
// The rings of a flat sector rolled by tau into its cone, keeping element lengths. phiFull is the angle
// of the whole development; phiSpan (≤ 0: phiFull) that of the piece shown.
Grid coneMesh(const std::vector<std::vector<Polar>>& rings, double phiFull, double tau, double phiSpan = 0);

} // namespace pf::drawing
