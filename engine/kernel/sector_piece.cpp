#include "kernel/sector_piece.hpp"

#include "kernel/sector_arcs.hpp"
#include "kernel/sector_directions.hpp"
#include "kernel/sector_outline.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace pf {

P2 SectorPiece::P(double rho, double phi) const {
  const double t = phi - A / 2;
  return {rho * std::sin(t), -rho * std::cos(t)};
}

std::vector<double> evenPhis(double A, int n) {
  std::vector<double> phis;
  phis.reserve(static_cast<size_t>(n) + 1);
  for (int i = 0; i <= n; ++i)
    phis.push_back(A * i / n);
  return phis;
}

SectorPiece sectorPiece(const SectorInput& in) {
  SectorPiece pc;
  pc.A = in.A;
  pc.al = in.al;
  const double A = in.A, ab = in.al.ab, as = in.al.as, lap = in.al.lap;
  // Cut radii (lo, hi) at an angle: the small-end collar inward along the element, the large-end outward.
  const auto cut = [&](double phi) {
    double at = phi;
    if (!in.continued) at = phi < 0 ? -phi : phi > A ? 2 * A - phi : phi;
    const SectorRadii r = in.radii(at);
    return SectorColumn{phi, r.s - as, r.b + ab, false};
  };

  // The lap edge is the line parallel to the seam at distance lap: in polar form rho = lap / sin d, d the
  // angle from the seam. Its columns run from where it meets the small-end arc to where it meets the
  // large-end arc, then follow the large-end arc back towards the seam.
  const auto lapColumns = [&](double E, double s) {
    std::array<SectorColumn, 6> cols;
    const SectorColumn atE = cut(E);
    const double di = atE.lo <= KERNEL_EPS ? PI / 2 : std::asin(std::min(1.0, lap / atE.lo));
    const double dd = std::asin(std::min(1.0, lap / atE.hi));
    constexpr std::array<double, 6> K{1.0, 0.75, 0.5, 0.25, 0.0, -1.0};
    for (size_t j = 0; j < K.size(); ++j) {
      const double d = K[j] >= 0 ? dd + (di - dd) * K[j] : dd / 2;
      SectorColumn c = cut(E + s * d);
      c.hi = std::max(c.lo, std::min(c.hi, lap / std::sin(d)));
      c.lap = true;
      cols[j] = c;
    }
    return cols;
  };

  const size_t ns = in.phis.size();
  pc.cols.reserve(ns + 12);
  if (lap > 0) {
    const auto start = lapColumns(0, -1);
    pc.cols.insert(pc.cols.end(), start.begin(), start.end());
  }
  const size_t firstSample = pc.cols.size();
  std::vector<SectorRadii> asked;
  if (in.sampleRadii.size() != ns) {
    asked.reserve(ns);
    for (double phi : in.phis)
      asked.push_back(in.radii(phi));
  }
  const std::vector<SectorRadii>& net = in.sampleRadii.size() == ns ? in.sampleRadii : asked;
  for (size_t k = 0; k < ns; ++k)
    pc.cols.push_back({in.phis[k], net[k].s - as, net[k].b + ab, false});
  if (lap > 0) {
    const auto end = lapColumns(A, 1);
    pc.cols.insert(pc.cols.end(), end.rbegin(), end.rend());
  }

  // Each column's direction is worked out once, for the cut outline and the net arcs alike. Along the
  // samples each direction is the previous one turned by the step, whose rotation is worked out again only
  // when the step changes by more than rounding (the directions stay within 1e-12 radians).
  const size_t nc = pc.cols.size();
  std::vector<P2> pts(2 * nc);
  pc.netOuter.resize(ns);
  pc.netInner.resize(ns);
  const auto placeColumn = [&](size_t i, double sn, double cs) {
    const SectorColumn& c = pc.cols[i];
    pts[i] = {c.hi * sn, -c.hi * cs};
    pts[2 * nc - 1 - i] = {c.lo * sn, -c.lo * cs};
  };
  const auto placeNet = [&](size_t k, double sn, double cs) {
    const SectorRadii& r = net[k];
    pc.netOuter[k] = {r.b * sn, -r.b * cs};
    pc.netInner[k] = {r.s * sn, -r.s * cs};
  };
  // A mirrored piece's column nc - 1 - i lies along column i's direction reflected across the bisector.
  const auto place = [&](size_t i, double sn, double cs) {
    placeColumn(i, sn, cs);
    if (in.mirrored) placeColumn(nc - 1 - i, -sn, cs);
  };
  // The lap columns, each from its own angle.
  const auto placeAtAngle = [&](size_t i) {
    const double t = pc.cols[i].phi - A / 2;
    const double sn = std::sin(t), cs = std::cos(t);
    place(i, sn, cs);
  };
  for (size_t i = 0; i < firstSample; ++i)
    placeAtAngle(i);
  const size_t lastSample = in.mirrored ? (ns - 1) / 2 : ns - 1;
  double sn = 0, cs = 1;
  SampleTurn turn;
  for (size_t k = 0; k <= lastSample && k < ns; ++k) {
    const size_t i = firstSample + k;
    if (k == 0) {
      const double t = pc.cols[i].phi - A / 2;
      sn = std::sin(t);
      cs = std::cos(t);
    } else {
      turn.turn(pc.cols[i].phi - pc.cols[i - 1].phi, sn, cs);
    }
    place(i, sn, cs);
    placeNet(k, sn, cs);
    if (in.mirrored) placeNet(ns - 1 - k, -sn, cs);
  }
  if (!in.mirrored)
    for (size_t i = firstSample + ns; i < nc; ++i)
      placeAtAngle(i);
  // Drop points that repeat their predecessor (a lap column meeting the arc, a collapsed small end), and a
  // last point that repeats the first, in place. A cut outline of constant radii is a true arc along both
  // ends; the files carry those arcs as arcs.
  const bool constant = constantRadii(net);
  if (constant) {
    pts.reserve(2 * pts.size());
    ConstantOutline clean = cleanConstantOutline(pts, net.front().b + ab, net.front().s - as);
    pc.arcs = std::move(clean.arcs);
    pc.box = clean.box;
  } else {
    pc.box = cleanClosedOutline(pts);
  }
  pc.outline = std::move(pts);
  pc.ok = nc > 0 && std::all_of(pc.cols.begin(), pc.cols.end(), [](const SectorColumn& c) {
            return c.lo >= 0 && c.hi >= c.lo - KERNEL_EPS && std::isfinite(c.lo) && std::isfinite(c.hi);
          });
  pc.overlapsItself = nc > 0 && pc.cols.back().phi - pc.cols.front().phi >= 2 * PI - KERNEL_EPS;

  const SectorRadii r0 = in.radii(0), r1 = in.radii(A);
  pc.seam0[0] = pc.P(r0.s, 0);
  pc.seam0[1] = pc.P(r0.b, 0);
  pc.seam1[0] = pc.P(r1.s, A);
  pc.seam1[1] = pc.P(r1.b, A);
  return pc;
}

