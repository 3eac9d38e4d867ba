/*
 * Draws a piece cut from a ring sector, either flat with its dimensions or as a solid, depending
 * on the view's tau. The three public functions first turn away a piece that hasPiece rejects,
 * then call sectorSolid for tau above 0.001 and their own flat routine otherwise. The flat
 * routines share one pattern: sectorDraw lays down the piece, hot regions carrying rows of values
 * go over its net edges, and numbered dimensions and texts follow outside or beside it. Gaps come
 * from tk, a sixtieth of the span sp, so the layout keeps its proportions at any piece size.
 */
#include "drawing/figures/cone_pieces.hpp"

#include "base/number_format.hpp"
#include "drawing/dwg.hpp"
#include "drawing/style.hpp"
#include "kernel/geometry_helpers.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace pf::drawing {
namespace {

std::string num(int v) {
  return std::to_string(v);
}

void dimOn(Dwg& d, P2 a, P2 b, const std::string& label, DimOpt o) {
  d.dim(a.x, a.y, b.x, b.y, label, o);
}

std::array<double, 4> segOf(const P2 (&s)[2]) {
  return {s[0].x, s[0].y, s[1].x, s[1].y};
}

// The angle of a -> b in degrees, folded into (-90, 90] so the text reads upright.
double upright(P2 a, P2 b) {
  // atan2 stays within -180 to 180 degrees, so a single half turn is enough: a direction of 135°
  // becomes -45°, and exactly -90° becomes 90°.
  double deg = std::atan2(b.y - a.y, b.x - a.x) / RAD;
  if (deg > 90) deg -= 180;
  if (deg <= -90) deg += 180;
  return deg;
}

// Three points are the least that enclose an area. When this fails, the public functions return a
// drawing that carries nothing but the frame id.
bool hasPiece(const SectorPiece& spc) {
  return spc.outline.size() >= 3 && !spc.cols.empty();
}

// Draws the whole fan with its apex at the origin. Points on it come from spc.P(radius, angle),
// with angle 0 on one edge and A on the other.
Drawing coneFlat(const ConeFigure& fig, const NumText& f, const DrawingFrame& frame) {
  const ConeModel& c = fig.c;
  const SectorPiece& spc = fig.spc;
  const BBox& box = spc.box;
  const double A = spc.A;
  // The large radius counts towards the span because the axis lines run back to the apex, which
  // can lie well outside the piece's box. With rb = 1000 and a box of 900 x 400, sp is 1150 and tk
  // about 19.
  const double sp = std::max(1.15 * c.rb, std::max(box.w, box.h)), tk = sp / 60;
  const Styles st = STY(sp);
  Dwg d(frame);
  sectorDraw(d, sp, spc, "Outline after allowances (cut line)", fig.rows);

  const P2 o{0, 0}, b0 = spc.P(c.rb, 0), b1 = spc.P(c.rb, A), s0 = spc.P(c.rs, 0), s1 = spc.P(c.rs, A);
  d.line(o.x, o.y, b0.x, b0.y, st.axis);
  d.line(o.x, o.y, b1.x, b1.y, st.axis);
  d.dot(0, 0, sp / 110);
  // Both edges run from rs to rb and so have the same net length, which lets one set of rows serve
  // the two of them.
  const Rows edgeRows{{"Large r (apex → large end)", f(c.rb)},
                      {"Small r (apex → small end)", f(c.rs)},
                      {"Net length", f(c.rb - c.rs)}};
  d.hot({segOf(spc.seam0)}, "Sector edge (element line)", edgeRows);
  d.hot({segOf(spc.seam1)}, "Sector edge (element line)", edgeRows);
  d.hot(segsOf(spc.netOuter), "Large-end arc",
        {{"Arc length (large-end circumference)", f(c.rb * A)}, {"Large chord", f(c.chordB)}});
  d.hot(segsOf(spc.netInner), "Small-end arc",
        {{"Arc length (small-end circumference)", f(c.rs * A)}, {"Small chord", f(c.chordS)}});
  // The apex has no segments to point at, so the segment list stays empty and the origin is passed
  // as a single hot point.
  d.hot({}, "Apex", {{"Flat angle (deg)", fmt(c.angDeg, 2)}}, {o});

  // The loop leaves out k = 0 and k = parts, which are the sector's own edges. An angle A of 270°
  // in 3 parts gives seams at 90° and 180°; with one part nothing is drawn.
  for (int k = 1; k < fig.parts; ++k) {
    const double phi = A * k / fig.parts;
    const P2 a = spc.P(c.rs, phi), b = spc.P(c.rb, phi);
    d.line(a.x, a.y, b.x, b.y, drawnOnly(st.seam));
    d.hot({{a.x, a.y, b.x, b.y}}, "Band " + num(k + 1) + " seam · flat angle " + fmt(phi / RAD, 1) + "°",
          {{"Large r arc length", f(A * c.rb / fig.parts)}, {"Small r arc length", f(A * c.rs / fig.parts)}});
  }

  // Callouts are numbered in the order of the calls, so moving or inserting one renumbers those
  // after it. Here they run from 1 for the large chord to 6 for the stock width.
  int no = 0;
  // The two chords lie close together on a short fan: each text goes on the side away from the other.
  dimOn(d, b0, b1, "Large chord " + f(c.chordB), {.side = -1.1, .callout = ++no});
  dimOn(d, s0, s1, "Small chord " + f(c.chordS), {.side = 1.2, .callout = ++no});
  const double xR = box.x1 + 2.5 * tk;
  d.dim(xR, box.y0, xR, box.y1, "Total stock height " + f(box.h),
        {.side = -1.3, .rotate = true, .callout = ++no});
  // The text sits on the axis line between the apex and the small end, 55% of the way out: 220
  // from the apex when rs is 400. upright tilts it along that line without turning it upside down.
  const P2 at = v2::mul(s0, 0.55);
  d.txt(at.x, at.y, "Large r " + f(c.rb) + " · small r " + f(c.rs),
        {.size = 0.7, .dy = -0.9, .rot = upright(o, s0), .callout = ++no});
  d.txt(0, 2.2 * tk, "Flat angle " + fmt(c.angDeg, 1) + "°", {.size = 0.74, .callout = ++no});
  const double yB = box.y1 + 2.6 * tk;
  d.dim(box.x0, yB, box.x1, yB, "Stock width " + f(box.w), {.side = 1.3, .callout = ++no});
  return d.out(0.05);
}

// Draws one panel inside its stock rectangle. The outer radius rout carries the bottom arc of the
// course and the inner radius rin the top arc, so the labels follow the formed course and not the
// position on the sheet.
Drawing bandsFlat(const BandsFigure& fig, const NumText& f, const DrawingFrame& frame) {
  const CourseRow& b = fig.b;
  const SectorPiece& spc = fig.spc;
  const BBox& box = spc.box;
  const double A = spc.A;
  // The slant length sets a lower limit to the span, so a small panel still gets room for its
  // texts. A slant of 500 with a box of 900 x 520 gives max(1600, 1035) = 1600.
  const double sp = std::max(3.2 * b.c, 1.15 * std::max(box.w, box.h)), tk = sp / 60;
  Dwg d(frame);
  // The stock rectangle goes in before the sector, so the piece comes after it in drawing order.
  // It is the same box that the width and height dimensions measure.
  d.poly({{box.x0, box.y0}, {box.x1, box.y0}, {box.x1, box.y1}, {box.x0, box.y1}},
         Style{"none", "ink-3", sp / 500, "", 0.55, 1, std::nullopt}, true);
  const std::string m = num(b.m);
  sectorDraw(d, sp, spc, "Band " + m + " - single piece (incl. allowances, laps)", fig.rows);
  // The arc and chord belong to one piece, while the circumference and the diameter derived from
  // it belong to the full course: Clo = 3141.6 gives a diameter of 1000.
  d.hot(segsOf(spc.netOuter), "Band " + m + " · lower arc (large end)",
        {{"Net arc length per piece", f(b.arcLo)},
         {"Chord length per piece", f(b.chordLo)},
         {"Bottom circumference", f(b.Clo)},
         {"Bottom diameter", f(b.Clo / PI)}});
  d.hot(segsOf(spc.netInner), "Band " + m + " band · Top arc (small end)",
        {{"Net arc length per piece", f(b.arcHi)},
         {"Chord length per piece", f(b.chordHi)},
         {"Top circumference", f(b.Chi)},
         {"Top diameter", f(b.Chi / PI)}});
  const Rows edgeRows{{"Slant length", f(b.c)}, {"Material height per band", f(box.h)}};
  d.hot({segOf(spc.seam0)}, "Piece edge", edgeRows);
  d.hot({segOf(spc.seam1)}, "Piece edge", edgeRows);

  int no = 0;
  const double xR = box.x1 + 2.2 * tk;
  d.dim(xR, box.y0, xR, box.y1, "Stock per band, top to bottom " + f(box.h),
        {.side = -1.3, .rotate = true, .callout = ++no});
  // All three points lie on the panel's middle line at A / 2: on the outer arc, on the inner arc
  // and halfway between them for the slant text.
  const P2 top = spc.P(b.rout, A / 2), low = spc.P(b.rin, A / 2), mid = spc.P((b.rin + b.rout) / 2, A / 2);
  d.txt(top.x, top.y, "Bottom arc per piece " + f(b.arcLo),
        {.colour = "accent", .size = 0.74, .dy = -1.3, .callout = ++no});
  d.txt(low.x, low.y, "Top arc per piece " + f(b.arcHi),
        {.colour = "accent", .size = 0.74, .dy = 1.4, .callout = ++no});
  const double yB = box.y1 + 2.4 * tk;
  d.dim(box.x0, yB, box.x1, yB, "Stock width per piece " + f(box.w), {.side = 1.3, .callout = ++no});
  d.txt(mid.x, mid.y, "Slant length " + f(b.c), {.colour = "ink-3", .size = 0.66});
  return d.out(0.05);
}

Drawing capFlat(const CapFigure& fig, const NumText& f, const DrawingFrame& frame) {
  const CapRing& r = fig.r;
  const SectorPiece& spc = fig.spc;
  const BBox& box = spc.box;
  const double A = spc.A;
  const double sp = std::max(3.2 * r.ds, 1.15 * std::max(box.w, box.h)), tk = sp / 60;
  Dwg d(frame);
  const std::string m = num(r.m);
  sectorDraw(d, sp, spc, "Band " + m + " gore flat pattern (incl. seam allowance, lap)", fig.rows);
  d.hot(segsOf(spc.netOuter), "Band " + m + " gore · Large end",
        {{"Gore width (arc length)", f(r.bw)}, {"Chord", f(r.chordB)}, {"Unfolded radius", f(r.rout)}});
  // On a pole ring the small end is a single point, so a hot point at the origin with width 0
  // takes the place of the inner arc.
  if (r.pole)
    d.hot({}, "Band " + m + " gore · Pole", {{"Small-end gore width", f(0)}}, {{0, 0}});
  else
    d.hot(segsOf(spc.netInner), "Band " + m + " gore · Small end",
          {{"Gore width (arc length)", f(r.sw)}, {"Chord", f(r.chordS)}, {"Unfolded radius", f(r.rin)}});

  int no = 0;
  dimOn(d, spc.P(r.rout, 0), spc.P(r.rout, A), "Large end chord " + f(r.chordB),
        {.side = 1.1, .callout = ++no});
  // Without a small-end chord the later callouts move up by one: the gore length is number 2 on a
  // pole ring and number 3 on the others.
  if (!r.pole)
    dimOn(d, spc.P(r.rin, 0), spc.P(r.rin, A), "Small end chord " + f(r.chordS),
          {.side = -1.2, .callout = ++no});
  const P2 a = spc.P(r.rin, A), b = spc.P(r.rout, A);
  // The sign s is taken from the edge and a reference point on the y axis at minus the mean
  // radius, (0, -650) for radii 400 and 900. It multiplies both side and offset, so the text and
  // the dimension line change sides together.
  const double s = awayS(a, b, {0, -(r.rin + r.rout) / 2});
  dimOn(d, a, b, "Arc length per gore " + f(r.ds),
        {.side = 1.3 * s, .offset = 2 * s, .rotate = true, .callout = ++no});
  const double yB = box.y1 + 3 * tk, xR = box.x1 + 3 * tk;
  d.dim(box.x0, yB, box.x1, yB, "Single gore stock width " + f(box.w), {.side = 1.3, .callout = ++no});
  d.dim(xR, box.y0, xR, box.y1, "Single gore stock height " + f(box.h),
        {.side = -1.3, .rotate = true, .callout = ++no});
  return d.out(0.05);
}

} // namespace

Drawing cone(const ConeFigure& fig, const NumText& f, const FigureView& v) {
  if (!hasPiece(fig.spc)) return Drawing{.id = v.frame.id};
  return v.tau > 0.001 ? sectorSolid(fig.spc, fig.c.ang, v) : coneFlat(fig, f, v.frame);
}

Drawing bands(const BandsFigure& fig, const NumText& f, const FigureView& v) {
  if (!hasPiece(fig.spc)) return Drawing{.id = v.frame.id};
  const double A = fig.spc.A;
  // sectorSolid gets the angle of all nPc pieces together and then that of one piece: four panels
  // of 60° pass 240° and 60°. cone passes just the one total.
  return v.tau > 0.001 ? sectorSolid(fig.spc, A * fig.nPc, v, A) : bandsFlat(fig, f, v.frame);
}

Drawing cap(const CapFigure& fig, const NumText& f, const FigureView& v) {
  if (!hasPiece(fig.spc)) return Drawing{.id = v.frame.id};
  const double A = fig.spc.A;
  return v.tau > 0.001 ? sectorSolid(fig.spc, A * fig.nPc, v, A) : capFlat(fig, f, v.frame);
}

} // namespace pf::drawing
