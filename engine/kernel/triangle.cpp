/*
 * Solves a triangle from three of its six sides and angles and turns the result into corner
 * points. solveTriangle validates and counts the inputs, then picks a solving route by how many
 * sides are given and whether the known angle faces one of them. In every route, index i names a
 * side and i + 3 the angle facing it. Each route fills both arrays and passes them through
 * checked, so a result with ok set has met finalCheck's tests. The vertex functions read the sides
 * and angles without looking at ok, so callers must test it first.
 */
#include "kernel/triangle.hpp"

#include "base/number_format.hpp"
#include "kernel/geometry_helpers.hpp"

#include <algorithm>
#include <cmath>

namespace pf {
namespace {

// The smallest third angle a candidate may leave, degrees.
constexpr double THIRD_ANGLE_MIN = 1e-7;

std::string key(int i) {
  return std::string(1, TRI_KEYS[static_cast<size_t>(i)]);
}

// The clamp absorbs rounding that pushes a cosine just past ±1, where acos would give NaN. A NaN
// argument still passes through and is caught by finalCheck.
double acosd(double v) {
  return std::acos(std::clamp(v, -1.0, 1.0)) / RAD;
}

TriSolution failure(std::string reason) {
  TriSolution s;
  s.reason = std::move(reason);
  return s;
}

// Whether the candidate is a triangle, as a failure reason or nothing.
std::optional<std::string> finalCheck(const std::array<double, 3>& sd, const std::array<double, 3>& an) {
  const double longest = std::max({sd[0], sd[1], sd[2]});
  // The tolerance scales with the longest side, so the verdict does not depend on the length unit.
  // It falls back to 0 for a non-finite side, which the loop below rejects anyway.
  const double tol = 1e-9 * (std::isfinite(longest) ? longest : 0);
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(sd[static_cast<size_t>(i)]) || !(sd[static_cast<size_t>(i)] > 0))
      return key(i) + " side has no valid computed length";
  for (int i = 0; i < 3; ++i) {
    const double a = an[static_cast<size_t>(i)];
    if (!std::isfinite(a) || !(a > 0 && a < 180)) return key(i + 3) + " angle has no valid computed value";
  }
  // This matters most for twoSidesIncluded, which computes two angles independently; the other
  // routes derive the last angle from 180.
  if (std::fabs(an[0] + an[1] + an[2] - 180) > 1e-6)
    return std::string("The three angles do not add up to 180°; this data is inconsistent");
  for (int i = 0; i < 3; ++i) {
    const double others = sd[static_cast<size_t>((i + 1) % 3)] + sd[static_cast<size_t>((i + 2) % 3)];
    if (!(others - sd[static_cast<size_t>(i)] > tol))
      return std::string("The computed three sides cannot form a triangle");
  }
  return std::nullopt;
}

TriSolution checked(const std::array<double, 3>& sd, const std::array<double, 3>& an) {
  if (auto bad = finalCheck(sd, an)) return failure(*bad);
  TriSolution s;
  s.ok = true;
  s.sides = sd;
  s.angles = an;
  return s;
}

TriSolution threeSides(const std::array<double, 3>& sd) {
  const double A = sd[0], B = sd[1], C = sd[2];
  const double tol = 1e-9 * std::max({A, B, C});
  // Tested before the law of cosines because acosd's clamp would otherwise turn a flat triangle
  // into angles of 0° and 180°. Sides 3, 4, 5 pass and give E = acos(0.8) = 36.87°, F = acos(0.6)
  // = 53.13° and G = 90°.
  if (!(B + C - A > tol && A + C - B > tol && A + B - C > tol))
    return failure("Any two sides must add up to more than the third side");
  const double E = acosd((B * B + C * C - A * A) / (2 * B * C));
  const double F = acosd((A * A + C * C - B * B) / (2 * A * C));
  return checked(sd, {E, F, 180 - E - F});
}

// Two sides and the angle opposite side p (index i); q is the other given side (index j).
TriSolution twoSidesOpposite(const TriKnown& k, int i, int j) {
  // The three indices sum to 3, so the remaining one follows by subtraction.
  const int third = 3 - i - j;
  const double p = *k[static_cast<size_t>(i)], q = *k[static_cast<size_t>(j)];
  const double theta = *k[static_cast<size_t>(i + 3)];
  // Law of sines for the angle facing q. With p = 6, q = 10 and theta = 30° the sine is 0.833,
  // giving candidates of 56.44° and 123.56°.
  const double sine = sind(theta) * q / p;
  if (sine > 1 + 1e-9) return failure("This angle does not fit the two sides (sin value is greater than 1)");
  // Within rounding of 1 the two candidates are one right angle; asin beyond 1 would give no number.
  const bool right = sine >= 1 - 1e-9;
  const double first = right ? 90 : std::asin(std::min(sine, 1.0)) / RAD;
  std::vector<TriSolution> found;
  for (double cand : right ? std::vector<double>{first} : std::vector<double>{first, 180 - first}) {
    const double rest = 180 - theta - cand;
    // Drops the obtuse candidate when it leaves no third angle: p = 10, q = 6, theta = 30° gives
    // 162.54° and a rest of -12.54°. With p = q the rest is 0 apart from rounding, which the
    // minimum catches.
    if (!(rest > THIRD_ANGLE_MIN)) continue;
    const double side = p * sind(rest) / sind(theta);
    if (!(side > 0) || !std::isfinite(side)) continue;
    std::array<double, 3> sd{}, an{};
    sd[static_cast<size_t>(i)] = p;
    sd[static_cast<size_t>(j)] = q;
    sd[static_cast<size_t>(third)] = side;
    an[static_cast<size_t>(i)] = theta;
    an[static_cast<size_t>(j)] = cand;
    an[static_cast<size_t>(third)] = rest;
    TriSolution s = checked(sd, an);
    if (s.ok) found.push_back(std::move(s));
  }
  if (found.empty()) return failure("This angle and the two sides cannot form a triangle");
  // The candidate of at most 90° was tried first, so the front entry is the acute solution
  // whenever two survive.
  TriSolution s = found.front();
  if (found.size() == 2) {
    const auto& o = found[1].angles;
    s.warning =
        "Two sides and an angle have two solutions; using the acute solution. The other solution is E=" +
        fmt(o[0], 2) + "°, F=" + fmt(o[1], 2) + "°, G=" + fmt(o[2], 2) + "°";
  }
  return s;
}

// Two sides (i, j) and the angle between them (the one opposite the third side).
TriSolution twoSidesIncluded(const TriKnown& k, int i, int j) {
  const int third = 3 - i - j;
  const double s1 = *k[static_cast<size_t>(i)], s2 = *k[static_cast<size_t>(j)];
  const double theta = *k[static_cast<size_t>(third + 3)];
  // Law of cosines; max keeps rounding from putting a negative number under the root. If u comes
  // out as 0 the divisions below are invalid, and finalCheck reports the missing side length.
  const double u = std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - 2 * s1 * s2 * cosd(theta)));
  std::array<double, 3> sd{}, an{};
  sd[static_cast<size_t>(i)] = s1;
  sd[static_cast<size_t>(j)] = s2;
  sd[static_cast<size_t>(third)] = u;
  an[static_cast<size_t>(third)] = theta;
  an[static_cast<size_t>(i)] = acosd((s2 * s2 + u * u - s1 * s1) / (2 * s2 * u));
  an[static_cast<size_t>(j)] = acosd((s1 * s1 + u * u - s2 * s2) / (2 * s1 * u));
  return checked(sd, an);
}

