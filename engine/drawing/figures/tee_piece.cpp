/*
 * Draws the cut strip of a tee or mitre, flat with dimensions or rolled into its pipe, and the
 * mitre's plate with its elliptical hole. teePiece rejects input without stations and then chooses
 * by tau: the flat drawing may stretch heights by a whole factor, whereas the rolled one builds a
 * five-row grid with teeRollRows and hands it to solid. Positions along the strip are measured
 * from the net seam, so a lap lies below 0 and beyond C.
 */
#include "drawing/figures/tee_piece.hpp"

#include "drawing/dwg.hpp"
#include "drawing/solid.hpp"
#include "drawing/style.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pf::drawing {

namespace {

constexpr double PI = std::numbers::pi;

// Of the indices whose height equals the extreme, the one nearest the middle of the sequence (the lower
// index on a tie), so an equal tee's twin crotch stations are labelled once, in the middle.
size_t extremeIndex(const std::vector<double>& h, bool lowest) {
  // `h` must not be empty, since the result of the search is dereferenced at once.
  double ext = lowest ? *std::min_element(h.begin(), h.end()) : *std::max_element(h.begin(), h.end());
  double tol = 1e-9 * std::max(1.0, std::abs(ext));
  // With 9 heights the middle is 4. Equal extremes at 2 and 6 are both 2 away, and the strict
  // comparison below keeps index 2.
  double mid = (static_cast<double>(h.size()) - 1) / 2;
  size_t best = 0;
  double bestD = INFINITY;
  for (size_t k = 0; k < h.size(); ++k) {
    if (std::abs(h[k] - ext) > tol) continue;
    double d = std::abs(static_cast<double>(k) - mid);
    if (d < bestD) bestD = d, best = k;
  }
  return best;
}

// Expects a non-empty `seq` and `stHt`, which teePiece checks. Heights pass through Y, which
// stretches them by K and turns them upward; x stays at its own scale and labels use the
// unstretched values.
Drawing flatPiece(const TeePieceInput& o, const DrawingFrame& frame) {
  // `seq` names both ends of the strip, so n is the number of pitches and there are n + 1 element
  // lines.
  const int n = static_cast<int>(o.seq.size()) - 1;
  const int K = teeStretch(o.W, o.sheetH);
  const double sp = std::max(o.W, o.sheetH * K * 2.2);
  const double tk = sp / 60;
  auto Y = [K](double v) { return -v * K; };
  const Styles st = STY(sp);
  const Style ref = REF(sp);
  const NumText& f = o.fmt;

  Dwg d(frame);
  d.recScale(1, K);

  if (o.showCut && !o.xs.empty()) {
    // Follows the cut curve from first to last sample, then returns along the stock's top edge, so
    // the polygon encloses just the part that falls off.
    std::vector<P2> stock;
    for (double x : o.xs)
      stock.push_back({x, Y(o.ht(x))});
    stock.push_back({o.xs.back(), Y(o.sheetH)});
    stock.push_back({o.xs.front(), Y(o.sheetH)});
    d.poly(stock, Style{"grid", "none", 0, "", 1, 1, std::nullopt}, true);
    d.line(o.xs.front(), Y(o.sheetH), o.xs.back(), Y(o.sheetH), ref);
    d.txt((o.xs.front() + o.xs.back()) / 2, Y(o.sheetH), "Cut-off portion · top edge of stock",
          {.colour = "ink-3", .size = 0.56, .dy = -3});
  }

  // The outline's y already points the way the drawing needs, so it is scaled by K without the
  // sign change in Y.
  std::vector<P2> outline;
  outline.reserve(o.outline.size());
  for (const auto& p : o.outline)
    outline.push_back({p.x, p.y * K});
  d.poly(outline, st.net, true);
  // With a lap the net seams lie inside the cut outline; without one they would fall on its edges.
  if (o.lap > 0) {
    d.line(0, 0, 0, Y(o.ht(0)), ref);
    d.line(o.C, 0, o.C, Y(o.ht(o.C)), ref);
  }

  // Indexed by position along the strip, not by station, so that extremeIndex returns a multiple
  // of the pitch. A station number outside `stHt` throws.
  std::vector<double> hs; // cut height at each element line
  for (int k = 0; k <= n; ++k)
    hs.push_back(o.stHt.at(static_cast<size_t>(o.seq[static_cast<size_t>(k)])));
  double hMin = *std::min_element(o.stHt.begin(), o.stHt.end());
  double hMax = *std::max_element(o.stHt.begin(), o.stHt.end());

  std::vector<std::array<double, 4>> segs;
  for (size_t i = 0; i < outline.size(); ++i) {
    const P2& a = outline[i];
    const P2& b = outline[(i + 1) % outline.size()];
    segs.push_back({a.x, a.y, b.x, b.y});
  }
  std::vector<std::pair<std::string, std::string>> rows{
      {"Cut width", f(o.W)}, {"Min", f(hMin)}, {"Max", f(hMax)}};
  if (o.lap > 0) rows.push_back({"Girth seam lap (each end)", f(o.lap)});
  d.hot(std::move(segs), o.pieceName, std::move(rows));

  for (int k = 0; k <= n; ++k) {
    int j = o.seq[static_cast<size_t>(k)];
    double x = k * o.pitch;
    double h = o.ht(x);
    d.line(x, 0, x, Y(h), st.thin);
    std::string title = o.lab(j);
    if (k == 0 || k == n) title += " (start/end)";
    std::vector<std::pair<std::string, std::string>> r;
    if (o.showCut) {
      r.push_back({"Cutoff", f(o.cut(x))});
      r.push_back({"Cut height", f(h)});
    } else {
      r.push_back({o.hName, f(h)});
    }
    r.push_back({"From start", f(x)});
    d.hot({{x, 0, x, Y(h)}}, std::move(title), std::move(r), {{x, Y(h)}});
    // Above 31 element lines only every second one is numbered: n = 36 leaves 19 numbers.
    if (n <= 30 || k % 2 == 0)
      d.txt(x, Y(h), std::to_string(j + 1), {.colour = "ink-3", .size = 0.55, .dy = -1.1});
  }

  const double yB = 2.4 * tk;
  // Callouts are counted as they are drawn because the last two dimensions are optional: the lap
  // is 6 after a cut-off dimension and 5 without one.
  int no = 0;
  d.dim(-o.lap, yB, o.C + o.lap, yB, "Cut width " + f(o.W), {.side = 1.3, .callout = ++no});
  d.dim(0, yB + 3.2 * tk, o.pitch, yB + 3.2 * tk, "Pitch " + f(o.pitch), {.side = 1.3, .callout = ++no});
  size_t lo = extremeIndex(hs, true), hi = extremeIndex(hs, false);
  // Both dimensions are moved 1.2 tk off their element line, the low one to the right and the high
  // one to the left, so that they do not lie on top of it.
  double xLo = static_cast<double>(lo) * o.pitch + 1.2 * tk, hLo = hs[lo];
  double xHi = static_cast<double>(hi) * o.pitch - 1.2 * tk, hHi = hs[hi];
  d.dim(xLo, 0, xLo, Y(hLo), o.lowName + " " + f(hLo),
        {.side = -1.3, .rotate = true, .callout = ++no, .print = f(hLo)});
  d.dim(xHi, 0, xHi, Y(hHi), "Max " + f(hHi),
        {.side = 1.3, .rotate = true, .callout = ++no, .print = f(hHi)});
  // The most is cut off where the strip is lowest. The tolerance drops the dimension when that
  // height already reaches the stock's edge.
  if (o.showCut && o.sheetH - hLo > 1e-9 * std::max(1.0, o.sheetH)) {
    double c = o.sheetH - hLo;
    d.dim(xLo, Y(hLo), xLo, Y(o.sheetH), "Max cut-off " + f(c),
          {.side = 1.3, .rotate = true, .callout = ++no, .print = f(c)});
  }
  if (o.lap > 0) {
    double y = Y(o.sheetH) - 1.6 * tk;
    d.dim(-o.lap, y, 0, y, "Lap " + f(o.lap), {.side = -1.3, .callout = ++no, .print = f(o.lap)});
  }
  if (K > 1) {
    std::string note = "Height scaled up " + std::to_string(K) + "x shown";
    d.txt(o.C + o.lap, yB + 6.4 * tk, note + "; dimensions are actual size",
          {.colour = "ink-3", .size = 0.55, .anchor = "end", .note = true});
    d.scaledNote(std::move(note));
  }
  return d.out(0.05);
}

} // namespace

