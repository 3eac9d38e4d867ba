/*
 * Draws one head gore flat or, once the view's tau exceeds 0.001, a ring of gores closing into the
 * formed head. gore and goreCut work from the same head model: each returns an empty drawing with
 * the frame's id when there is too little outline, hands 3D views to goreSolid, and otherwise
 * draws with the width stretch from goreWidthScale. In the flat views positions across the gore
 * are multiplied by that factor, while label values stay unstretched. goreSolid places its rows
 * with meridianAt and blends flat and formed positions by tau.
 */
#include "drawing/figures/head_gore_pieces.hpp"

#include "drawing/dwg.hpp"
#include "drawing/solid.hpp"
#include "drawing/style.hpp"
#include "kernel/geometry_helpers.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace pf::drawing {
namespace {

constexpr int GORES_DRAWN = 120;
// Cells across one gore in 3D, which takes STRIPS + 1 = 7 points per row.
constexpr int STRIPS = 6;

std::string num(long long v) {
  return std::to_string(v);
}

void stretchNote(Dwg& d, int K) {
  if (K > 1) d.scaledNote("Width scaled up " + num(K) + "x shown; dimensions are actual size");
}

// Where a point at distance x from the pole lies on the head: meridian radius, height and half width.
struct Meridian {
  double X = 0, Y = 0, w = 0;
};

// Finds the first segment ending at or beyond x and interpolates linearly: with nodes at 100 and
// 200, x = 150 gives t = 0.5. Past g.total the gore runs straight down at radius R with its last
// width, which forms the base extension.
Meridian meridianAt(const HeadModel& g, double x) {
  if (x >= g.total) return {g.R, -(x - g.total), g.w.back()};
  for (size_t i = 0; i + 1 < g.fromS.size(); ++i) {
    const double a = g.fromS[i], b = g.fromS[i + 1];
    if (x <= b) {
      // A zero-length segment takes its end point instead of dividing by zero, and the clamp holds
      // an x before the first node at that node.
      const double t = b > a ? std::clamp((x - a) / (b - a), 0.0, 1.0) : 1;
      const P2 p = g.pts[i], q = g.pts[i + 1];
      return {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, g.w[i] + (g.w[i + 1] - g.w[i]) * t};
    }
  }
  return {g.R, 0, g.w.back()};
}

} // namespace

// Aims at a drawn length of about ten half widths: L = 3000 and W0 = 100 give 3000 / 1000 = 3. L =
// 400 would round to 0 and is raised to 1. A zero, negative or NaN W0 gives 1.
int goreWidthScale(double L, double W0) {
  if (!(W0 > 0) || !std::isfinite(L / W0)) return 1;
  return static_cast<int>(std::max(1.0, std::min(10.0, std::round(L / (10 * W0)))));
}

Drawing gore(const GoreFigure& fig, const NumText& f, const FigureView& v) {
  const HeadModel& g = fig.g;
  if (g.w.size() < 2) return Drawing{.id = v.frame.id};
  if (v.tau > 0.001) return goreSolid(g, fig.hc, false, v);
  const double L = g.total, W0 = *std::max_element(g.w.begin(), g.w.end());
  const int K = goreWidthScale(L, W0);
  const double W = W0 * K, sp = std::max(L, 6 * W), tk = sp / 60;
  const Styles st = STY(sp);
  Dwg d(v.frame);
  d.recScale(1, K);
  stretchNote(d, K);
  std::vector<P2> outline;
  // Out along one edge and back along the other in reverse, so the closed polygon does not cross
  // itself.
  for (size_t i = 0; i < g.w.size(); ++i)
    outline.push_back({g.fromS[i], -g.w[i] * K});
  for (size_t i = g.w.size(); i-- > 0;)
    outline.push_back({g.fromS[i], g.w[i] * K});
  d.poly(outline, st.net, true);
  d.line(0, 0, L, 0, st.axis);
  const size_t last = g.w.size() - 1;
  // Above 14 segments only nodes 1, 3, 5 and so on are numbered, to avoid crowding; each node
  // still gets its line and rows.
  const size_t every = fig.segs > 14 ? 2 : 1;
  for (size_t i = 0; i <= last; ++i) {
    const double x = g.fromS[i], hw = g.w[i] * K;
    d.line(x, -hw, x, hw, st.thin);
    if (i % every == 0)
      d.txt(x, 1.35 * W, num(static_cast<long long>(i + 1)), {.colour = "ink-3", .size = 0.56});
    std::vector<std::pair<std::string, std::string>> rows{{"From small end", f(x)},
                                                          {"From large end", f(g.acc[i])},
                                                          {"Full gore width (incl. opening)", f(2 * g.w[i])},
                                                          {"Half width", f(g.w[i])}};
    if (i < last) rows.push_back({"To next node", f(g.seg[i])});
    d.hot({{x, -hw, x, hw}}, "Node " + num(static_cast<long long>(i + 1)), std::move(rows));
  }
  // Without a hole cut the line falls at x = 0, the small-end tip.
  const double cut = g.holeCut.value_or(0);
  d.line(cut, -1.15 * W, cut, 1.15 * W, st.seam);
  d.hot({{cut, -1.15 * W, cut, 1.15 * W}}, "Inner circle cut line",
        {{"From small-end tip", f(cut)}, {"Full width here", f(g.smallW)}});

  d.dim(L, -2.1 * W, 0, -2.1 * W, "Total head gore length " + f(L), {.side = 1.3, .callout = 1});
  d.txt(cut, 1.45 * W, "Inner circle cut " + f(cut),
        {.colour = "mark", .size = 0.68, .anchor = "start", .callout = 2});
  const double xEnd = L + 1.8 * tk, wEnd = g.w.back() * K;
  d.dim(xEnd, -wEnd, xEnd, wEnd, "Full gore width " + f(g.bigW),
        {.side = -1.3, .rotate = true, .callout = 3});
  d.txt(cut, 2.25 * W, "Small end full width " + f(g.smallW),
        {.size = 0.68, .anchor = "start", .callout = 4});
  d.txt(0, 3.05 * W, "Small end", {.colour = "accent", .size = 0.72});
  d.txt(L, 3.05 * W, "Large end", {.colour = "accent", .size = 0.72});
  return d.out(0.05);
}

