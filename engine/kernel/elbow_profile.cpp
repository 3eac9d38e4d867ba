/*
 * Turns a strip profile, given as element-line positions with heights per station, into cut
 * outlines and bend lines. edgesOf validates the record and converts heights to drawing y;
 * eachStripOutline then walks the lines and emits one closed outline for each stretch between
 * points where the edges meet. stripOutlines collects these as point lists, while appendStripCuts
 * wraps them as primitives. Side laps continue the edge curve periodically, because the strip
 * closes into a tube.
 */
#include "kernel/elbow_profile.hpp"

#include "base/error.hpp"
#include "kernel/geometry_helpers.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace pf {

// Interpolates linearly with period xs.back(), taking the positions as ascending from 0. For
// positions 0, 10, 20 and values 1, 3, 1, x 25 wraps to 5 and x -5 wraps to 15; both give 2.
double lapWrapValue(const std::vector<double>& values, const std::vector<double>& xs, double x) {
  if (values.empty()) return 0;
  if (xs.size() < 2 || values.size() < xs.size()) return values.front();
  const double L = xs.back();
  if (!(L > 0)) return values.front();
  // Within one period either side fmod is exact without the call: x itself, or x - L (Sterbenz).
  double u = x >= 0 && x < L ? x : x > -L && x < 0 ? x : x >= L && x < 2 * L ? x - L : std::fmod(x, L);
  if (u < 0) u += L;
  // Adding L to a tiny negative remainder can round to L itself, which is the same place as 0.
  if (u >= L) u = 0;
  size_t i = 0;
  while (i + 2 < xs.size() && xs[i + 1] < u)
    ++i;
  const double w = xs[i + 1] - xs[i];
  // Neighbouring lines may share a position, as in a stadium sequence with no widening; the
  // divisor 1 avoids 0 / 0.
  const double t = (u - xs[i]) / (w == 0 ? 1 : w);
  return values[i] + (values[i + 1] - values[i]) * t;
}

// A station index outside the heights throws std::out_of_range through at().
std::vector<double> lineHeights(const std::vector<double>& perStation, const std::vector<int>& idx) {
  std::vector<double> out;
  out.reserve(idx.size());
  for (int j : idx)
    out.push_back(perStation.at(static_cast<size_t>(j)));
  return out;
}

namespace {

// Hands each closed outline of a strip to `take`, in order. The outlines run between the element lines where
// the edges meet (a cut through a point cannot be cut), found as they are met.
template <class Take>
void eachStripOutline(const std::vector<double>& xs, const std::vector<double>& topY,
                      const std::vector<double>& botY, double lap, bool straightBottom, Take&& take) {
  // The number of intervals between lines; xs needs at least two entries, as the subtraction is
  // unsigned.
  const size_t n = xs.size() - 1;
  const double left = -lap, right = xs.back() + lap;
  const auto botAt = [&](double x) { return straightBottom ? botY.front() : lapWrapValue(botY, xs, x); };
  size_t a = 0;
  do {
    // Starting one line further on makes each outline span at least one interval, even when the
    // edges also meet at line a. This guarantees progress.
    size_t b = std::min(a + 1, n);
    while (b < n && !(std::fabs(topY[b] - botY[b]) < KERNEL_EPS))
      ++b;
    std::vector<P2> pts;
    pts.reserve(2 * (b - a) + 6);
    // Only the first outline carries the left lap and only the last the right one; cuts in between
    // end on the shared line. Points run along the top to the right and return along the bottom.
    if (a == 0) pts.push_back({left, lapWrapValue(topY, xs, left)});
    for (size_t k = a; k <= b; ++k)
      pts.push_back({xs[k], topY[k]});
    if (b == n) {
      pts.push_back({right, lapWrapValue(topY, xs, right)});
      pts.push_back({right, botAt(right)});
    }
    // A straight bottom needs only its end corners, and where a lap exists the lap's corner
    // already serves as one.
    if (straightBottom) {
      if (b != n) pts.push_back({xs[b], botY[b]});
      if (a != 0) pts.push_back({xs[a], botY[a]});
    } else {
      // Visits b down to a inclusive; the test precedes the decrement, so the unsigned index also
      // works for a = 0.
      for (size_t k = b + 1; k-- > a;)
        pts.push_back({xs[k], botY[k]});
    }
    if (a == 0) pts.push_back({left, botAt(left)});
    take(cutPolyline(std::move(pts), true));
    a = b;
  } while (a < n);
}

} // namespace