// Builds the strip twice with equal shape, once in a plane and once on the pipe, and lets
// morphRows blend them by tau. Row 0 is the bottom edge, row 4 the cut edge, and the rows between
// divide each column's height into quarters.
Grid teeRollRows(const TeePieceInput& o, double tau) {
  const size_t m = o.xs.size();
  Grid flat(5), rolled(5);
  // The flat strip starts tangent to the rolled surface along its middle line. The tangent must point
  // along the strip (from ψ just below π to just above it); the other way round the morph mirrors the
  // strip and the sheet folds through itself.
  const double eps = 1e-4;
  P3 a = o.pt(PI - eps, 0), b = o.pt(PI + eps, 0);
  P3 T{b.x - a.x, b.y - a.y, b.z - a.z};
  double t = std::sqrt(T.x * T.x + T.y * T.y + T.z * T.z);
  // A zero or NaN tangent length would spoil the division by `t` below.
  if (!(t > 0)) t = 1;
  for (int r = 0; r <= 4; ++r) {
    flat[r].reserve(m);
    rolled[r].reserve(m);
    for (double x : o.xs) {
      double y = o.ht(x) * r / 4;
      // x = C is one full turn. Lap samples lie before 0 or past C, so they wrap over the opposite
      // end.
      rolled[r].push_back(o.pt(2 * PI * x / o.C, y));
      P3 c = o.pt(PI, y);
      // Dividing by `t` makes a step along T as long as the step along the strip. At x = C / 2 it
      // is zero and both grids hold the same point, so the middle line stays put while the strip
      // rolls.
      double u = (x - o.C / 2) / t;
      flat[r].push_back({c.x + T.x * u, c.y + T.y * u, c.z + T.z * u});
    }
  }
  return morphRows(flat, rolled, tau);
}

