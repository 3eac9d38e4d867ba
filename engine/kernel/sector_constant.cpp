#include "kernel/sector_constant.hpp"

#include "kernel/sector_arcs.hpp"
#include "kernel/sector_outline.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace pf {
namespace {

// Where the lap edge is sampled, as fractions of the way from where it meets the large-end arc (0) to where
// it meets the small-end arc (1); a negative entry is the column halfway back to the seam along the
// large-end arc.
constexpr std::array<double, 6> LAP_STEPS{1.0, 0.75, 0.5, 0.25, 0.0, -1.0};

bool fits(double lo, double hi) {
  return lo >= 0 && hi >= lo - KERNEL_EPS && std::isfinite(lo) && std::isfinite(hi);
}

} // namespace

SectorPiece constantSectorPiece(const ConstantSector& s, SectorParts parts) {
  SectorPiece pc;
  pc.A = s.A;
  pc.al = s.al;
  const bool all = parts == SectorParts::All;
  const double A = s.A, lap = s.al.lap;
  const double lo = s.rin - s.al.as, hi = s.rout + s.al.ab;
  const bool laps = lap > 0;

  // The lap edge's angles from the seam and its radii are the same on both seams; only the side differs.
  std::array<double, LAP_STEPS.size()> lapD{}, lapHi{}, lapSin{}, lapCos{};
  if (laps) {
    const double di = lo <= KERNEL_EPS ? PI / 2 : std::asin(std::min(1.0, lap / lo));
    const double dd = std::asin(std::min(1.0, lap / hi));
    for (size_t j = 0; j < LAP_STEPS.size(); ++j) {
      const double d = LAP_STEPS[j] >= 0 ? dd + (di - dd) * LAP_STEPS[j] : dd / 2;
      lapD[j] = d;
      lapSin[j] = std::sin(d);
      lapCos[j] = std::cos(d);
      lapHi[j] = std::max(lo, std::min(hi, lap / lapSin[j]));
    }
  }
  const size_t nl = laps ? LAP_STEPS.size() : 0;
  const auto n = static_cast<size_t>(s.samples);
  const size_t ns = n + 1, nc = ns + 2 * nl;
  if (all) {
    pc.cols.resize(nc);
    pc.netOuter.resize(ns);
    pc.netInner.resize(ns);
  }

  // The piece is symmetric about its bisector: column nc - 1 - i is column i reflected across it, so only
  // the first half's directions are worked out. Column i's cut radii lie along one direction: the large
  // end at i, the small end at the mirror index. Twice the room: a turned outline's head is copied behind
  // its tail before the head is dropped.
  std::vector<P2> pts;
  pts.reserve(4 * nc);
  pts.resize(2 * nc);
  const auto place = [&](size_t i, double colHi, double sn, double cs) {
    const size_t m = nc - 1 - i;
    pts[i] = {colHi * sn, -colHi * cs};
    pts[2 * nc - 1 - i] = {lo * sn, -lo * cs};
    pts[m] = {-colHi * sn, -colHi * cs};
    pts[2 * nc - 1 - m] = {-lo * sn, -lo * cs};
  };
  // The first seam's direction; a lap column's is it turned back by the lap's angle from the seam.
  const double t0 = -A / 2;
  const double sn0 = std::sin(t0), cs0 = std::cos(t0);
  for (size_t j = 0; j < nl; ++j) {
    place(j, lapHi[j], sn0 * lapCos[j] - cs0 * lapSin[j], cs0 * lapCos[j] + sn0 * lapSin[j]);
    if (all) {
      pc.cols[j] = {-lapD[j], lo, lapHi[j], true};
      pc.cols[nc - 1 - j] = {A + lapD[j], lo, lapHi[j], true};
    }
  }

  // Each sample's direction is the previous one turned by the step, up to the bisector.
  const double step = A / static_cast<double>(n), c = std::cos(step), sg = std::sin(step);
  double sn = sn0, cs = cs0;
  for (size_t k = 0; 2 * k <= n; ++k) {
    if (k > 0) {
      const double s2 = sn * c + cs * sg;
      cs = cs * c - sn * sg;
      sn = s2;
    }
    place(nl + k, hi, sn, cs);
    if (all) {
      const size_t m = n - k;
      pc.cols[nl + k] = {A * static_cast<double>(k) / static_cast<double>(n), lo, hi, false};
      pc.cols[nl + m] = {A * static_cast<double>(m) / static_cast<double>(n), lo, hi, false};
      pc.netOuter[k] = {s.rout * sn, -s.rout * cs};
      pc.netInner[k] = {s.rin * sn, -s.rin * cs};
      pc.netOuter[m] = {-s.rout * sn, -s.rout * cs};
      pc.netInner[m] = {-s.rin * sn, -s.rin * cs};
    }
  }

  // Drop points that repeat their predecessor (a lap column meeting the arc, a collapsed small end) and a
  // last point that repeats the first, finding the circle of each point kept on the way; then the outline
  // turned to start with the large-end run when a run would wrap past its end, and the ends' true arcs.
  if (!std::isnan(s.rout) && !std::isnan(s.rin)) {
    ConstantOutline clean = cleanConstantOutline(pts, hi, lo);
    pc.arcs = std::move(clean.arcs);
    pc.box = clean.box;
  } else {
    pc.box = cleanClosedOutline(pts);
  }
  pc.outline = std::move(pts);

  bool ok = fits(lo, hi);
  for (size_t j = 0; j < nl; ++j)
    ok = ok && fits(lo, lapHi[j]);
  pc.ok = ok;
  const double first = laps ? 0 + -1 * lapD[0] : 0;
  const double last = laps ? A + 1 * lapD[0] : A * static_cast<double>(n) / static_cast<double>(n);
  pc.overlapsItself = last - first >= 2 * PI - KERNEL_EPS;

  if (all) {
    pc.seam0[0] = {s.rin * sn0, -s.rin * cs0};
    pc.seam0[1] = {s.rout * sn0, -s.rout * cs0};
    pc.seam1[0] = {-s.rin * sn0, -s.rin * cs0};
    pc.seam1[1] = {-s.rout * sn0, -s.rout * cs0};
  }
  return pc;
}

} // namespace pf