Drawing goreCut(const GoreCutFigure& fig, const NumText& f, const FigureView& v) {
  const HeadModel& g = fig.g;
  const HeadCut& hc = fig.hc;
  if (g.w.size() < 2 || hc.outline.size() < 3) return Drawing{.id = v.frame.id};
  if (v.tau > 0.001) return goreSolid(g, hc, true, v);
  // Positions along the page are shifted by x0 so that the cut small end lies at 0; a cut at 200
  // with hc.tot = 3000 leaves a page 2800 long.
  const double x0 = hc.cut, L = hc.tot - x0;
  double W0 = 0;
  for (const P2& p : hc.outline)
    W0 = std::max(W0, std::fabs(p.y));
  const int K = goreWidthScale(L, W0);
  const double W = W0 * K, sp = std::max(L, 6 * W);
  const Styles st = STY(sp);
  Dwg d(v.frame);
  d.recScale(1, K);
  stretchNote(d, K);
  std::vector<P2> outline;
  for (const P2& p : hc.outline)
    outline.push_back({p.x - x0, p.y * K});
  d.poly(outline, st.net, true);
  d.hot(segsOf(outline, true), "Head cutting page (all pages identical, " + num(fig.gores) + " gores)",
        {{"Total gore length (incl. large-end allowance)", f(hc.tot)},
         {"Inner circle cut length", f(hc.cut)},
         {"Cut gore length", f(hc.Lrem)},
         {"Large end width (incl. allowance)", f(hc.bigW)},
         {"Small end width", f(hc.cutW)}});
  d.line(0, 0, L, 0, st.axis);
  // The tolerance drops a node that falls on the cut edge itself, which the outline already draws.
  for (size_t i = 0; i < g.fromS.size(); ++i)
    if (g.fromS[i] > x0 + KERNEL_EPS) {
      const double hw = g.w[i] * K;
      d.line(g.fromS[i] - x0, -hw, g.fromS[i] - x0, hw, st.thin);
    }
  const double base = g.total - x0, wBase = g.w.back() * K;
  if (hc.ext > 0) d.line(base, -wBase, base, wBase, REF(sp));

  if (fig.holes) {
    const Style hole{"none", "mark", sp / 400, "", 1, 1, LayerKey::Cut};
    // Only the hole centres are stretched by K; the radius is not, so the holes stay round.
    const double r = fig.hd / 2;
    for (const auto& h : hc.holes) {
      const double x = h.x - x0;
      if (h.mid) {
        d.circle(x, 0, r, hole);
        d.hot(
            {}, "Small-end centered hole",
            {{"From small-end cut line", f(h.x - x0)}, {"From large end", f(h.d)}, {"Hole dia.", f(fig.hd)}},
            {{x, 0}});
      } else {
        d.circle(x, -h.y * K, r, hole);
        d.circle(x, h.y * K, r, hole);
        d.hot({}, "Band " + num(h.k) + " hole row",
              {{"From large end", f(h.d)},
               {"Distance to edge (along row line)", f(h.w - h.y)},
               {"Hole dia.", f(fig.hd)}},
              {{x, -h.y * K}, {x, h.y * K}});
      }
    }
  }

  // Counting callouts as they are drawn keeps the numbers unbroken: without an extension the hole
  // spacing gets 3 instead of 4.
  int no = 0;
  d.dim(L, -2.1 * W, 0, -2.1 * W, "Cut page length " + f(L), {.side = 1.3, .callout = ++no});
  const double xEnd = L + 1.8 * sp / 60;
  d.dim(xEnd, -wBase, xEnd, wBase, "Large end width " + f(hc.bigW),
        {.side = -1.3, .rotate = true, .callout = ++no});
  if (hc.ext > 0)
    d.dim(base, 1.5 * W, L, 1.5 * W, "Large end allowance " + f(hc.ext), {.side = -1.3, .callout = ++no});
  // Centred holes are left out so that the spacing is dimensioned between two paired rows.
  std::vector<const HoleRow*> pairs;
  for (const auto& h : hc.holes)
    if (!h.mid) pairs.push_back(&h);
  if (fig.holes && pairs.size() >= 2)
    d.dim(pairs[1]->x - x0, 2.3 * W, pairs[0]->x - x0, 2.3 * W, "Hole spacing " + f(hc.s),
          {.side = -1.3, .callout = ++no});
  d.txt(0, 3.1 * W, "Small end (after inner circle is cut off)",
        {.colour = "accent", .size = 0.66, .anchor = "start"});
  d.txt(L, 3.1 * W, "Large end", {.colour = "accent", .size = 0.66, .anchor = "end"});
  return d.out(0.05);
}