namespace {

Drawing rolledPiece(const TeePieceInput& o, double tau, double yaw, double el, const DrawingFrame& frame) {
  const size_t m = o.xs.size();
  Grid g = teeRollRows(o, tau);
  SolidOpt so;
  so.yaw = yaw;
  so.el = el;
  const int n = static_cast<int>(o.seq.size()) - 1;
  const size_t off = o.lap > 0 ? 4 : 0;
  for (int k = 0; k <= n; ++k) {
    // Relies on eight samples per pitch in `xs`, with four more ahead of the seam when there is a
    // lap: k = 3 is column 24, or 28 with a lap.
    size_t col = 8 * static_cast<size_t>(k) + off;
    if (col >= m) break;
    std::vector<P3> line;
    for (const auto& row : g)
      line.push_back(row[col]);
    so.thin.push_back(std::move(line));
  }

  // The header is added only once the strip is almost closed. Its length follows from the x range
  // of the cut edge; if no point there is finite, x0 stays above x1 and it is left out.
  if (o.showCut && tau > 0.97 && o.mainR > 0) {
    double x0 = INFINITY, x1 = -INFINITY;
    for (const auto& p : g[4])
      if (std::isfinite(p.x)) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    if (x0 <= x1) {
      // With a header radius of 100 and a branch radius of 50 the larger of 35 and 30 is added at
      // each end.
      double ext = std::max(0.35 * o.mainR, 0.6 * o.surfR);
      x0 -= ext, x1 += ext;
      const int NX = 6, NA = 40;
      for (int i = 0; i < NX; ++i) {
        double xa = x0 + (x1 - x0) * i / NX, xb = x0 + (x1 - x0) * (i + 1) / NX;
        for (int j = 0; j < NA; ++j) {
          double p0 = 2 * PI * j / NA, p1 = 2 * PI * (j + 1) / NA;
          double R = o.mainR;
          so.polys.push_back({{{xa, R * std::cos(p0), R * std::sin(p0)},
                               {xb, R * std::cos(p0), R * std::sin(p0)},
                               {xb, R * std::cos(p1), R * std::sin(p1)},
                               {xa, R * std::cos(p1), R * std::sin(p1)}},
                              0.5});
        }
      }
    }
  }
  return solid(g, so, frame);
}

} // namespace

