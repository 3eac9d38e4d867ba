#include "kernel/tees.hpp"

#include "kernel/geometry_helpers.hpp"
#include "kernel/stations.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

namespace pf {
namespace {
double sq(double v) {
  return v * v;
}

// The lateral tee's cut function F(p) before it is referred to the crown.
double lateralF(double p, double R, double rho, double T, double G) {
  const double U = T * (1 + std::cos(p)) / 2;
  const double I = R - std::sqrt(std::max(0.0, R * R - sq(rho * std::sin(p))));
  return 2 * T - (U + I * std::sqrt(1 + sq(T / G)));
}
} // namespace

double StationModel::cutAt(double psi) const {
  const double R = headerRadius, r = branchRadius, F = axisOffset, T = rise;
  switch (kind) {
  case Kind::Concentric:
    return std::sqrt(std::max(0.0, R * R - sq(r * std::sin(psi)))) - base;
  case Kind::Eccentric:
    return std::sqrt(std::max(0.0, R * R - sq(F + r * std::cos(psi)))) - base;
  case Kind::Lateral:
    return lateralF(psi, R, r, T, 2 * r) - base;
  case Kind::Miter:
    return T * (1 - std::cos(psi)) / 2;
  }
  return 0;
}

StationModel calcTee(const TeeInput& in) {
  StationModel m;
  m.headerRadius = in.Cm / (2 * PI);
  m.branchRadius = in.Cb / (2 * PI);
  m.pitch = in.Cb / in.n;
  if (!in.e) {
    m.kind = StationModel::Kind::Concentric;
    m.base = std::sqrt(std::max(0.0, m.headerRadius * m.headerRadius - m.branchRadius * m.branchRadius));
    for (int k = 0; k <= in.n / 4; ++k) {
      const double t = 360.0 * k / in.n;
      m.st.push_back(
          {t, std::sqrt(std::max(0.0, m.headerRadius * m.headerRadius - sq(m.branchRadius * cosd(t)))) -
                  m.base});
    }
    m.seq = seqTop(in.n);
  } else {
    m.kind = StationModel::Kind::Eccentric;
    m.axisOffset = m.headerRadius - (*in.e + m.branchRadius);
    m.base = std::sqrt(std::max(0.0, m.headerRadius * m.headerRadius - sq(m.axisOffset + m.branchRadius)));
    for (int k = 0; k <= in.n / 2; ++k) {
      const double t = 360.0 * k / in.n;
      m.st.push_back({t, std::sqrt(std::max(0.0, m.headerRadius * m.headerRadius -
                                                     sq(m.axisOffset + m.branchRadius * cosd(t)))) -
                             m.base});
    }
    m.seq = seqEnd(in.n);
  }
  return m;
}

StationModel calcTeeUni(const TeeUniInput& in) {
  constexpr int n = 16;
  StationModel m;
  m.kind = StationModel::Kind::Lateral;
  m.headerRadius = in.Cm / (2 * PI);
  const double G = in.Cb / PI;
  m.branchRadius = G / 2;
  const double rise = std::fabs(in.spine - in.crotch);
  m.rise = G * rise / in.d;
  m.slope = m.rise / G;
  m.base = lateralF(0, m.headerRadius, m.branchRadius, m.rise, G);
  for (int k = 0; k <= n / 2; ++k) {
    const double p = 2 * PI * k / n;
    m.st.push_back({360.0 * k / n, lateralF(p, m.headerRadius, m.branchRadius, m.rise, G) - m.base});
  }
  m.pitch = in.Cb / n;
  m.seq = seqEnd(n);
  m.angleDeg = std::atan2(in.d, rise) / RAD;
  return m;
}

StationModel calcMiter(const MiterInput& in) {
  constexpr int n = 12;
  StationModel m;
  m.kind = StationModel::Kind::Miter;
  m.rise = in.H;
  m.branchRadius = in.C / (2 * PI);
  for (int k = 0; k <= n / 2; ++k)
    m.st.push_back({30.0 * k, in.H * (1 - cosd(30.0 * k)) / 2});
  m.pitch = in.C / n;
  m.seq = seqEnd(n);
  return m;
}

MiterPlate miterPlane(double C, double H, double margin) {
  MiterPlate p;
  p.minor = C / PI;
  p.major = std::sqrt(p.minor * p.minor + H * H);
  p.margin = std::max(0.0, margin);
  p.W = p.major + 2 * p.margin;
  p.height = p.minor + 2 * p.margin;
  return p;
}

std::vector<DrawPrim> miterPlaneFlatGeometry(const MiterPlate& plate) {
  DrawPrim rect{
      LayerKey::Cut, true, {{0, 0}, {plate.W, 0}, {plate.W, -plate.height}, {0, -plate.height}}, {}, {}};
  DrawPrim hole{LayerKey::Cut, true, {}, {}, {}};
  const double cx = plate.W / 2, cy = -plate.height / 2;
  // 48 distinct points: a closed outline never repeats its first point.
  for (int i = 0; i < 48; ++i) {
    const double a = 2 * PI * i / 48;
    hole.points.push_back({cx + plate.major / 2 * std::cos(a), cy + plate.minor / 2 * std::sin(a)});
  }
  return {rect, hole};
}

double TeePiece::cut(double x) const {
  return model.cutAt(2 * PI * x / C);
}

double TeePiece::ht(double x) const {
  return miter ? L + cut(x) : L + cMax - cut(x);
}

namespace {

// An extreme of the cut curve at a station angle (degrees), when it lies beyond the stations' own.
struct CurveExtreme {
  double deg = 0, h = 0;
};

// Where the continuous cut curve passes the stations' largest cutoff. The concentric tee peaks at its last
// station and the lateral at its crotch station; an eccentric branch whose axis lies within its own radius
// of the header axis (F < r) reaches the header's full radius where F + r cos t = 0, between stations.
std::optional<CurveExtreme> peakBetweenStations(const StationModel& m) {
  const double F = m.axisOffset, r = m.branchRadius, R = m.headerRadius;
  if (m.kind != StationModel::Kind::Eccentric || !(F < r) || !(r > 0)) return std::nullopt;
  return CurveExtreme{std::acos(std::clamp(-F / r, -1.0, 1.0)) / RAD, R - m.base};
}

// Where the continuous cut curve dips below the stations' smallest cutoff. Only the lateral tee's curve can
// (a small branch angle): with c = cos p its slope vanishes where T/2 · sqrt(R^2 - rho^2 (1 - c^2)) =
// k rho^2 c, k = sqrt(1 + s^2); elsewhere the smallest cutoff is station 1's 0.
std::optional<CurveExtreme> dipBetweenStations(const StationModel& m) {
  if (m.kind != StationModel::Kind::Lateral) return std::nullopt;
  const double R = m.headerRadius, rho = m.branchRadius, T = m.rise;
  const double k = std::sqrt(1 + sq(m.slope));
  const double den = sq(k * rho * rho) - sq(T * rho / 2);
  if (!(den > 0) || !(R > rho)) return std::nullopt;
  const double c = std::sqrt(sq(T / 2) * (R * R - rho * rho) / den);
  if (!(c < 1)) return std::nullopt;
  const double p = std::acos(c);
  return CurveExtreme{p / RAD, m.cutAt(p)};
}

} // namespace

TeePiece teePiece(const StationModel& model, double C, double L, double lap) {
  TeePiece p;
  p.model = model;
  p.C = C;
  p.L = L;
  p.lap = lap;
  p.cMax = model.st.empty() ? 0 : model.st[0].h;
  p.cMin = p.cMax;
  p.cMaxDeg = p.cMinDeg = model.st.empty() ? 0 : model.st[0].deg;
  for (size_t j = 0; j < model.st.size(); ++j) {
    const double h = model.st[j].h;
    if (h > p.cMax) {
      p.cMax = h;
      p.cMaxDeg = model.st[j].deg;
      p.cMaxStation = static_cast<int>(j);
    }
    if (h < p.cMin) {
      p.cMin = h;
      p.cMinDeg = model.st[j].deg;
    }
  }
  // A peak or dip at a station angle is already the station's value; only one clear of it counts.
  const double tol = KERNEL_EPS * std::max(1.0, model.headerRadius);
  if (const auto peak = peakBetweenStations(model); peak && peak->h > p.cMax + tol) {
    p.cMax = peak->h;
    p.cMaxDeg = peak->deg;
    p.cMaxBetween = true;
  }
  if (const auto dip = dipBetweenStations(model); dip && dip->h < p.cMin - tol) {
    p.cMin = dip->h;
    p.cMinDeg = dip->deg;
  }
  p.W = C + 2 * lap;
  p.sheetH = L + p.cMax - p.cMin;
  for (const auto& s : model.st)
    p.st.push_back({s.deg, s.h, L + p.cMax - s.h});
  return p;
}

TeePiece miterPiece(const StationModel& model, double C, double L) {
  TeePiece p;
  p.model = model;
  p.miter = true;
  p.C = C;
  p.L = L;
  p.lap = 0;
  const double H = model.st.empty() ? 0 : model.st.back().h;
  p.cMax = H;
  p.cMin = 0;
  p.cMaxStation = model.st.empty() ? 0 : static_cast<int>(model.st.size()) - 1;
  p.W = C;
  p.sheetH = L + H;
  for (const auto& s : model.st)
    p.st.push_back({s.deg, s.h, L + s.h});
  return p;
}

DrawPrim teePieceFlatGeometry(const TeePiece& piece, int n) {
  const double lap = piece.lap, C = piece.C;
  const int m = 8 * n;
  const int laps = lap > 0 ? 4 : 0;
  std::vector<P2> pts;
  pts.reserve(static_cast<size_t>(m + 1 + 2 * laps + 2));
  pts.push_back({laps ? -lap : 0.0, 0});
  pts.push_back({laps ? C + lap * 4 / 4 : C * m / m, 0});
  // The cut curve from the far end back: the lap beyond C, the strip, the lap before 0.
  for (int i = laps; i >= 1; --i) {
    const double x = C + lap * i / 4;
    pts.push_back({x, -piece.ht(x)});
  }
  // Every cut curve is even in the development angle (it depends on cos psi and sin^2 psi), so the second
  // half of the strip mirrors the first and each height is worked out once.
  const size_t first = pts.size();
  pts.resize(first + static_cast<size_t>(m) + 1);
  for (int i = 0; 2 * i <= m; ++i) {
    const double x = C * i / m, h = -piece.ht(x);
    pts[first + static_cast<size_t>(m - i)] = {x, h};
    if (2 * i != m) pts[first + static_cast<size_t>(i)] = {C * (m - i) / m, h};
  }
  for (int i = 3; i >= 0 && laps; --i) {
    const double x = -lap + lap * i / 4;
    pts.push_back({x, -piece.ht(x)});
  }
  // A pipe with no straight length ends its cut curve on the bottom corners; drop the repeated points.
  return DrawPrim{LayerKey::Cut, true, cutPolyline(std::move(pts), true), {}, {}};
}

P3 TeeSurf::at(double psi, double y) const {
  const double R = headerRadius, r = branchRadius, F = axisOffset, s = slope;
  switch (kind) {
  // The free end sits at base + cMax + L above the header axis, so the cut edge (y = tee cut height) lands
  // on the header surface. For the concentric tee that is R + L; for the eccentric tee it is
  // sqrt(R^2 - (F - r)^2) + L as long as the last station is the largest cutoff, and stays right when a
  // small axis offset moves the largest cutoff to a middle station.
  case Kind::Con:
  case Kind::Ecc: {
    const double zt = base + cMax + L;
    if (kind == Kind::Con) return {r * std::cos(psi), r * std::sin(psi), zt - y};
    return {r * std::sin(psi), F + r * std::cos(psi), zt - y};
  }
  case Kind::Uni: {
    const double k = std::sqrt(1 + s * s), sa = 1 / k, ca = s / k;
    const auto ts = [&](double q) {
      return k * std::sqrt(std::max(0.0, R * R - sq(r * std::sin(q)))) - r * s * std::cos(q);
    };
    const double t = ts(0) + cMax + L - y;
    return {t * ca - r * std::cos(psi) * sa, r * std::sin(psi), t * sa + r * std::cos(psi) * ca};
  }
  case Kind::Cylinder:
    return {r * std::cos(psi), r * std::sin(psi), y};
  }
  return {};
}

TeeSurf teeSurf(const std::string& kind, const StationModel& model, const TeePiece& piece) {
  TeeSurf s;
  s.kind = kind == "con"   ? TeeSurf::Kind::Con
           : kind == "ecc" ? TeeSurf::Kind::Ecc
           : kind == "uni" ? TeeSurf::Kind::Uni
                           : TeeSurf::Kind::Cylinder;
  s.headerRadius = model.headerRadius;
  s.branchRadius = s.kind == TeeSurf::Kind::Cylinder ? piece.C / (2 * PI) : model.branchRadius;
  s.axisOffset = model.axisOffset;
  s.base = model.base;
  s.L = piece.L;
  s.slope = model.slope;
  s.cMax = piece.cMax;
  return s;
}

} // namespace pf