std::vector<std::vector<P2>> stripOutlines(const std::vector<double>& xs, const std::vector<double>& topY,
                                           const std::vector<double>& botY, double lap, bool straightBottom) {
  std::vector<std::vector<P2>> out;
  eachStripOutline(xs, topY, botY, lap, straightBottom,
                   [&](std::vector<P2> pts) { out.push_back(std::move(pts)); });
  return out;
}

void appendStripCuts(std::vector<DrawPrim>& out, const std::vector<double>& xs,
                     const std::vector<double>& topY, const std::vector<double>& botY, double lap,
                     bool straightBottom) {
  eachStripOutline(xs, topY, botY, lap, straightBottom, [&](std::vector<P2> pts) {
    out.push_back(DrawPrim{LayerKey::Cut, true, std::move(pts), {}, {}});
  });
}

namespace {

bool finiteAll(const std::vector<double>& v) {
  for (double d : v)
    if (!std::isfinite(d)) return false;
  return true;
}

// Lets the later code index heights without checks. All heights must be finite, even at stations
// that no line uses, and the size test comes first so that pos.back() exists.
void checkRecord(const ProfileRecord& p) {
  const auto stationsOk = [&](const std::vector<double>& perStation) {
    for (int j : p.idx)
      if (j < 0 || static_cast<size_t>(j) >= perStation.size()) return false;
    return finiteAll(perStation);
  };
  if (p.pos.size() < 2 || p.pos.size() != p.idx.size() || !finiteAll(p.pos) || !stationsOk(p.hi) ||
      (p.lo && !stationsOk(*p.lo)) || !std::isfinite(p.endLap) || !std::isfinite(p.botDrop))
    throw UserError("The strip profile is incomplete: every element line needs a position and a station "
                    "with finite heights.");
  if (!(p.pos.back() > 0)) throw UserError("The strip profile has no length.");
}

} // namespace

namespace {

// The drawing y of a checked record's top and bottom edge per element line.
struct StripEdges {
  std::vector<double> topY, botY;
};

StripEdges edgesOf(const ProfileRecord& p) {
  checkRecord(p);
  const double drop = std::max(0.0, p.botDrop);
  StripEdges e;
  e.topY.reserve(p.idx.size());
  e.botY.reserve(p.idx.size());
  for (size_t k = 0; k < p.idx.size(); ++k) {
    const auto j = static_cast<size_t>(p.idx[k]);
    // Drawing y grows downward, so heights above the zero line are negated while lower heights
    // stay positive. hi 30 and lo 20 give edges at -30 and 20, a strip 50 high.
    e.topY.push_back(-p.hi[j]);
    e.botY.push_back(p.lo ? (*p.lo)[j] : drop);
  }
  return e;
}

} // namespace

StripOutline profileFlatGeometry(const ProfileRecord& p) {
  const StripEdges e = edgesOf(p);
  const double L = p.pos.back();
  const double lap = std::max(0.0, p.endLap);
  StripOutline out;
  out.cuts = stripOutlines(p.pos, e.topY, e.botY, lap, !p.lo);
  out.left = -lap;
  out.right = L + lap;
  // The bends mark where the laps begin, so a strip without laps has none. With L 100 and lap 10
  // the strip runs from -10 to 110, with bends at 0 and 100.
  if (lap > 0) {
    out.bends.push_back({{0, e.topY.front()}, {0, e.botY.front()}});
    out.bends.push_back({{L, e.topY.back()}, {L, e.botY.back()}});
  }
  return out;
}

// Matches right - left of profileFlatGeometry but skips the record check, so an empty profile
// yields just its laps.
double profileCutWidth(const ProfileRecord& profile) {
  return (profile.pos.empty() ? 0 : profile.pos.back()) + 2 * std::max(0.0, profile.endLap);
}

std::vector<DrawPrim> profileCutPrims(const ProfileRecord& profile) {
  const StripEdges e = edgesOf(profile);
  std::vector<DrawPrim> out;
  appendStripCuts(out, profile.pos, e.topY, e.botY, std::max(0.0, profile.endLap), !profile.lo);
  return out;
}

} // namespace pf
