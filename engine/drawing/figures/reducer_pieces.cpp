/*
 * Draws two kinds of reducer blank, one developed as a sector about an apex and one laid out as
 * triangles between 24 stations, each either flat or on its way to the formed shape. The entry
 * functions reducer and tri check array sizes first and return an empty drawing with the frame's
 * id on a mismatch, because the drawing code indexes the arrays directly. A tau above 0.001
 * selects the solid; otherwise the flat page gets its outline, element lines, band seams,
 * information rows and numbered dimensions.
 */
#include "drawing/figures/reducer_pieces.hpp"

#include "base/number_format.hpp"
#include "drawing/dwg.hpp"
#include "drawing/mesh.hpp"
#include "drawing/solid.hpp"
#include "drawing/style.hpp"
#include "kernel/geometry_helpers.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace pf::drawing {
namespace {

// The step between adjacent stations is measured straight across the round end of the formed reducer,
// not along the flat arc; the names say so.
const std::string LARGE_STEP = "Large-end 3D chord step";
const std::string SMALL_STEP = "Small-end 3D chord step";

std::string num(int v) {
  return std::to_string(v);
}

// p moved by k along the ray from the origin (the apex) through it.
P2 outward(P2 p, double k) {
  // (3, 4) moved by 5 has l = 5 and is scaled by 10 / 5 to (6, 8). A point on the apex has no
  // direction and is returned unchanged.
  const double l = v2::len(p);
  return l > 0 ? v2::mul(p, (l + k) / l) : p;
}

void seg(Dwg& d, P2 a, P2 b, const Style& st) {
  d.line(a.x, a.y, b.x, b.y, st);
}

Drawing reducerFlat(const ReducerFigure& fig, const NumText& f, const DrawingFrame& frame) {
  const ReducerModel& m = fig.m;
  const ReducerShape& sh = fig.sh;
  const SectorPiece& spc = fig.spc;
  // n counts the gaps, so there are n + 1 lines, and line n is the seam again on the other edge of
  // the sheet. With n = 24, sh.inn, sh.out and m.st must each hold 25 entries.
  const int n = static_cast<int>(m.dev.size()) - 1;
  const BBox& pb = spc.box;
  const double sp = std::max(pb.w, pb.h), tk = sp / 60;
  const Styles st = STY(sp);
  Dwg d(frame);
  sectorDraw(d, sp, spc, "Outline after allowances (cut line)", fig.rows);

  for (int i = 0; i <= n; ++i) {
    const auto ii = static_cast<size_t>(i);
    const P2 a = sh.inn[ii], b = sh.out[ii];
    if (i == 0 || i == n)
      seg(d, a, b, drawnOnly(st.seam));
    else
      seg(d, a, b, st.thin);
    const auto& s = m.st[ii];
    const std::string title = i == n ? "Element line 1 (other side of seam)"
                                     : "Element line " + num(i + 1) + " · " + fmt(s.deg, 1) + "°";
    d.hot({{a.x, a.y, b.x, b.y}}, title,
          {{"Large-end length", f(s.Lb)}, {"Small-end length", f(s.Ls)}, {"Net length", f(s.Lu)}}, {b});
  }
  d.hot(segsOf(sh.outer), "Large-end edge (flat outer edge)",
        {{LARGE_STEP, f(m.stepB)}, {"Large apex height", f(m.Hb)}});
  d.hot(segsOf(sh.inner), "Small-end edge (flat inner edge)",
        {{SMALL_STEP, f(m.stepS)}, {"Small apex height", f(m.Hs)}});

  // Band 1 starts at the main seam, so only the parts - 1 inner seams are drawn: 3 parts give 120°
  // and 240°. reducerDevAt is asked for the exact angle, so a seam need not fall on an element
  // line.
  for (int k = 1; k < fig.parts; ++k) {
    const double t = 2 * PI * k / fig.parts;
    const DevPoint p = reducerDevAt(m, t);
    const P2 a = spc.P(p.Ls, p.phi), b = spc.P(p.Lb, p.phi);
    seg(d, a, b, drawnOnly(st.seam));
    d.hot({{a.x, a.y, b.x, b.y}}, "Band " + num(k + 1) + " seam · " + fmt(t / RAD, 1) + "°",
          {{"Large-end length", f(p.Lb)}, {"Small-end length", f(p.Ls)}});
  }

  const int step = n > 16 ? static_cast<int>(std::lround(n / 8.0)) : n > 8 ? 2 : 1;
  for (int i = 0; i < n; i += step) {
    const P2 p = outward(sh.out[static_cast<size_t>(i)], 1.3 * tk);
    d.txt(p.x, p.y, num(i + 1), {.colour = "ink-3", .size = 0.6});
  }
  const auto mid = static_cast<size_t>(std::lround(n / 2.0));
  d.txt((sh.inn[mid].x + sh.out[mid].x) / 2, (sh.inn[mid].y + sh.out[mid].y) / 2,
        "Element line " + num(static_cast<int>(mid) + 1), {.colour = "accent", .size = 0.62});

  int no = 0;
  const BBox& nb = sh.box;
  // The dimensions give the size of sh.box but stand clear of whichever box reaches farther, so
  // the allowances do not run into them.
  const double yB = std::max(pb.y1, nb.y1) + 2.2 * tk, xR = std::max(pb.x1, nb.x1) + 2.2 * tk;
  d.dim(nb.x0, yB, nb.x1, yB, "Overall width " + f(nb.w), {.side = 1.3, .callout = ++no});
  d.dim(xR, nb.y0, xR, nb.y1, "Overall height " + f(nb.h), {.side = -1.3, .rotate = true, .callout = ++no});
  if (n >= 1) {
    // The side is chosen relative to the apex at the origin. The small end below uses the opposite
    // sign, so that both dimensions fall outside the sheet.
    const double sb = awayS(sh.out[0], sh.out[1], {0, 0});
    d.dim(sh.out[0].x, sh.out[0].y, sh.out[1].x, sh.out[1].y, LARGE_STEP + " " + f(m.stepB),
          {.side = 1.3 * sb, .offset = 1.6 * sb, .rotate = true, .callout = ++no});
    const double ss = -awayS(sh.inn[0], sh.inn[1], {0, 0});
    d.dim(sh.inn[0].x, sh.inn[0].y, sh.inn[1].x, sh.inn[1].y, SMALL_STEP + " " + f(m.stepS),
          {.side = 1.3 * ss, .offset = 1.6 * ss, .rotate = true, .callout = ++no});
  }
  return d.out(0.05);
}

Drawing triFlat(const TriFigure& fig, const NumText& f, const DrawingFrame& frame) {
  const TriModel& m = fig.m;
  const TriLayout& L = fig.flat;
  const Allowances& al = L.al;
  const double sp = std::max(1.2 * m.R, 1.2 * m.lines[12]), tk = sp / 60;
  const Styles st = STY(sp);
  const Style ref = REF(sp);
  Dwg d(frame);
  d.poly(L.outline.points, st.net, true);
  // Without allowances the net outline would only repeat the cut line. S is appended in reverse so
  // that the loop closes without crossing itself.
  if (al.ab != 0 || al.as != 0 || al.lap != 0) {
    std::vector<P2> net = L.B;
    net.insert(net.end(), L.S.rbegin(), L.S.rend());
    d.poly(net, ref, true);
  }
  d.hot(segsOf(L.outline.points, true), "Outline after allowances (cut line)",
        {{"Large-end allowance", f(al.ab)},
         {"Small-end allowance", f(al.as)},
         {"Circumferential seam lap (each side)", f(al.lap)}});

  const auto angle = [](int station) { return fmt(15.0 * (station - 1), 0) + "°"; };
  for (int k = 1; k < fig.parts; ++k) {
    const auto i = static_cast<int>(std::lround(static_cast<double>(L.Lz) * k / fig.parts));
    const int station = i <= 12 ? 13 - i : 37 - i;
    const int sym = station <= 13 ? station : 26 - station;
    const P2 a = L.B[static_cast<size_t>(i)], b = L.S[static_cast<size_t>(i)];
    seg(d, a, b, drawnOnly(st.seam));
    d.hot({{a.x, a.y, b.x, b.y}}, "Band " + num(k + 1) + " gore seam · Station " + num(station),
          {{"Length", f(m.lines[static_cast<size_t>(sym) - 1])}, {"Angle", angle(station)}});
  }

  seg(d, L.B[0], L.S[0], drawnOnly(st.seam));
  const auto z = static_cast<size_t>(L.Lz);
  for (size_t i = 1; i <= 12; ++i) {
    const int stn = 13 - static_cast<int>(i);
    const double len = m.lines[static_cast<size_t>(stn) - 1], dg = m.diag[static_cast<size_t>(stn) - 1];
    const Rows lineRows{
        {"Length", f(len)}, {"With allowance", f(len + al.ab + al.as)}, {"Angle", angle(stn)}};
    const std::string diagName =
        "Diagonal " + num(stn) + " (large " + num(stn) + " → small " + num(stn + 1) + ")";
    seg(d, L.B[i], L.S[i], st.thin);
    d.hot({{L.B[i].x, L.B[i].y, L.S[i].x, L.S[i].y}}, "True-length line " + num(stn), lineRows);
    seg(d, L.B[i], L.S[i - 1], st.thin);
    d.hot({{L.B[i].x, L.B[i].y, L.S[i - 1].x, L.S[i - 1].y}}, diagName, {{"Length", f(dg)}});
    const size_t j = z - i; // the same lines on the half folded across line 1
    seg(d, L.B[j], L.S[j + 1], st.thin);
    d.hot({{L.B[j].x, L.B[j].y, L.S[j + 1].x, L.S[j + 1].y}}, "Diagonal " + num(stn) + " (folded half)",
          {{"Length", f(dg)}});
    if (stn != 1) {
      seg(d, L.B[j], L.S[j], st.thin);
      d.hot({{L.B[j].x, L.B[j].y, L.S[j].x, L.S[j].y}}, "True-length line " + num(stn) + " (folded half)",
            lineRows);
    }
  }
  d.hot(segsOf(L.B), "Large-end edge",
        {{"Large end, 24 divisions", f(m.arcB)}, {"Large-end circumference", f(24 * m.arcB)}});
  d.hot(segsOf(L.S), "Small-end edge",
        {{"Small end, 24 divisions", f(m.arcS)}, {"Small-end circumference", f(24 * m.arcS)}});

  int no = 0;
  const P2 o{0, 0};
  const double sb = awayS(L.B[11], L.B[12], o);
  d.dim(L.B[11].x, L.B[11].y, L.B[12].x, L.B[12].y, "Large end 24 divisions " + f(m.arcB),
        {.side = 1.3 * sb, .offset = 1.6 * sb, .rotate = true, .callout = ++no});
  const double ss = -awayS(L.S[11], L.S[12], o);
  d.dim(L.S[11].x, L.S[11].y, L.S[12].x, L.S[12].y, "Small end 24 divisions " + f(m.arcS),
        {.side = 1.3 * ss, .offset = 1.6 * ss, .rotate = true, .callout = ++no});
  d.dim(L.B[0].x, L.B[0].y, L.S[0].x, L.S[0].y, "Centerline (true-length line 13) " + f(m.lines[12]),
        {.side = -1.3, .rotate = true, .callout = ++no});
  const P2 u1 = v2::unit(v2::sub(L.B[12], L.S[12]));
  const P2 t1 = v2::add(L.B[12], v2::mul(u1, 1.6 * tk));
  d.txt(t1.x, t1.y, "Station 1 (slanted side)", {.colour = "accent", .size = 0.62});
  d.txt(L.B[0].x, L.B[0].y - 1.6 * tk, "Station 13 (vertical side)", {.colour = "accent", .size = 0.62});
  return d.out(0.05);
}

// Puts a sheet point in the plane z = 0 with y negated. The grid rows and the lap corners both go
// through it, so they keep the same orientation.
P3 flat3(P2 p) {
  return {p.x, -p.y, 0};
}

Drawing triSolid(const TriFigure& fig, const FigureView& v) {
  const TriModel& m = fig.m;
  const TriLayout& L = fig.flat;
  const Allowances& al = L.al;
  const size_t cols = L.B.size();
  Grid flat(2), formed(2);
  std::vector<P3> B3, S3;
  for (size_t i = 0; i < cols; ++i) {
    // Index 0 is at 180°, 12 at 0°, 18 at -90° and 24 at -180°, so the first and last columns meet
    // at the seam.
    const double th =
        (i <= 12 ? 180.0 - 15.0 * static_cast<double>(i) : -15.0 * (static_cast<double>(i) - 12)) * RAD;
    const P3 b{m.R * std::cos(th), m.R * std::sin(th), 0};
    const P3 s{m.r * std::cos(th) - m.X, m.r * std::sin(th), m.h};
    // e runs from the small end to the large end. Scaled to unit length it carries the allowances
    // along the line, al.ab beyond the large edge and al.as beyond the small one; a zero-length
    // line is left unextended.
    const P3 e{b.x - s.x, b.y - s.y, b.z - s.z};
    const double l = std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z);
    const double k = l > 0 ? 1 / l : 0;
    B3.push_back({b.x + e.x * k * al.ab, b.y + e.y * k * al.ab, b.z + e.z * k * al.ab});
    S3.push_back({s.x - e.x * k * al.as, s.y - e.y * k * al.as, s.z - e.z * k * al.as});
    flat[0].push_back(flat3(L.Se[i]));
    flat[1].push_back(flat3(L.Be[i]));
  }
  // Row 0 is the small end and row 1 the large end in both grids; the blend pairs them by
  // position, so the order must match.
  formed[0] = S3;
  formed[1] = B3;
  SolidOpt so;
  so.yaw = v.yaw;
  so.el = v.el;
  so.seg = true;
  if (al.lap > 0 && cols >= 2) {
    // Each end-seam lap rides on the triangle next to its seam.
    const auto strip = [&](size_t i, size_t j, P2 nrm) {
      // The triangle's flat and formed corners define an affine map. Applied to the lap corners
      // outside the triangle, it keeps the formed lap in the plane of that facet.
      const auto map = affMap(L.Se[i], L.Be[i], L.Be[j], S3[i], B3[i], B3[j]);
      SolidPoly poly;
      poly.k = 0.9;
      for (const P2 q :
           {L.Se[i], L.Be[i], v2::add(L.Be[i], v2::mul(nrm, al.lap)), v2::add(L.Se[i], v2::mul(nrm, al.lap))})
        poly.p.push_back(lerp3(flat3(q), map(q), v.tau));
      so.polys.push_back(std::move(poly));
    };
    // The second index is the neighbouring column inwards, so each strip takes its plane from the
    // sheet side of its own seam.
    strip(0, 1, L.n0);
    strip(cols - 1, cols - 2, L.nL);
  }
  return solid(morphRows(flat, formed, v.tau), so, v.frame);
}

} // namespace

Drawing reducer(const ReducerFigure& fig, const NumText& f, const FigureView& v) {
  if (fig.m.dev.size() < 2 || fig.sh.out.size() != fig.m.dev.size()) return Drawing{.id = v.frame.id};
  if (v.tau > 0.001) {
    std::vector<double> thin;
    for (const auto& p : fig.m.dev)
      thin.push_back(p.phi);
    return sectorSolid(fig.spc, fig.m.totalAngle, v, 0, thin);
  }
  return reducerFlat(fig, f, v.frame);
}

// 25 points are 24 divisions with the seam counted at both ends, 13 lines are one symmetric half
// with both border stations, and 12 diagonals lie between them. Fixed positions such as lines[12]
// and B[12] depend on these sizes.
Drawing tri(const TriFigure& fig, const NumText& f, const FigureView& v) {
  if (fig.flat.B.size() != 25 || fig.m.lines.size() != 13 || fig.m.diag.size() != 12)
    return Drawing{.id = v.frame.id};
  return v.tau > 0.001 ? triSolid(fig, v) : triFlat(fig, f, v.frame);
}

} // namespace pf::drawing
