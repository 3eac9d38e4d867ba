/*
 * Draws the lug box's belt, sock and end plate as flat blanks, and the belt also as the closed box
 * on its pipe. Each flat function scales styles and dimension offsets from the blank's longer
 * side, then adds the outline, the fold lines with their information rows, and numbered
 * dimensions. earBeltSolid instead builds one section outline, repeats it along the pipe and
 * blends it from flat to formed by tau. The functions share no state and can be called in any
 * order.
 */
#include "drawing/figures/lug_box_pieces.hpp"

#include "base/number_format.hpp"
#include "drawing/dwg.hpp"
#include "drawing/figures/sector_draw.hpp"
#include "drawing/solid.hpp"
#include "drawing/style.hpp"
#include "kernel/geometry_helpers.hpp"

#include <algorithm>
#include <cmath>

namespace pf::drawing {

// ---- belt ----

Drawing earBelt(const EarBox& m, const LenText& lt, const DrawingFrame& frame) {
  const EarBelt& b = m.belt;
  const double sp = std::max(b.w, b.l), tk = sp / 60;
  const Styles st = STY(sp);
  Dwg d(frame);
  // x runs across the band as wall, box top, wall, and y runs along the pipe as end extra, box,
  // end extra; the lines and labels below are built on that order.
  const std::vector<P2> rect{{0, 0}, {b.w, 0}, {b.w, b.l}, {0, b.l}};
  d.poly(rect, st.net, true);
  d.hot(segsOf(rect, true), "Band (wraps around box body)",
        {{"Flat width", lt(b.w)},
         {"Flat length", lt(b.l)},
         {"Box top width", lt(b.top)},
         {"Wall length (box top corner to pipe surface)", lt(b.wall)},
         {"Box body lower edge", "Sits on the pipe surface (pipe surface = pipe circumference ÷ 2π)"}});
  std::vector<std::array<double, 4>> corners, ends;
  // With a wall of 200 and a top of 100 the bends are at 200 and 300. Both lines go into one hot
  // entry, so they share the same rows.
  for (double x : {b.wall, b.wall + b.top}) {
    d.line(x, 0, x, b.l, st.bend);
    corners.push_back({x, 0, x, b.l});
  }
  d.hot(corners, "Bend lines (box top side corners)",
        {{"Box top width", lt(b.top)}, {"Flat width = box top + two walls", lt(b.w)}});
  for (double y : {b.end, b.end + b.box}) {
    d.line(0, y, b.w, y, st.bend);
    ends.push_back({0, y, b.w, y});
  }
  d.hot(ends, "Box body end lines",
        {{"Length along pipe", lt(b.box)}, {"Band extra at each end", lt(b.end)}});

  const TxtOpt face{.colour = "ink-3", .size = 0.55, .rot = -90};
  d.txt(b.wall / 2, b.l / 2, "Left wall " + lt(b.wall), face);
  d.txt(b.wall + b.top / 2, b.l / 2, "Box top " + lt(b.top), face);
  // Middle of the second wall, counted from the left edge: 200 + 100 + 100 = 400 with a wall of
  // 200 and a top of 100.
  d.txt(b.wall + b.top + b.wall / 2, b.l / 2, "Right wall " + lt(b.wall), face);

  d.dim(0, -2.4 * tk, b.w, -2.4 * tk, "Flat width " + lt(b.w), {.side = -1.3, .callout = 1});
  d.dim(b.w + 2.4 * tk, 0, b.w + 2.4 * tk, b.l, "Flat length " + lt(b.l),
        {.side = 1.3, .rotate = true, .callout = 2});
  d.dim(b.w / 2 + 1.2 * tk, b.end, b.w / 2 + 1.2 * tk, b.end + b.box, "Length along pipe " + lt(b.box),
        {.side = 1.3, .rotate = true, .callout = 3});
  d.dim(-2.6 * tk, 0, -2.6 * tk, b.end, "Band extra at each end " + lt(b.end),
        {.side = -1.3, .rotate = true, .callout = 4});
  d.txt(b.w / 2, -5.2 * tk, "Band, 1 pc", {.colour = "accent-ink", .size = 0.7});
  d.txt(b.w / 2, b.l + 3 * tk,
        "Middle " + lt(b.box) + " = length along pipe; each end " + lt(b.end) +
            " covers the flanges of the end cap pieces",
        {.colour = "ink-2", .size = 0.6});
  return d.out(0.06);
}

Drawing earBeltSolid(const EarBox& m, const FigureView& v) {
  const double tau = std::clamp(v.tau, 0.0, 1.0);
  const double wx = m.W1.x, wy = m.W1.y;
  // Section points (x, y) stand at (x, z along the pipe, y): the view's third axis is up, the pipe lies
  // level. The section row: from the right wall's foot clockwise round the pipe bottom, up the left wall,
  // across the top and down the right wall.
  std::vector<P2> row;
  // The feet mirror each other, so the arc covers half a turn plus t0 on both sides. With t0 = 30°
  // the sweep is 240°, from 30° down through -90° to -210°, which is the left foot at 150°.
  const double t0 = std::atan2(wy, wx), sweep = PI + 2 * t0;
  // 28 steps give points 0 to 28; the top corners that follow are 29 and 30, and the closing foot
  // is 31. The skip test and the line loops below depend on these indices.
  for (int k = 0; k <= 28; ++k) {
    const double t = t0 - sweep * k / 28;
    row.push_back({m.r * std::cos(t), m.r * std::sin(t)});
  }
  row.push_back({-m.ht, m.yTop});
  row.push_back({m.ht, m.yTop});
  row.push_back({wx, wy});
  // The running length along the section becomes each point's flat x, so the unrolled strip keeps
  // the true girth. The strip opens at the right wall's foot, which is why that foot is both the
  // first and the last point.
  std::vector<double> s{0};
  for (size_t j = 1; j < row.size(); ++j)
    s.push_back(s.back() + v2::len(v2::sub(row[j], row[j - 1])));
  // The flat state lies above the box top by a quarter of the pipe radius, but by at least 1: r =
  // 400 gives 100.
  const double yFlat = m.yTop + std::max(0.25 * m.r, 1.0);
  const double zs = m.sock.w / 2, zb = m.belt.l / 2;
  // Ordering the half lengths keeps the rows ascending in z whichever of sock and belt is longer;
  // a sock of 400 and a belt of 340 give -200, -170, 170, 200.
  const std::vector<double> zRows{-std::max(zs, zb), -std::min(zs, zb), std::min(zs, zb), std::max(zs, zb)};
  Grid g;
  for (double z : zRows) {
    std::vector<P3> r;
    for (size_t j = 0; j < row.size(); ++j)
      r.push_back(lerp3({s[j] - s.back() / 2, z, yFlat}, {row[j].x, z, row[j].y}, tau));
    g.push_back(std::move(r));
  }
  SolidOpt so;
  so.yaw = v.yaw;
  so.el = v.el;
  // Beyond the band's ends only the jacket on the pipe continues.
  so.skip = [](int i, int j) { return (i == 0 || i == 2) && j >= 28; };
  // The outer rows are not outlined here because their walls and top are skipped; their pipe arcs
  // are added as lines below.
  so.outlineRows = std::vector<int>{1, 2};
  so.noBoundary = true;
  const EarCapShape face = earCapFace(m, 20);
  // When flat, each end plate lies outward from its box end, top edge nearest: for a box of 300
  // and yTop = 200, a point at y = 100 lies at 150 + 100 + 1 = 251. Formed, it stands upright at
  // 150.
  for (double end : {-1.0, 1.0}) {
    std::vector<P3> f;
    for (P2 p : face.points)
      f.push_back(lerp3({p.x, end * (m.belt.box / 2 + m.yTop - p.y + 1), yFlat},
                        {p.x, end * m.belt.box / 2, p.y}, tau));
    so.faces.push_back(std::move(f));
  }
  // begin() + 29 takes points 0 to 28, the pipe arc without walls and top.
  for (size_t i : {size_t{0}, size_t{3}}) {
    std::vector<P3> arc(g[i].begin(), g[i].begin() + 29);
    so.lines.push_back(std::move(arc));
  }
  // Columns 0 and 28 are the two wall feet, followed through all four rows along the pipe.
  for (size_t j : {size_t{0}, size_t{28}}) {
    std::vector<P3> foot;
    for (const auto& r : g)
      foot.push_back(r[j]);
    so.lines.push_back(std::move(foot));
  }
  return solid(g, so, v.frame);
}

// ---- sock ----

Drawing earSock(const EarSockFigure& f, const LenText& lt, const DrawingFrame& frame) {
  const EarBox& m = f.model;
  const EarSock& s = m.sock;
  const BandPlate& p = f.plate;
  const double sp = std::max(s.l, s.w), tk = sp / 60;
  const Styles st = STY(sp);
  Dwg d(frame);
  // The outline comes ready made from the plate while the fold lines are placed from the sock's
  // sizes, so the two must agree on origin and overall size.
  d.poly(p.outline, st.net, true);
  d.hot(segsOf(p.outline, true), "Sock (wrap plate)",
        {{"Flat length", lt(s.l)},
         {"Flat width", lt(s.w)},
         {"Add each end", lt(s.tabL)},
         {"Net center width", lt(s.tabH)},
         {"Add top and bottom (tab strip factor)", lt(s.off)},
         {"Wall length (box top corner to pipe surface)", lt(m.tPipe)},
         {"Corner notch", lt(s.tabL) + " × " + lt(f.B)}});
  std::vector<std::array<double, 4>> ends, tabs;
  for (double x : {s.tabL, s.l - s.tabL}) {
    d.line(x, 0, x, s.w, st.bend);
    ends.push_back({x, 0, x, s.w});
  }
  d.hot(ends, "Box body end lines", {{"Length along pipe", lt(s.box)}, {"Socket: add each end", lt(s.tabL)}});
  for (double y : {s.off, s.off + s.tabH}) {
    d.line(0, y, s.l, y, st.bend);
    tabs.push_back({0, y, s.l, y});
  }
  d.hot(tabs, "Tab end fold line",
        {{"Net center width", lt(s.tabH)}, {"Add top and bottom (tab strip factor)", lt(s.off)}});
  int i = 0;
  // With tabL = 30, tPipe = 200 and ht = 50 the bends are at x = 230 and 330, while the rows
  // report 200 and 300, counted from the box body end line rather than the plate edge.
  for (double at : {m.tPipe, m.tPipe + 2 * m.ht}) {
    const double x = s.tabL + at;
    d.line(x, 0, x, s.w, st.bend);
    d.hot({{x, 0, x, s.w}}, "Bend line: wall/box top intersection " + std::to_string(++i),
          {{"Distance from end", lt(at)}, {"Wall length", lt(m.tPipe)}, {"Box top width", lt(2 * m.ht)}});
  }
  d.dim(0, s.w + 2.4 * tk, s.l, s.w + 2.4 * tk, "Flat length " + lt(s.l), {.side = 1.3, .callout = 1});
  d.dim(s.l + 2.4 * tk, s.w, s.l + 2.4 * tk, 0, "Flat width " + lt(s.w),
        {.side = 1.3, .rotate = true, .callout = 2});
  d.dim(0, -2.4 * tk, s.tabL, -2.4 * tk, "Add each end " + lt(s.tabL), {.side = -1.3, .callout = 3});
  d.dim(-2.4 * tk, s.w - s.off, -2.4 * tk, s.w, "Tab strip factor " + lt(s.off),
        {.side = 1.3, .rotate = true, .callout = 4});
  // Being the last callout, it leaves no gap in the numbers when the plate has no notch. The 6.6
  // tk offset puts it outside the flat width dimension at 2.4 tk.
  if (p.notched)
    d.dim(s.l + 6.6 * tk, s.w, s.l + 6.6 * tk, s.w - p.B, "Corner notch " + lt(p.B),
          {.side = 1.3, .rotate = true, .callout = 5});
  std::string note = "Tab, 1 pc: add each end " + lt(s.tabL) + ", add top and bottom " + lt(s.off);
  if (f.md > 0) note += ", fold-line end cut " + lt(f.md) + " long, " + pf::fmt(f.ma, 0) + "° notch deep";
  d.txt(s.l / 2, -7 * tk, note, {.colour = "accent-ink", .size = 0.62});
  return d.out(0.06);
}

// ---- cap ----

Drawing earCap(const EarBox& m, const LenText& lt, const DrawingFrame& frame) {
  const EarCap& c = m.cap;
  const double sp = std::max(c.w, c.h), tk = sp / 60;
  const Styles st = STY(sp);
  Dwg d(frame);
  // Turns a shape from section coordinates into drawing coordinates, where the top edge is at y =
  // 0. Mirroring y reverses the arc's sense, so its angles change sign: 210° becomes -210°. The
  // point order is kept, so the arc's point indices stay valid.
  const auto flip = [&m](const EarCapShape& shape) {
    std::pair<std::vector<P2>, ArcSpan> out;
    for (P2 p : shape.points)
      out.first.push_back(earCapDrawing(m, p));
    out.second = shape.arc;
    out.second.c = earCapDrawing(m, shape.arc.c);
    out.second.a0 = -shape.arc.a0;
    out.second.a1 = -shape.arc.a1;
    return out;
  };
  const auto [outline, arc] = flip(earCapOutline(m, 20));
  const auto [face, faceArc] = flip(earCapFace(m, 16));
  d.contour(outline, {arc}, st.net, true);
  d.contour(face, {faceArc}, st.bend, true);
  d.hot(segsOf(outline, true), "End plates (1 per end, " + std::to_string(c.n) + " total)",
        {{"Piece height", lt(c.h)},
         {"Piece width", lt(c.w)},
         {"Top edge width", lt(c.topW)},
         {"Bottom arc radius", lt(c.arcR)},
         {"Bottom arc angle", pf::fmt(c.arcDeg, 1) + "°"},
         {"Hem (flange)", lt(c.fold)},
         {"Pipe tuck depth", lt(c.tuck)}});
  d.hot({{-c.cutX, 0, c.cutX, 0}}, "Top edge (box top width − two corner bevels)",
        {{"Top edge width", lt(c.topW)}, {"Box top width", lt(2 * m.ht)}});
  d.hot(segsOf(face, true), "Fold line (face outline)",
        {{"Face bottom arc radius (pipe face − compensation)", lt(c.faceR)},
         {"Hem (flange)", lt(c.fold)},
         {"Pipe tuck depth", lt(c.tuck)}});
  // Takes points 0 to arc.i1; the + 1 is needed because the end iterator is exclusive. This relies
  // on the outline starting with its bottom arc.
  std::vector<P2> bottom(outline.begin(), outline.begin() + arc.i1 + 1);
  d.hot(segsOf(bottom), "Bottom flange outer edge (pipe face − hem − compensation)",
        {{"Bottom arc radius", lt(c.arcR)}, {"Face bottom edge radius", lt(c.faceR)}});
  const double yb = c.h;
  d.dim(-c.w / 2, yb + 2.4 * tk, c.w / 2, yb + 2.4 * tk, "Plate width " + lt(c.w),
        {.side = 1.3, .callout = 1});
  d.dim(-c.cutX, -2.4 * tk, c.cutX, -2.4 * tk, "Top edge width " + lt(c.topW), {.side = -1.3, .callout = 2});
  d.dim(c.w / 2 + 2.4 * tk, 0, c.w / 2 + 2.4 * tk, c.h, "Plate height " + lt(c.h),
        {.side = 1.3, .rotate = true, .callout = 3});
  d.txt(0, yb + 5.6 * tk,
        "End plates: 2 pcs (1 per end) · dash-dot lines are fold lines · lower corner step kept for fold "
        "clearance",
        {.colour = "ink-2", .size = 0.62});
  d.txt(0, c.h * 0.45, "Bottom arc radius " + lt(c.arcR), {.colour = "accent", .size = 0.64});
  return d.out(0.06);
}

} // namespace pf::drawing
