#pragma once
// Helpers shared by the unfolding families: intersections, areas, boxes, polyline cleaning, triangulated
// placement, V notch marks and the affine map used by the 3D previews of triangulated pieces.
#include "kernel/p2.hpp"

#include <array>
#include <functional>
#include <numbers>
#include <optional>
#include <vector>

namespace pf {

inline constexpr double PI = std::numbers::pi;
inline constexpr double RAD = std::numbers::pi / 180.0;
inline double cosd(double d) {
  return std::cos(d * RAD);
}
inline double sind(double d) {
  return std::sin(d * RAD);
}

// Tolerance of kernel points and zero heights.
inline constexpr double KERNEL_EPS = 1e-9;

// Intersection of the lines p + t*d and q + s*e, or nothing when they are parallel (|d x e| < 1e-12).
// Inline: the square-to-round outline asks it once for every point of its round edge.
inline std::optional<P2> lineHit(P2 p, P2 d, P2 q, P2 e) {
  const double den = v2::cross(d, e);
  if (std::fabs(den) < 1e-12) return std::nullopt;
  const double t = v2::cross(v2::sub(q, p), e) / den;
  return v2::add(p, v2::mul(d, t));
}
// Signed shoelace area: positive for counter-clockwise order in y-up coordinates.
double polyArea(const std::vector<P2>& pts);

struct BBox {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0, w = 0, h = 0;
};
// The bounding box of the points (all zero for none).
BBox bboxOf(const std::vector<P2>& pts);

// Drops every point within 1e-9 of its predecessor.
std::vector<P2> dedupe(const std::vector<P2>& pts);
// The same in place: the points kept move to the front; returns how many they are.
size_t dedupeInPlace(std::vector<P2>& pts);
// dedupe, and for a closed polyline also drops a last point that repeats the first.
std::vector<P2> cutPolyline(const std::vector<P2>& pts, bool closed);
// The same in place, for a list that is not needed afterwards.
std::vector<P2> cutPolyline(std::vector<P2>&& pts, bool closed);

// The point at distance l1 from p1 and l2 from p2, on the left of p1->p2, or when prev is given (and not on
// the base line), on the other side than prev, so a triangulated development never folds back.
P2 placeTri(P2 p1, P2 p2, double l1, double l2, std::optional<P2> prev = std::nullopt);

// A V notch mark on the edge a->b at distance s from a, cut depth deep along the unit inward normal nIn,
// with the opening angle in degrees: three points in a->b order.
std::array<P2, 3> vMark(P2 a, P2 b, double s, P2 nIn, double depth, double angleDeg);

// The affine map sending the flat triangle a, b, c onto the space triangle A, B, C (extended beyond it).
// A degenerate flat triangle maps every point to A.
std::function<P3(P2)> affMap(P2 a, P2 b, P2 c, P3 A, P3 B, P3 C);

} // namespace pf
