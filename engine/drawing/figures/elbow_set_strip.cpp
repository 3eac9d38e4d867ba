/*
 * Draws a set of elbow gores nested on one strip, or the same gores on their way to the segmented
 * elbow. elbowSetStrip returns a bare drawing when there are no pages, which lets the two routines
 * below it take the first page as given; tau above 0.001 then selects formedSet, otherwise
 * flatSet. formedSet cuts each gore into small quads and moves their corners from the strip
 * towards the place elbowSetPoint gives, in proportion to tau. Station arrays are read in step, so
 * xs and each page's bot and top need n + 1 entries.
 */
#include "drawing/figures/elbow_set_strip.hpp"

#include "drawing/dwg.hpp"
#include "drawing/solid.hpp"
#include "drawing/style.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pf::drawing {
namespace {

constexpr double PI = std::numbers::pi;

std::string seamSuffix(const ElbowSetPage& p) {
  if (p.seamPos == "outer") return " · Heel seam";
  if (p.seamPos == "inner") return " · Throat seam";
  return p.ph != 0 ? " · Seam on opposite side" : "";
}

std::string seamLocation(const ElbowSetPage& p) {
  if (p.seamPos == "outer") return "Heel (outer arc)";
  if (p.seamPos == "inner") return "Throat (inner arc)";
  return p.ph != 0 ? "Opposite side" : "Side";
}

// The shift, in elements, from the throat at phi = 0 to the seam. With n = 16 the heel is 8
// elements on, at 180°, and a side seam is -4, which elbowSetPoint wraps to 270°.
double seamOffset(const ElbowSetFigure& f) {
  if (f.set.seamPos == "outer") return f.n / 2.0;
  if (f.set.seamPos == "inner") return 0;
  return -f.n / 4.0;
}

Drawing flatSet(const ElbowSetStripInput& o, const DrawingFrame& frame) {
  const ElbowSetFigure& f = o.fig;
  const ElbowSet& s = f.set;
  const auto& fm = o.fmt;
  const double L = s.len, W = s.W, lap = std::max(0.0, f.seam);
  const double sp = 1.12 * std::max(W + 2 * lap, L), tk = sp / 60;
  const Styles st = STY(sp);
  // Strip heights grow upwards and page y grows downwards, so the start of the strip y0 lands on 0
  // and its far end on -L. With y0 = -20, a height of 30 is drawn at -50.
  const auto Y = [&](double v) { return -(v - s.y0); };
  Dwg d(frame);
  for (const auto& g : f.outlines)
    d.poly(g.points, g.closed ? st.net : st.seam, g.closed);
  if (lap > 0) {
    const Style fill{"accent", "none", 0, "", 1, 0.15, std::nullopt};
    // The two lap bands run over the full strip length, while the net lines below are drawn page
    // by page and so leave the gaps between gores open.
    d.poly({{-lap, 0}, {0, 0}, {0, -L}, {-lap, -L}}, fill, true);
    d.poly({{W, 0}, {W + lap, 0}, {W + lap, -L}, {W, -L}}, fill, true);
    const std::vector<std::pair<std::string, std::string>> rows{{"Lap allowance", fm(lap)},
                                                                {"Net circumference", fm(W)}};
    for (const auto& p : s.pages)
      for (const auto& [k, title] :
           {std::pair{size_t{0}, "Inlet lap net line"}, {s.xs.size() - 1, "Outlet lap net line"}}) {
        const double x = s.xs[k], yb = Y(p.bot[k]), yt = Y(p.top[k]);
        d.line(x, yb, x, yt, st.bend);
        d.hot({{x, yb, x, yt}}, title, rows);
      }
  }
  for (size_t i = 0; i < s.pages.size(); ++i) {
    const ElbowSetPage& p = s.pages[i];
    // measurements runs parallel to pages and must have an entry for each of them.
    const ElbowPageMeasure& m = s.measurements[i];
    d.txt(W / 2, Y(p.c), p.name + seamSuffix(p), {.colour = "accent-ink", .size = 0.62, .weight = 700});
    std::vector<std::array<double, 4>> segs;
    for (size_t k = 0; k + 1 < p.top.size(); ++k)
      segs.push_back({s.xs[k], Y(p.top[k]), s.xs[k + 1], Y(p.top[k + 1])});
    d.hot(std::move(segs), p.name + " top edge",
          {{"Max on this gore", fm(m.maxHeight)},
           {"Min on this gore", fm(m.minHeight)},
           {"Seam location", seamLocation(p)}});
  }
  // The cut width takes the lap on both sides: a net 1000 with a lap of 10 is dimensioned as 1020.
  const double yTop = -L - 2.4 * tk;
  d.dim(-lap, yTop, W + lap, yTop, "Cut width (net circumference " + fm(W) + ") " + fm(W + 2 * lap),
        {.side = 1.3, .callout = 1});
  const double xR = W + lap + 2.4 * tk;
  d.dim(xR, 0, xR, -L, "Stock length " + fm(L), {.side = -1.3, .rotate = true, .callout = 2});
  if (f.edge > 0) {
    const double xL = -lap - 2.4 * tk;
    d.dim(xL, 0, xL, Y(s.pages.front().c), "Edge allowance " + fm(f.edge),
          {.side = 1.3, .rotate = true, .callout = 3});
  }
  // Shared cut lines take precedence; the gap is mentioned just when the lines are not all shared
  // and pageGap is positive.
  std::string note = s.allShared     ? "Adjacent gore cut lines shared: one cut serves both, zero scrap"
                     : s.pageGap > 0 ? "Gap between gores: " + fm(s.pageGap) + ", each gore cut separately"
                                     : "Adjacent gore cut lines not shared: each gore cut separately";
  note += "  Total: " + std::to_string(s.pages.size()) + " gores";
  d.txt(W / 2, 9 * tk, note, {.colour = "ink-2", .size = 0.58, .note = true});
  return d.out(0.05);
}

Drawing formedSet(const ElbowSetStripInput& o, const FigureView& v) {
  const ElbowSetFigure& f = o.fig;
  const ElbowSet& s = f.set;
  // Splits each element so that a full turn has at least 48 facets: n = 16 gives 3 and n = 20 also
  // 3, while n = 48 or more stays at 1. n must be positive.
  const int sub = std::max(1, static_cast<int>(std::ceil(48.0 / f.n)));
  SolidOpt so;
  so.yaw = v.yaw;
  so.el = v.el;
  const auto lerp = [](double a, double b, double t) { return a + (b - a) * t; };
  for (size_t i = 0; i < s.pages.size(); ++i) {
    const ElbowSetPage& p = s.pages[i];
    for (int k = 0; k < f.n; ++k) {
      const auto K = static_cast<size_t>(k);
      for (int q = 0; q < sub; ++q) {
        const double t0 = static_cast<double>(q) / sub, t1 = static_cast<double>(q + 1) / sub;
        const double ka = k + t0, kb = k + t1;
        const double xa = lerp(s.xs[K], s.xs[K + 1], t0), xb = lerp(s.xs[K], s.xs[K + 1], t1);
        const double ba = lerp(p.bot[K], p.bot[K + 1], t0), bb = lerp(p.bot[K], p.bot[K + 1], t1);
        const double ta = lerp(p.top[K], p.top[K + 1], t0), tb = lerp(p.top[K], p.top[K + 1], t1);
        const auto at = [&](double kk, double x, double y) {
          // The flat strip is centred on the origin in both directions, and the blend towards the
          // elbow starts from there.
          const P3 flat{x - s.W / 2, (y - s.y0) - s.len / 2, 0};
          return lerp3(flat, elbowSetPoint(f, i, kk, y), v.tau);
        };
        // The corners go round the quad, along the bottom and back along the top; another order
        // would make its sides cross.
        so.polys.push_back({{at(ka, xa, ba), at(kb, xb, bb), at(kb, xb, tb), at(ka, xa, ta)}, 1});
      }
    }
  }
  return solid({}, so, v.frame);
}

} // namespace