// Gives the whole factor, from 1 to 60, that brings a low strip up to at most a quarter of its
// width: 1200 by 100 gives 3. A zero, negative or NaN height gives 1.
int teeStretch(double W, double sheetH) {
  if (!(sheetH > 0) || 4 * sheetH > W) return 1;
  return static_cast<int>(std::min(60.0, std::max(1.0, std::floor(W / 4 / sheetH))));
}

Drawing teePiece(const TeePieceInput& o, const FigureView& v) {
  if (o.seq.empty() || o.stHt.empty()) return Drawing{.id = v.frame.id};
  return v.tau > 0.001 ? rolledPiece(o, v.tau, v.yaw, v.el, v.frame) : flatPiece(o, v.frame);
}

Drawing miterPlane(const MiterPlaneInput& p, const DrawingFrame& frame) {
  const double sp = 1.15 * std::max(p.W, p.H);
  const double tk = sp / 60;
  const Styles st = STY(sp);
  const NumText& f = p.fmt;
  Dwg d(frame);
  d.poly(p.box, st.net, true);
  d.poly(p.hole, st.net, true);
  // The plate spans 0 to W in x and -H to 0 in y, so the hole's centre has a negative y.
  const double cx = p.W / 2, cy = -p.H / 2;
  // The axis lines reach 0.62 and 0.72 of the full axes from the centre, past the ellipse's edge
  // at 0.5.
  d.line(cx - 0.62 * p.major, cy, cx + 0.62 * p.major, cy, st.axis);
  d.line(cx, cy - 0.72 * p.minor, cx, cy + 0.72 * p.minor, st.axis);
  std::vector<std::array<double, 4>> segs;
  for (size_t i = 0; i + 1 < p.hole.size(); ++i)
    segs.push_back({p.hole[i].x, p.hole[i].y, p.hole[i + 1].x, p.hole[i + 1].y});
  d.hot(std::move(segs), "Centered elliptical hole",
        {{"Major axis", f(p.major)}, {"Minor axis", f(p.minor)}, {"Edge margin all around", f(p.margin)}});
  // Each dimension runs in the direction that puts its text on the outside.
  double yTop = -p.H - 2.4 * tk;
  d.dim(p.W, yTop, 0, yTop, "Plate length " + f(p.W), {.side = 1.3, .callout = 1});
  double xR = p.W + 2.4 * tk;
  d.dim(xR, -p.H, xR, 0, "Plate width " + f(p.H), {.side = -1.3, .rotate = true, .callout = 2});
  double yMaj = cy + 2.4 * tk;
  d.dim(cx - p.major / 2, yMaj, cx + p.major / 2, yMaj, "Ellipse major axis " + f(p.major),
        {.side = 1.3, .callout = 3});
  double xMin = cx + p.major / 2 + 1.2 * tk;
  d.dim(xMin, cy - p.minor / 2, xMin, cy + p.minor / 2, "Ellipse minor axis " + f(p.minor),
        {.side = -1.3, .rotate = true, .callout = 4});
  return d.out(0.05);
}

} // namespace pf::drawing
