/*
 * Computes the strip patterns of corner and cold-insulation elbows. Each calc function derives
 * diameters, the centre widening and per-station heights, which are linear in the distance from
 * the throat. It also stores the order in which element lines visit those stations.
 * elbowVariantPattern then picks the heights for the wanted gore and packs them into a profile
 * page, and elbowVariantCutPiece turns that page into outlines. The station order and the height
 * vectors must come from the same division, since the order indexes the heights.
 */
#include "kernel/corner_elbows.hpp"

#include "kernel/geometry_helpers.hpp"
#include "kernel/stations.hpp"

#include <algorithm>
#include <cmath>

namespace pf {

// Walks once around the section, from station m through the throat at 0, across the other straight
// part, through the heel at nSt - 1 and back to m. For (11, 4, 5, 6) this gives 21 lines: 5, 4 to
// 0, 1 to 4, 5, 6 to 10, 9 to 6, 5. Stations s, m and b bound the halves of a straight part, so a
// step between two of them measures ext / 2 and other steps measure pitch. Here that makes 16
// pitches plus 2 ext.
StadiumSeq stadiumSeq(int nSt, int s, int m, int b, double pitch, double ext) {
  StadiumSeq q;
  q.idx.reserve(static_cast<size_t>(std::max(0, 2 * s + 2 * (nSt - b) + 3)));
  q.idx.push_back(m);
  for (int j = s; j >= 0; --j)
    q.idx.push_back(j);
  for (int j = 1; j <= s; ++j)
    q.idx.push_back(j);
  q.idx.push_back(m);
  q.idx.push_back(b);
  for (int j = b + 1; j < nSt; ++j)
    q.idx.push_back(j);
  for (int j = nSt - 2; j > b; --j)
    q.idx.push_back(j);
  q.idx.push_back(b);
  q.idx.push_back(m);
  const auto special = [&](int j) { return j == s || j == m || j == b; };
  q.pos.reserve(q.idx.size());
  q.pos.push_back(0);
  for (size_t k = 1; k < q.idx.size(); ++k)
    q.pos.push_back(q.pos.back() + (special(q.idx[k]) && special(q.idx[k - 1]) ? ext / 2 : pitch));
  return q;
}

std::vector<double> endDistances(double r, int n) {
  std::vector<double> xe;
  xe.reserve(static_cast<size_t>(std::max(0, n / 2 + 1)));
  // Station 0 lies at distance 0, station n / 4 at r and station n / 2 at the full diameter.
  for (int j = 0; j <= n / 2; ++j)
    xe.push_back(r * (1 - cosd(360.0 * j / n)));
  return xe;
}

namespace {

// The stadium's distances from the end distances xe of its round part: the quarter round, the two steps
// of half the widening, and the rest of the round beyond the widening.
std::vector<double> stadiumOf(const std::vector<double>& xe, double r, double ext, int n) {
  // Counts the stations from the throat up to the side at distance r, so n must be divisible by 4.
  // For n 16 that is 5 of 9 stations; the two inserted ones make 11, matching stadiumSeq(11, 4, 5,
  // 6).
  const auto quarter = static_cast<size_t>(n / 4) + 1;
  std::vector<double> x;
  x.reserve(xe.size() + 2);
  x.assign(xe.begin(), xe.begin() + static_cast<std::ptrdiff_t>(quarter));
  x.push_back(r + ext / 2);
  x.push_back(r + ext);
  for (size_t j = quarter; j < xe.size(); ++j)
    x.push_back(xe[j] + ext);
  return x;
}

} // namespace

std::vector<double> stadiumDistances(double r, double ext, int n) {
  return stadiumOf(endDistances(r, n), r, ext, n);
}

namespace {

std::vector<double> linear(const std::vector<double>& x, double slope, double base) {
  std::vector<double> out;
  out.reserve(x.size());
  for (double v : x)
    out.push_back(slope * v + base);
  return out;
}

} // namespace

// Models the sharp-throat elbow. The end's miter fixes the length diag of the joint's slant, and
// the centre gores must meet it across their larger width Rh. He has to stay below D, or the two
// end angles use up the whole 90 degrees.
DoorModel calcDoor(const DoorInput& in) {
  DoorModel m;
  m.D = in.Cb / PI;
  m.r = m.D / 2;
  m.diag = std::sqrt(m.D * m.D + in.He * in.He);
  m.edgeDeg = std::acos(std::min(1.0, m.D / m.diag)) / RAD;
  m.heartDeg = 90 - 2 * m.edgeDeg;
  m.ext = (in.Ch - in.Cb) / 2;
  m.Rh = m.D + m.ext;
  m.full = m.Rh * m.heartDeg * RAD;
  // Gives the widened half gore the same slant as the end: c11² + Rh² = D² + He². Without widening
  // c11 equals He; once Rh reaches diag it is held at 0.
  m.c11 = std::sqrt(std::max(0.0, m.diag * m.diag - m.Rh * m.Rh));
  // The two outermost half gores take c11 each, and the other 2 (nh - 1) halves share the rest of
  // the arc. With full 100, c11 20 and nh 3, p12 is 15, c9 is 35 and c10 is 30.
  m.p12 = in.nh > 1 ? (m.full - 2 * m.c11) / (in.nh - 1) / 2 : 0;
  m.c9 = m.c11 + m.p12;
  m.c10 = m.full - 2 * m.c9;
  const double dpl = m.heartDeg / m.full;
  m.F8 = m.c9 * dpl;
  m.F9 = m.heartDeg - 2 * m.c9 * dpl;
  // A straight miter from 0 at the throat to He at the heel; the end carries no bite.
  const std::vector<double> xe = endDistances(m.r, 16);
  m.edge = linear(xe, in.He / m.D, 0);
  m.edgeAdd = std::max(0.0, in.ea);
  const std::vector<double> x = stadiumOf(xe, m.r, m.ext, 16);
  // The distances end at Rh, so the heights run from in.a at the throat to c11 + in.a at the heel.
  m.halfEdge = linear(x, m.c11 / m.Rh, in.a);
  m.halfCenter = linear(x, m.p12 / m.Rh, in.a);
  m.pitch = in.Cb / 16;
  m.seqEdge = seqSide(16);
  m.heart = stadiumSeq(11, 4, 5, 6, m.pitch, m.ext);
  return m;
}

Cold12Model calcCold12(const Cold12Input& in) {
  Cold12Model m;
  m.De = in.Cp / PI;
  const double re = m.De / 2, Dh = in.Ch / PI;
  m.ext = in.Dd - m.De;
  m.N6 = in.ao / in.nh / 2;
  m.O6 = in.ai / in.nh / 2;
  // Gore heights grow with the turning radius, so O6 / R = N6 / (R + Dd). With O6 5, N6 30 and Dd
  // 100, R is 20. If the outer height is not larger there is no such centre, and 0 is used.
  m.turnInsideR = m.N6 > m.O6 ? m.O6 * in.Dd / (m.N6 - m.O6) : 0;
  m.turnCenterR = m.turnInsideR + in.Dd / 2;
  // The end's outer height that meets the centre half gore at the joint.
  m.ho = std::sqrt(std::max(0.0, m.N6 * m.N6 + Dh * Dh - m.De * m.De));
  const std::vector<double> xe = endDistances(re, 12);
  m.edge = linear(xe, (m.ho - in.hi) / m.De, in.hi + in.a);
  m.heart = linear(stadiumOf(xe, re, m.ext, 12), (m.N6 - m.O6) / in.Dd, m.O6 + in.a);
  m.pitch = in.Cp / 12;
  m.seqEdge = seqSide(12);
  m.heartSeq = stadiumSeq(9, 3, 4, 5, m.pitch, m.ext);
  return m;
}

Cold16Model calcCold16(const Cold16Input& in) {
  Cold16Model m;
  m.D = in.Cp / PI;
  const double r = m.D / 2;
  m.Dc = (in.Cc - in.Cp) / 2 + m.D;
  m.ext = m.Dc - m.D;
  const double J = in.ai / in.nh / 2, K = in.ao / in.nh / 2;
  m.turnInsideR = K > J ? J * m.Dc / (K - J) : 0;
  m.turnCenterR = m.turnInsideR + m.Dc / 2;
  // The inner expression equals the arcsine of D / Dc in degrees. Flooring it rounds the end angle
  // up to a whole degree: a ratio of 0.95 gives 71.8, hence 19 for the end and 52 for the centre.
  // The heights below do not depend on these reference values.
  m.refEdgeDeg = 90 - std::floor(std::acos(std::sqrt(std::max(0.0, m.Dc * m.Dc - m.D * m.D)) / m.Dc) / RAD);
  m.refHeartDeg = 90 - 2 * m.refEdgeDeg;
  m.refArc = m.refHeartDeg / 90 * m.Dc * PI / 2;
  // The end heights are shared out over the end gores and carry no bite.
  const std::vector<double> xe = endDistances(r, 16);
  m.edge = linear(xe, (in.ho - in.hi) / in.ne / m.D, in.hi / in.ne);
  const std::vector<double> x = stadiumOf(xe, r, m.ext, 16);
  m.center = linear(x, (K - J) / m.Dc, J + in.a);
  m.linkEdge = linear(x, in.he / m.Dc, in.a);
  m.linkCenter = linear(x, in.hc / m.Dc, in.a);
  m.pitch = in.Cp / 16;
  m.seqEdge = seqSide(16);
  m.heartSeq = stadiumSeq(11, 4, 5, 6, m.pitch, m.ext);
  return m;
}

namespace {

// Leaves profile.lo unset, so the page gets a straight bottom edge lying drop below the zero line.
VariantPage endPage(const std::vector<int>& seq, double pitch, const std::vector<double>& heights, double r,
                    double drop, double seam) {
  VariantPage p;
  p.profile.pos.reserve(seq.size());
  for (size_t k = 0; k < seq.size(); ++k)
    p.profile.pos.push_back(static_cast<double>(k) * pitch);
  p.profile.idx = seq;
  p.profile.hi = heights;
  p.profile.botDrop = drop;
  p.profile.endLap = seam;
  p.r = r;
  p.C = pitch * static_cast<double>(seq.size() - 1);
  return p;
}

VariantPage centrePage(const StadiumSeq& q, const std::vector<double>& hi, const std::vector<double>& lo,
                       double C, double ext, double seam) {
  VariantPage p;
  p.stadium = true;
  p.profile.pos = q.pos;
  p.profile.idx = q.idx;
  p.profile.hi = hi;
  p.profile.lo = lo;
  p.profile.endLap = seam;
  p.C = C;
  p.ext = ext;
  return p;
}

// Runs last because the width is read from the finished positions and seam lap.
VariantPage measured(VariantPage p) {
  p.cutWidth = profileCutWidth(p.profile);
  return p;
}

} // namespace

VariantPage elbowVariantPattern(const DoorModel& m, VariantMode mode, double seam) {
  if (mode == VariantMode::Edge) return measured(endPage(m.seqEdge, m.pitch, m.edge, m.r, m.edgeAdd, seam));
  // A link gore has a different edge on each side: the top fits the joint to the end, the bottom
  // fits the next centre gore. A centre gore uses halfCenter on both.
  const std::vector<double>& top = mode == VariantMode::Link ? m.halfEdge : m.halfCenter;
  return measured(centrePage(m.heart, top, m.halfCenter, 16 * m.pitch, m.ext, seam));
}

// This model has no link heights, so Link and Center give the same page.
VariantPage elbowVariantPattern(const Cold12Model& m, VariantMode mode, double seam) {
  if (mode == VariantMode::Edge) return measured(endPage(m.seqEdge, m.pitch, m.edge, m.De / 2, 0, seam));
  return measured(centrePage(m.heartSeq, m.heart, m.heart, 12 * m.pitch, m.ext, seam));
}

VariantPage elbowVariantPattern(const Cold16Model& m, VariantMode mode, double seam) {
  if (mode == VariantMode::Edge) return measured(endPage(m.seqEdge, m.pitch, m.edge, m.D / 2, 0, seam));
  if (mode == VariantMode::Link)
    return measured(centrePage(m.heartSeq, m.linkEdge, m.linkCenter, 16 * m.pitch, m.ext, seam));
  return measured(centrePage(m.heartSeq, m.center, m.center, 16 * m.pitch, m.ext, seam));
}

std::vector<DrawPrim> elbowVariantCutPiece(const VariantPage& page) {
  return profileCutPrims(page.profile);
}

} // namespace pf