bool constantRadii(const std::vector<SectorRadii>& net) {
  return !net.empty() && std::all_of(net.begin(), net.end(), [&](const SectorRadii& r) {
    return r.b == net.front().b && r.s == net.front().s;
  });
}

bool smallEndFits(double as, double lap, double shortest) {
  return as + lap < shortest - KERNEL_EPS;
}

BBox annularSectorBox(double rin, double rout, double A) {
  // The extremes of x and y over the region lie at the four corners or where an arc passes a quarter
  // direction (angle from the bisector 0, ±pi/2, ±pi) inside the piece. Each direction is worked out once
  // for both radii.
  std::array<P2, 7> dirs{};
  size_t nd = 0;
  const auto dir = [&](double t) { dirs[nd++] = {std::sin(t), std::cos(t)}; };
  dir(-A / 2);
  dir(A / 2);
  for (double t : {0.0, PI / 2, -PI / 2, PI, -PI})
    if (std::fabs(t) <= A / 2) dir(t);
  BBox b;
  bool first = true;
  for (double rho : {rin, rout})
    for (size_t i = 0; i < nd; ++i) {
      const double x = rho * dirs[i].x, y = -rho * dirs[i].y;
      if (first) {
        b.x0 = b.x1 = x;
        b.y0 = b.y1 = y;
        first = false;
      }
      widen(b, x, y);
    }
  b.w = b.x1 - b.x0;
  b.h = b.y1 - b.y0;
  return b;
}

} // namespace pf
