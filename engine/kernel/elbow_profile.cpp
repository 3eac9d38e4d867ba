#include "kernel/elbow_profile.hpp"

#include "base/error.hpp"
#include "kernel/geometry_helpers.hpp"

#include <cmath>
#include <utility>

namespace pf {

double lapWrapValue(const std::vector<double>& values, const std::vector<double>& xs, double x) {
  if (values.empty()) return 0;
  if (xs.size() < 2 || values.size() < xs.size()) return values.front();
  const double L = xs.back();
  if (!(L > 0)) return values.front();
  double u = std::fmod(x, L);
  if (u < 0) u += L;
  if (u >= L) u = 0;
  size_t i = 0;
  while (i + 2 < xs.size() && xs[i + 1] < u)
    ++i;
  const double w = xs[i + 1] - xs[i];
  const double t = (u - xs[i]) / (w == 0 ? 1 : w);
  return values[i] + (values[i + 1] - values[i]) * t;
}

std::vector<double> lineHeights(const std::vector<double>& perStation, const std::vector<int>& idx) {
  std::vector<double> out;
  out.reserve(idx.size());
  for (int j : idx)
    out.push_back(perStation.at(static_cast<size_t>(j)));
  return out;
}

std::vector<std::vector<P2>> stripOutlines(const std::vector<double>& xs, const std::vector<double>& topY,
                                           const std::vector<double>& botY, double lap, bool straightBottom) {
  const size_t n = xs.size() - 1;
  const double left = -lap, right = xs.back() + lap;
  const auto botAt = [&](double x) { return straightBottom ? botY.front() : lapWrapValue(botY, xs, x); };
  std::vector<size_t> stops{0};
  for (size_t k = 1; k < n; ++k)
    if (std::fabs(topY[k] - botY[k]) < KERNEL_EPS) stops.push_back(k);
  stops.push_back(n);

  std::vector<std::vector<P2>> out;
  for (size_t s = 0; s + 1 < stops.size(); ++s) {
    const size_t a = stops[s], b = stops[s + 1];
    std::vector<P2> pts;
    pts.reserve(2 * (b - a) + 6);
    if (a == 0) pts.push_back({left, lapWrapValue(topY, xs, left)});
    for (size_t k = a; k <= b; ++k)
      pts.push_back({xs[k], topY[k]});
    if (b == n) {
      pts.push_back({right, lapWrapValue(topY, xs, right)});
      pts.push_back({right, botAt(right)});
    }
    if (straightBottom) {
      if (b != n) pts.push_back({xs[b], botY[b]});
      if (a != 0) pts.push_back({xs[a], botY[a]});
    } else {
      for (size_t k = b + 1; k-- > a;)
        pts.push_back({xs[k], botY[k]});
    }
    if (a == 0) pts.push_back({left, botAt(left)});
    out.push_back(cutPolyline(std::move(pts), true));
  }
  return out;
}

namespace {

bool finiteAll(const std::vector<double>& v) {
  for (double d : v)
    if (!std::isfinite(d)) return false;
  return true;
}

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

StripOutline profileFlatGeometry(const ProfileRecord& p) {
  checkRecord(p);
  const double L = p.pos.back();
  const double lap = std::max(0.0, p.endLap);
  const double drop = std::max(0.0, p.botDrop);
  std::vector<double> topY, botY;
  topY.reserve(p.idx.size());
  botY.reserve(p.idx.size());
  for (size_t k = 0; k < p.idx.size(); ++k) {
    const auto j = static_cast<size_t>(p.idx[k]);
    topY.push_back(-p.hi[j]);
    botY.push_back(p.lo ? (*p.lo)[j] : drop);
  }
  StripOutline out;
  out.cuts = stripOutlines(p.pos, topY, botY, lap, !p.lo);
  out.left = -lap;
  out.right = L + lap;
  if (lap > 0) {
    out.bends.push_back({{0, topY.front()}, {0, botY.front()}});
    out.bends.push_back({{L, topY.back()}, {L, botY.back()}});
  }
  return out;
}

double profileCutWidth(const ProfileRecord& profile) {
  return (profile.pos.empty() ? 0 : profile.pos.back()) + 2 * std::max(0.0, profile.endLap);
}

std::vector<DrawPrim> profileCutPrims(const ProfileRecord& profile) {
  std::vector<DrawPrim> out;
  StripOutline strip = profileFlatGeometry(profile);
  out.reserve(strip.cuts.size());
  for (auto& pts : strip.cuts)
    out.push_back(DrawPrim{LayerKey::Cut, true, std::move(pts), {}, {}});
  return out;
}

} // namespace pf
