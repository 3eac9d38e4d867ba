/*
 * Draws a sheet that bends along straight lines into a rectangular section, either flat with its
 * dimensions or partly to fully folded. box checks the figure and chooses by tau. The flat branch
 * flips the outline to y down and writes lengths through the caller's formatter. The folded branch
 * cuts the sheet into strips, blends their corners between the flat position and the place Section
 * gives, and passes strips and outline to solid.
 */
#include "drawing/figures/bucket_piece.hpp"

#include "base/number_format.hpp"
#include "drawing/dwg.hpp"
#include "drawing/solid.hpp"
#include "drawing/style.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace pf::drawing {
namespace {

constexpr int FOLD_STEPS = 24;

std::string notchText(const NumText& f, const BoxNotch& n) {
  return f(n.d) + " long, " + fmt(n.a, 0) + "°";
}

Drawing boxFlat(const BoxFigure& fig, const NumText& f, const DrawingFrame& frame) {
  const BoxSheet& s = fig.sheet;
  const double X = s.X, Y = s.Y, sp = 1.12 * std::max(X, Y), tk = sp / 60;
  const Styles st = STY(sp);
  Dwg d(frame);
  const std::vector<P2> outline = flippedY(s.outline);
  if (s.cutEnds) {
    d.poly(outline, st.net, true);
  } else {
    // With uncut ends the full outline is only a reference, and geo supplies the remaining lines.
    // Its points are drawn unflipped, so they have to be y down already.
    d.poly(outline, REF(sp), true);
    for (const auto& g : fig.geo)
      d.poly(g.points, st.seam, g.closed);
  }
  d.hot(segsOf(outline, true), "Square bucket flat pattern (1 sheet)",
        {{"Flat length", f(X)},
         {"Bucket length", f(Y)},
         {"Mouth-end notches", notchText(f, fig.m1)},
         {"Other-end notches", notchText(f, fig.m2)},
         {"End edges", s.cutEnds ? "Cut" : "Don't cut (plate edge is bucket end)"}});
  for (size_t i = 0; i < s.J.size(); ++i) {
    const double x = s.J[i];
    d.line(x, 0, x, -Y, st.bend);
    d.hot({{x, 0, x, -Y}}, "Bend line " + std::to_string(i + 1), {{"Distance to sheet edge", f(x)}});
  }
  for (size_t i = 0; i < s.faces.size(); ++i) {
    const double mid = (s.xs[i] + s.xs[i + 1]) / 2;
    d.txt(mid, -Y / 2, s.faces[i].name + " " + f(s.faces[i].width),
          {.colour = "ink-3", .size = 0.56, .rot = -90});
  }
  d.dim(0, tk * 2.4, X, tk * 2.4, "Flat length " + f(X), {.side = 1.3, .callout = 1});
  const double xR = X + 2.4 * tk;
  d.dim(xR, 0, xR, -Y, "Bucket length " + f(Y), {.side = -1.3, .rotate = true, .callout = 2});
  d.txt(X / 2, 6 * tk,
        "Top: open end " + f(fig.m1.d) + " long, " + fmt(fig.m1.a, 0) +
            "° marker notch · Bottom: other end " + f(fig.m2.d) + " long, " + fmt(fig.m2.a, 0) +
            "° notch deep",
        {.colour = "ink-2", .size = 0.6, .note = true});
  if (!s.cutEnds)
    d.txt(
        X / 2, -Y - 2.6 * tk,
        "Ends are not cut: the sheet edges form the bucket ends; cut only the two side edges and the notches "
        "(dash-dot lines are reference outlines only and are not exported to DXF)",
        {.colour = "ink-2", .size = 0.6, .note = true});
  return d.out(0.05);
}

// The section: the faces walked as a rectangle (+x, +y, -x, -y), the start lap reaching back along the
// first face and the end lap on along the last.
struct Section {
  std::vector<double> widths; // the sides that are > 0
  P2 centre;
  double perimeter = 0;

