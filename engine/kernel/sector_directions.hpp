#pragma once
// The directions of a sector piece's samples, turned from one sample to the next: each is the previous one
// turned by the step, whose rotation is worked out again only when the step changes by more than rounding
// (the directions stay within 1e-12 radians of their angles).
#include <cmath>

namespace pf {

struct SampleTurn {
  double step = 0, c = 1, s = 0;

  // Turns the direction (sn, cs) by the angle d.
  void turn(double d, double& sn, double& cs) {
    if (std::fabs(d - step) > 1e-13 * std::fabs(step)) {
      step = d;
      c = std::cos(d);
      s = std::sin(d);
    }
    const double s2 = sn * c + cs * s;
    cs = cs * c - sn * s;
    sn = s2;
  }
};

} // namespace pf
