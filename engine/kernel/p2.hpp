#pragma once
// Plane points and the small vector helpers every family uses. A P2 is in the kernel's and the drawings'
// frame: the display unit, y down. Millimetre points with y up are geo::Point; the drawing adapter is the
// one place that turns the one into the other.
#include <cmath>

namespace pf {

struct P2 {
  double x = 0, y = 0;
  friend bool operator==(const P2&, const P2&) = default;
};

struct P3 {
  double x = 0, y = 0, z = 0;
  friend bool operator==(const P3&, const P3&) = default;
};

namespace v2 {
inline P2 sub(P2 a, P2 b) {
  return {a.x - b.x, a.y - b.y};
}
inline P2 add(P2 a, P2 b) {
  return {a.x + b.x, a.y + b.y};
}
inline P2 mul(P2 a, double k) {
  return {a.x * k, a.y * k};
}
inline double dot(P2 a, P2 b) {
  return a.x * b.x + a.y * b.y;
}
inline double cross(P2 a, P2 b) {
  return a.x * b.y - a.y * b.x;
}
inline double len(P2 a) {
  return std::hypot(a.x, a.y);
}
// a divided by its length; the zero vector stays zero.
inline P2 unit(P2 a) {
  double l = len(a);
  return mul(a, 1.0 / (l == 0 ? 1.0 : l));
}
// Counter-clockwise rotation by t radians.
inline P2 rot(P2 a, double t) {
  double c = std::cos(t), s = std::sin(t);
  return {a.x * c - a.y * s, a.x * s + a.y * c};
}
} // namespace v2

} // namespace pf