  // u counts from the first corner, negative in the start lap. Sides are used up in turn, and the
  // last takes whatever is left, end lap included. With widths 300, 200, 300, 200, u = 350 is
  // (300, 50) less the centre (150, 100), so (150, -50). DIRS allows at most four widths.
  P2 at(double u) const {
    static const P2 DIRS[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    P2 p{0, 0};
    if (u <= 0) return v2::sub(v2::mul(DIRS[0], u), centre);
    for (size_t i = 0; i < widths.size(); ++i) {
      const double w = widths[i];
      if (u <= w || i + 1 == widths.size()) return v2::sub(v2::add(p, v2::mul(DIRS[i], u)), centre);
      p = v2::add(p, v2::mul(DIRS[i], w));
      u -= w;
    }
    return v2::sub(p, centre);
  }
};

Drawing boxSolid(const BoxFigure& fig, const FigureView& v) {
  const BoxSheet& s = fig.sheet;
  Section sec;
  for (double w : fig.sides)
    if (w > 0) sec.widths.push_back(w);
  for (double w : sec.widths)
    sec.perimeter += w;
  sec.centre = {sec.widths.empty() ? 0 : sec.widths[0] / 2, sec.widths.size() > 1 ? sec.widths[1] / 2 : 0};
  std::vector<double> cuts = s.xs;
  for (int k = 1; k < FOLD_STEPS; ++k)
    cuts.push_back(s.X * k / FOLD_STEPS);
  std::sort(cuts.begin(), cuts.end());
  // unique compares neighbours only, hence the sort before it; merging cuts closer than 1e-9
  // avoids strips of no width.
  cuts.erase(
      std::unique(cuts.begin(), cuts.end(), [](double a, double b) { return std::fabs(a - b) < 1e-9; }),
      cuts.end());
  const double tau = std::clamp(v.tau, 0.0, 1.0);
  const double lapW = fig.lapW > 0 ? fig.lapW : 0;
  // The flat sheet lies a quarter perimeter below the section's centre: for four sides of 200 at y
  // = -200, with the folded first side at -100. Subtracting lapW puts u = 0 at the first corner.
  const auto place = [&](double x, double z) {
    const P3 flat{x - s.X / 2, -sec.perimeter / 4, z};
    const P2 q = sec.at(x - lapW);
    return lerp3(flat, P3{q.x, q.y, z}, tau);
  };
  SolidOpt o;
  std::vector<P3> lower, upper;
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    const double a = cuts[i], b = cuts[i + 1];
    const bool lap =
        (fig.lapW > 0 && b <= s.xs[1] + 1e-9) || (fig.lapL > 0 && a >= s.xs[s.xs.size() - 2] - 1e-9);
    o.polys.push_back({{place(a, 0), place(b, 0), place(b, s.Y), place(a, s.Y)}, lap ? 0.9 : 1});
  }
  for (double x : cuts)
    lower.push_back(place(x, 0));
  // Walked backwards, so the joined points go once round the sheet without crossing.
  for (auto it = cuts.rbegin(); it != cuts.rend(); ++it)
    upper.push_back(place(*it, s.Y));
  lower.insert(lower.end(), upper.begin(), upper.end());
  o.edges.push_back({lower, true});
  o.yaw = v.yaw;
  o.el = v.el;
  return solid({}, o, v.frame);
}

} // namespace

Drawing box(const BoxFigure& fig, const NumText& f, const FigureView& v) {
  // boxSolid reads xs[1] and xs[size - 2], so a figure with fewer than two borders has to stop
  // here, with only its id set.
  if (fig.sheet.outline.size() < 3 || fig.sheet.xs.size() < 2) return Drawing{.id = v.frame.id};
  return v.tau > 0.001 ? boxSolid(fig, v) : boxFlat(fig, f, v.frame);
}

} // namespace pf::drawing