P3 elbowSetPoint(const ElbowSetFigure& f, size_t i, double k, double y) {
  const ElbowSet& s = f.set;
  const ElbowSetPage& p = s.pages[i];
  const size_t last = s.pages.size() - 1;
  const double Bt = 2 * f.th * static_cast<double>(last);
  // Neighbouring gores are turned by 2 * th, in radians. Five gores with th equal to 11.25° end at
  // 90°, and the middle one stands at 45°.
  const double ang = i == 0 ? 0 : i == last ? Bt : 2 * static_cast<double>(i) * f.th;
  // fmod keeps the sign of its first operand, so a negative result needs a full turn added before
  // it becomes an angle: -4 of 16 becomes 12, or 270°.
  const double m = std::fmod(k + p.ph + seamOffset(f), f.n);
  const double phi = 2 * PI * (m < 0 ? m + f.n : m) / f.n;
  // Distance from the bend axis: R - rho at the throat, R + rho at the heel.
  const double rp = f.R - f.rho * std::cos(phi);
  const double yl = y - p.c;
  // The outer half of each end gore is a straight tail and keeps its strip height unchanged.
  const bool tail = (i == 0 && yl < 0) || (i == last && yl > 0);
  // Elsewhere the height is read as an arc at radius rp and carried onto the gore's straight line:
  // rp = 500 and yl = 100 give 500 * tan(0.2), about 101.4. The clamp at 1.4 rad stays short of a
  // quarter turn, where the tangent runs off to infinity.
  const double along = tail ? yl : rp * std::tan(std::clamp(yl / rp, -1.4, 1.4));
  const double c = std::cos(ang), sn = std::sin(ang);
  return {rp * c - along * sn, rp * sn + along * c, f.rho * std::sin(phi)};
}

Drawing elbowSetStrip(const ElbowSetStripInput& o, const FigureView& v) {
  if (o.fig.set.pages.empty()) return Drawing{.id = v.frame.id};
  return v.tau > 0.001 ? formedSet(o, v) : flatSet(o, v.frame);
}

} // namespace pf::drawing
