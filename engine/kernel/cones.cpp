/*
 * Develops cones and dome caps into flat annular sectors. Each calc function turns dimensions into
 * a model of apex distances, arcs and chords; the matching flat-piece function passes an angle,
 * two radii and the allowances on to constantSectorPiece. The radii rest on one proportion: a
 * cone's circumference grows linearly with the distance from its apex.
 */
#include "kernel/cones.hpp"

#include "kernel/geometry_helpers.hpp"

#include <algorithm>
#include <cmath>

namespace pf {
// ---- concentric cone reducer ----

double coneRadiusDifference(double Cb, double Cs) {
  return (Cb - Cs) / (2 * PI);
}

ConeModel calcCone(const ConeInput& in) {
  ConeModel c;
  // Similar triangles give Cs / rs = Cb / (rs + L), so Cb must exceed Cs. With Cb 300, Cs 200 and
  // L 100, rs is 200, rb is 300 and the angle is 1 radian.
  c.rs = in.Cs * in.L / (in.Cb - in.Cs);
  c.rb = c.rs + in.L;
  c.ang = in.Cb / c.rb;
  c.angDeg = c.ang / RAD;
  const double hf = c.ang / 2;
  c.chordB = 2 * c.rb * std::sin(hf);
  c.chordS = 2 * c.rs * std::sin(hf);
  c.height = annularSectorBox(c.rs, c.rb, c.ang).h;
  c.trapB = in.Cb / in.parts / 2;
  c.trapS = in.Cs / in.parts / 2;
  c.trapH = in.L;
  c.cutC = in.Cb * (c.rs + in.cut) / c.rb;
  return c;
}

SectorPiece coneFlatPiece(const ConeModel& c, const Allowances& al) {
  return constantSectorPiece({c.ang, c.rb, c.rs, al, 48});
}

std::vector<SectorPiece> coneFlatPieces(const ConeModel& c, const Allowances& al, int count) {
  if (count <= 1) return {coneFlatPiece(c, al)};
  // The angle is divided but the allowances are not, so each piece carries them in full.
  const SectorPiece one = constantSectorPiece({c.ang / count, c.rb, c.rs, al, 48});
  return std::vector<SectorPiece>(static_cast<size_t>(count), one);
}

// ---- multi-course cone ----

BandsModel calcBands(const BandsInput& in) {
  BandsModel b;
  b.n = in.n;
  b.rs = in.Cs * in.L / (in.Cb - in.Cs);
  b.rb = b.rs + in.L;
  b.kk = in.Cb / b.rb;
  double rest = in.L;
  int m = 0;
  b.rows.reserve(in.cs.size());
  for (double c : in.cs) {
    CourseRow row;
    row.m = ++m;
    row.c = c;
    // rest is now the slant between this course's small edge and the cone's small end. For L 100
    // and courses 60 and 40 it runs 40, 0; courses longer than L in total leave it negative.
    rest -= c;
    row.rin = rest + b.rs;
    row.rout = row.rin + c;
    row.Clo = b.kk * row.rout;
    row.Chi = b.kk * row.rin;
    row.arcLo = row.Clo / in.n;
    row.arcHi = row.Chi / in.n;
    // Half the panel angle. It equals kk / n / 2 in each course, because arcHi is itself
    // proportional to rin.
    const double al = (row.arcHi / 2) / row.rin;
    row.W = annularSectorBox(row.rin, row.rout, 2 * al).h;
    row.chordLo = 2 * row.rout * std::sin((row.arcLo / 2) / row.rout);
    row.chordHi = 2 * row.rin * std::sin(al);
    b.rows.push_back(row);
  }
  b.rest = rest;
  b.total = static_cast<int>(b.rows.size()) * in.n;
  return b;
}

double panelAngle(const CourseRow& row) {
  return row.arcHi / row.rin;
}

SectorPiece bandFlatPiece(const CourseRow& row, const Allowances& al, SectorParts parts) {
  return constantSectorPiece({panelAngle(row), row.rout, row.rin, al, 30}, parts);
}

// ---- dome cap ----

CapModel calcCap(const CapInput& in) {
  CapModel k;
  k.gores = in.gores;
  k.a = in.C / (2 * PI);
  // The sphere through the rim and the crown: a 4 and rise 2 give (4 + 16) / 4 = 5.
  k.Rs = (in.rise * in.rise + k.a * k.a) / (2 * in.rise);
  // Rounding can push the ratio just above 1 near a hemisphere, where asin would return NaN.
  const double phi = std::asin(std::min(1.0, k.a / k.Rs));
  k.phi = phi / RAD;
  k.arc = k.Rs * phi;
  k.capR = in.cap / 2;
  k.ds = (k.arc - in.cap / 2) / in.segs;
  const double dphi = k.ds / k.Rs;
  k.dphiDeg = dphi / RAD;
  k.bigC = 2 * PI * k.Rs;
  for (int m = 0; m <= in.segs; ++m) {
    const double p = phi - dphi * m;
    CapNode nd;
    nd.m = m;
    nd.deg = p / RAD;
    // Without a pole cap the last angle should be 0 but may round below it; the clamp keeps the
    // radius from going negative.
    nd.rad = k.Rs * std::sin(std::max(0.0, p));
    nd.circ = 2 * PI * nd.rad;
    nd.arcOne = nd.circ / in.gores;
    k.nodes.push_back(nd);
  }
  for (int m = 0; m < in.segs; ++m) {
    CapRing rg;
    rg.m = m + 1;
    rg.bw = k.nodes[static_cast<size_t>(m)].arcOne;
    rg.sw = k.nodes[static_cast<size_t>(m) + 1].arcOne;
    rg.ds = k.ds;
    if (rg.sw <= KERNEL_EPS) {
      rg.rin = 0;
      rg.pole = true;
    } else if (rg.bw - rg.sw > KERNEL_EPS) {
      // Widths are proportional to apex distance: bw 30, sw 20 and ds 10 give rin 20 and rout 30.
      rg.rin = rg.sw * k.ds / (rg.bw - rg.sw);
    } else {
      rg.rin = 1e9; // practically parallel
    }
    rg.rout = rg.rin + k.ds;
    rg.chordB = 2 * rg.rout * std::sin((rg.bw / 2) / rg.rout);
    rg.chordS = rg.rin > 0 ? 2 * rg.rin * std::sin((rg.sw / 2) / rg.rin) : 0;
    k.rings.push_back(rg);
  }
  return k;
}

// Uses the large end because rin is 0 for a ring that closes at the pole.
double goreAngle(const CapRing& ring) {
  return ring.bw / ring.rout;
}

std::optional<SectorPiece> capFlatPiece(const CapRing& ring, const Allowances& al, SectorParts parts) {
  Allowances use = al;
  if (ring.rin <= KERNEL_EPS)
    use.as = 0;
  else if (!smallEndFits(al.as, al.lap, ring.rin))
    return std::nullopt;
  return constantSectorPiece({goreAngle(ring), ring.rout, ring.rin, use, 30}, parts);
}

} // namespace pf