// Puts all drawn gores in one grid, each as a run of station rows. At tau 0 they lie on top of
// each other as one upright flat gore, and as tau grows each moves to its own angle. hc is read
// only when cutPage is set.
Drawing goreSolid(const HeadModel& g, const HeadCut& hc, bool cutPage, const FigureView& v) {
  std::vector<double> stations;
  if (cutPage) {
    stations.push_back(hc.cut);
    for (double x : g.fromS)
      if (x > hc.cut + KERNEL_EPS) stations.push_back(x);
    if (hc.ext > 0) stations.push_back(g.total + hc.ext);
  } else {
    stations = g.fromS;
  }
  const int gores = std::max(1, g.gores);
  const int drawn = std::min(gores, GORES_DRAWN);
  const double tau = std::clamp(v.tau, 0.0, 1.0);
  Grid grid;
  grid.reserve(static_cast<size_t>(drawn) * stations.size());
  std::vector<int> rims;
  for (int i = 0; i < drawn; ++i) {
    // Spreads the drawn gores evenly over the real count: 240 gores with 120 drawn use numbers 0,
    // 2, 4 up to 238.
    const long long number = static_cast<long long>(i) * gores / drawn;
    const double turn = 2 * PI * static_cast<double>(number) / gores;
    const double c = std::cos(turn), s = std::sin(turn);
    for (double x : stations) {
      const Meridian m = meridianAt(g, x);
      // Half angle at which an arc of radius X is as long as the half width, so bending keeps the
      // width: w = 50 at X = 500 gives 0.1 rad. Near the pole X approaches 0, and the angle is set
      // to 0 to avoid the division.
      const double gamma = m.X > 1e-6 ? m.w / m.X : 0;
      std::vector<P3> row;
      row.reserve(STRIPS + 1);
      for (int k = 0; k <= STRIPS; ++k) {
        const double vv = -1 + 2.0 * k / STRIPS;
        const P3 flat{0, vv * m.w, g.total / 2 - x};
        const double px = m.X * std::sin(vv * gamma), py = m.X * std::cos(vv * gamma);
        const P3 formed{px * c - py * s, px * s + py * c, m.Y};
        row.push_back(lerp3(flat, formed, tau));
      }
      grid.push_back(std::move(row));
    }
    rims.push_back(static_cast<int>(grid.size()) - 1);
  }
  const size_t perGore = stations.size();
  SolidOpt o;
  // Drops the cells between the last row of one gore and the first row of the next, which would
  // otherwise join separate gores. With 5 stations, rows 4, 9, 14 and so on are skipped.
  o.skip = [perGore](int row, int) { return (static_cast<size_t>(row) + 1) % perGore == 0; };
  o.outlineRows = rims;
  o.noBoundary = true;
  o.yaw = v.yaw;
  o.el = v.el;
  return solid(grid, o, v.frame);
}

} // namespace pf::drawing
