/*
 * Computes the point grids that bend a flat piece into its formed shape, and the angles it is
 * viewed from. tubeRows yields a flat and a rolled grid of matching shape, as morphRows needs,
 * while coneMesh applies tau itself.
 */
#include "drawing/mesh.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pf::drawing {

double clampEl(double el) {
  // Tested first because std::clamp would pass a NaN through.
  if (!std::isfinite(el)) return EL_DEFAULT;
  return std::clamp(el, EL_MIN, EL_MAX);
}

std::pair<double, double> dragView(double yaw, double el, double dx, double dy) {
  return {yaw + 0.011 * dx, clampEl(el - 0.005 * dy)};
}

double defaultEl(std::string_view category) {
  return (category == "valve" || category == "sq" || category == "head") ? EL_FLAT : EL_TALL;
}

P3 lerp3(const P3& f, const P3& p, double t) {
  return {f.x + (p.x - f.x) * t, f.y + (p.y - f.y) * t, f.z + (p.z - f.z) * t};
}

Grid morphRows(const Grid& flat, const Grid& solid, double tau) {
  Grid out(solid.size());
  for (size_t i = 0; i < solid.size(); ++i) {
    out[i].resize(solid[i].size());
    for (size_t j = 0; j < solid[i].size(); ++j) {
      // A point missing from flat starts at its solid place, so tau does not move it.
      P3 f = (i < flat.size() && j < flat[i].size()) ? flat[i][j] : solid[i][j];
      out[i][j] = lerp3(f, solid[i][j], tau);
    }
  }
  return out;
}

std::pair<Grid, Grid> tubeRows(double r, double C, const std::vector<double>& pos,
                               const std::vector<double>& hi) {
  Grid flat(2), solid(2);
  for (size_t k = 0; k < pos.size(); ++k) {
    double x = pos[k];
    double h = k < hi.size() ? hi[k] : 0;
    // x = 0 gives -π and x = C/2 gives 0, so the middle lands at (0, r) and both ends meet at (0,
    // -r).
    double th = 2 * std::numbers::pi * x / C - std::numbers::pi;
    flat[0].push_back({x, 0, 0});
    flat[1].push_back({x, h, 0});
    solid[0].push_back({r * std::sin(th), r * std::cos(th), 0});
    solid[1].push_back({r * std::sin(th), r * std::cos(th), h});
  }
  return {flat, solid};
}

Grid coneMesh(const std::vector<std::vector<Polar>>& rings, double phiFull, double tau, double phiSpan) {
  double span = phiSpan > 0 ? phiSpan : phiFull;
  double sf = std::min(1.0, phiFull / (2 * std::numbers::pi));
  // A degenerate development (no angle) would divide by zero; it stays a thin sliver instead.
  double s = std::max(1e-9, 1 + tau * (sf - 1));
  double s2 = std::sqrt(std::max(0.0, 1 - s * s));
  Grid out(rings.size());
  for (size_t i = 0; i < rings.size(); ++i) {
    out[i].reserve(rings[i].size());
    for (const auto& q : rings[i]) {
      // Dividing the angle by s while the radius shrinks by s keeps arc lengths. With phiFull = π
      // and tau = 1, s is 0.5, so rho 10 gets radius 5 and z -8.66, still 10 from the apex.
      double th = (q.phi - span / 2) / s;
      out[i].push_back({q.rho * s * std::sin(th), q.rho * s * std::cos(th), -q.rho * s2});
    }
  }
  return out;
}

} // namespace pf::drawing