// Needs exactly two known angles, otherwise missing stays -1 or names just the last gap.
TriSolution oneSideTwoAngles(const TriKnown& k, int side) {
  std::array<double, 3> an{};
  int missing = -1;
  double sum = 0;
  for (int a = 0; a < 3; ++a) {
    if (k[static_cast<size_t>(a + 3)]) {
      an[static_cast<size_t>(a)] = *k[static_cast<size_t>(a + 3)];
      sum += an[static_cast<size_t>(a)];
    } else {
      missing = a;
    }
  }
  const double rest = 180 - sum;
  if (!(rest > THIRD_ANGLE_MIN)) return failure("The two angles already add up to 180° or more");
  // Filled in before the scale is taken, because the given side may face this very angle.
  an[static_cast<size_t>(missing)] = rest;
  // The common ratio of side to sine. Side A = 10 with E = 30° and F = 60° gives G = 90°, a scale
  // of 20 and sides 10, 17.32 and 20.
  const double scale = *k[static_cast<size_t>(side)] / sind(an[static_cast<size_t>(side)]);
  std::array<double, 3> sd{};
  for (int s = 0; s < 3; ++s)
    sd[static_cast<size_t>(s)] = scale * sind(an[static_cast<size_t>(s)]);
  return checked(sd, an);
}

} // namespace

TriSolution solveTriangle(const TriKnown& known) {
  int count = 0;
  for (int i = 0; i < 6; ++i) {
    const auto& v = known[static_cast<size_t>(i)];
    if (!v) continue;
    ++count;
    // Values are validated before they are counted, so a single bad entry reports its reason even
    // when too few are present.
    if (i < 3 && (!std::isfinite(*v) || !(*v > 0))) return failure(key(i) + " side must be greater than 0");
    if (i >= 3 && (!std::isfinite(*v) || !(*v > 0 && *v < 180)))
      return failure(key(i) + " angle must be between 0° and 180°");
  }
  if (count < 3) {
    TriSolution s;
    s.need = 3 - count;
    return s;
  }
  if (count > 3) return failure("More than 3 valid values entered; keep only 3 base values");
  // Angles are stored as 0 to 2, so an angle index equal to a side index means the two face each
  // other.
  std::vector<int> sides, angles;
  for (int i = 0; i < 6; ++i)
    if (known[static_cast<size_t>(i)]) (i < 3 ? sides : angles).push_back(i < 3 ? i : i - 3);
  switch (sides.size()) {
  case 0:
    return failure("Three angles define only the shape, not the size; enter at least one side as well");
  case 3:
    return threeSides({*known[0], *known[1], *known[2]});
  case 2: {
    const int a = angles.front();
    if (a == sides[0]) return twoSidesOpposite(known, sides[0], sides[1]);
    if (a == sides[1]) return twoSidesOpposite(known, sides[1], sides[0]);
    return twoSidesIncluded(known, sides[0], sides[1]);
  }
  default:
    return oneSideTwoAngles(known, sides.front());
  }
}

std::array<P2, 3> triangleVertices(const TriSolution& s) {
  const double B = s.sides[1], C = s.sides[2], E = s.angles[0];
  // For sides 3, 4, 5 the corners are (0, 0), (5, 0) and (3.2, 2.4).
  return {P2{0, 0}, P2{C, 0}, P2{B * cosd(E), B * sind(E)}};
}

std::vector<P2> triangleOutline(const TriSolution& s) {
  std::vector<P2> out;
  for (const P2& v : triangleVertices(s))
    out.push_back({v.x, -v.y});
  return out;
}

} // namespace pf
