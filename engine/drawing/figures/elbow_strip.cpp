/*
 * Draws one page as a flat strip of station heights and rolls that strip into a round segment or a
 * racetrack tube. Up to tau 0.001 both page functions return profileStrip; above it they refine
 * the profile with densify, build a flat and a formed grid whose points match one to one, blend
 * them with morphRows and hand the result to rolled. Positions along the strip and stations are
 * different things: idx gives the station for each position, so pos and idx must run in step. pos
 * needs at least two entries, since its second one is dimensioned as the pitch.
 */
#include "drawing/figures/elbow_strip.hpp"

#include "drawing/dwg.hpp"
#include "drawing/solid.hpp"
#include "drawing/style.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pf::drawing {
namespace {

constexpr double PI = std::numbers::pi;

Style lapFill() {
  return Style{"accent", "none", 0, "", 1, 0.15, std::nullopt};
}

// Falls back to a number counted from 1 when the profile has no tag for the station, so station 0
// reads "1".
std::string stationTag(const ProfileRecord& p, int j) {
  const auto u = static_cast<size_t>(j);
  return u < p.tags.size() ? p.tags[u] : std::to_string(j + 1);
}

std::string stationTitle(const ProfileRecord& p, int j) {
  const auto u = static_cast<size_t>(j);
  return u < p.labels.size() ? p.labels[u] : "Station " + std::to_string(j + 1);
}

} // namespace

// Picks a whole factor that brings the largest height up to about a quarter of the length, held
// between 1 and 60. With L = 2000 and mh = 60 the quotient is 8.33, so the factor is 8 and the
// height is drawn as 480.
int stripStretch(double L, double mh) {
  if (4 * mh > L) return 1;
  return static_cast<int>(std::min(60.0, std::max(1.0, std::floor(L / 4 / mh))));
}

Drawing profileStrip(const ProfileRecord& p, const LenText& f, const DrawingFrame& frame) {
  const StripOutline flat = profileFlatGeometry(p);
  const size_t n = p.pos.size() - 1;
  const double L = p.pos.back();
  const double lap = std::max(0.0, p.endLap), drop = std::max(0.0, p.botDrop);
  const std::vector<double> hi = lineHeights(p.hi, p.idx);
  // A profile without lower heights gets zeros in the same number as hi, so the loops below can
  // index both alike.
  const std::vector<double> lo = p.lo ? lineHeights(*p.lo, p.idx) : std::vector<double>(hi.size(), 0.0);
  // The tiny start value keeps the height above zero for a flat profile, as stripStretch divides
  // by it.
  double mh = 1e-9;
  for (size_t k = 0; k <= n; ++k)
    mh = std::max({mh, std::abs(hi[k]), std::abs(lo[k])});
  const int K = stripStretch(L, mh);
  const double sp = std::max(L, 2.2 * mh * K), tk = sp / 60;
  const Styles st = STY(sp);
  // This stretches but does not flip; heights above the centre line are passed in negated because
  // page y grows downwards.
  const auto Y = [K](double y) { return y * K; };

  Dwg d(frame);
  d.recScale(1, K);
  // Collects the deepest point of the stretched outline, so the length dimensions can be placed
  // below it. It starts at the centre line, y = 0.
  double lowest = 0;
  for (const auto& cut : flat.cuts) {
    std::vector<P2> pts;
    for (P2 q : cut) {
      pts.push_back({q.x, Y(q.y)});
      lowest = std::max(lowest, Y(q.y));
    }
    d.poly(pts, st.net, true);
  }
  if (lap > 0) {
    // The outer edges of the laps lie at -lap and L + lap, beyond the stations, so their heights
    // come from lapWrapValue. Without lower heights, the bottom edge is the constant drop.
    const auto topAt = [&](double x) { return -lapWrapValue(hi, p.pos, x); };
    const auto botAt = [&](double x) { return p.lo ? lapWrapValue(lo, p.pos, x) : drop; };
    d.poly({{-lap, Y(topAt(-lap))},
            {0, Y(-hi.front())},
            {0, Y(p.lo ? lo.front() : drop)},
            {-lap, Y(botAt(-lap))}},
           lapFill(), true);
    d.poly({{L, Y(-hi.back())},
            {L + lap, Y(topAt(L + lap))},
            {L + lap, Y(botAt(L + lap))},
            {L, Y(p.lo ? lo.back() : drop)}},
           lapFill(), true);
    const std::vector<std::pair<std::string, std::string>> rows{{"Lap allowance", f(lap)},
                                                                {"Net circumference", f(L)}};
    for (const auto& [k, title] : {std::pair{size_t{0}, "Inlet lap net line"}, {n, "Outlet lap net line"}}) {
      const double x = p.pos[k], y0 = Y(p.lo ? lo[k] : drop), y1 = Y(-hi[k]);
      d.line(x, y0, x, y1, st.bend);
      d.hot({{x, y0, x, y1}}, title, rows);
    }
  }
  d.line(0, 0, L, 0, st.axis);

  // Thins out the tags on dense strips: 24 divisions show each tag, 48 every second and 96 every
  // fourth. The lines and their hot regions are still drawn for each position.
  const size_t every = n > 60 ? 4 : n > 30 ? 2 : 1;
  for (size_t k = 0; k <= n; ++k) {
    // Heights and positions are read by k, but titles, tags and extra rows by the station j, which
    // need not be the same number.
    const int j = p.idx[k];
    const double x = p.pos[k], yb = Y(lo[k]), yt = Y(-hi[k]);
    d.line(x, yb, x, yt, st.thin);
    std::string title = stationTitle(p, j);
    if (k == 0 || k == n) title += " (start/end)";
    std::vector<std::pair<std::string, std::string>> rows{{p.name, f(hi[k])}};
    if (p.lo) rows.push_back({p.nameLo, f(lo[k])});
    if (static_cast<size_t>(j) < p.extra.size())
      for (const auto& [name, value] : p.extra[static_cast<size_t>(j)])
        rows.push_back({name, f(value)});
    rows.push_back({"From start", f(x)});
    d.hot({{x, yb, x, yt}}, std::move(title), std::move(rows), {{x, yt}});
    if (k % every == 0) d.txt(x, yt, stationTag(p, j), {.colour = "ink-3", .size = 0.55, .dy = -1.1});
  }

  const double yB = lowest + 2.4 * tk;
  d.dim(-lap, yB, L + lap, yB, "Total cut length " + f(L + 2 * lap), {.side = 1.3, .callout = 1});
  const std::string first = p.firstName.empty() ? "Division pitch" : p.firstName;
  d.dim(0, yB + 3.2 * tk, p.pos[1], yB + 3.2 * tk, first + " " + f(p.pos[1]), {.side = 1.3, .callout = 2});
  size_t top = 0;
  // The strict comparison keeps the first of several equal maxima. The dimension line is stretched
  // with the strip, while its label gives the real height.
  for (size_t k = 1; k <= n; ++k)
    if (hi[k] > hi[top]) top = k;
  const double xR = L + lap + 2.8 * tk;
  d.dim(xR, 0, xR, Y(-hi[top]), "Max " + f(hi[top]), {.side = 1.3, .rotate = true, .callout = 3});
  if (drop > 0) {
    const double xL = -lap - 2.8 * tk;
    d.dim(xL, 0, xL, Y(drop), "Edge allowance " + f(drop), {.side = -1.3, .rotate = true, .callout = 4});
  }
  if (K > 1) {
    std::string note = "Height scaled up " + std::to_string(K) + "x shown";
    // The text copies note, so it has to be drawn before the scaledNote call below moves the
    // string away.
    d.txt(L + lap, yB + 6.4 * tk, note + "; dimensions are actual size",
          {.colour = "ink-3", .size = 0.55, .anchor = "end", .note = true});
    d.scaledNote(std::move(note));
  }
  return d.out(0.05);
}

namespace {

// Each division is drawn in this many facets, so the rolled page looks round; the element lines stay at
// the stations.
constexpr int FACETS = 4;

struct Dense {
  std::vector<double> pos, hi, lo;
};

// Puts FACETS points in each division by straight interpolation, with the station itself first,
// then closes with the last station. 16 divisions become 16 * 4 + 1 = 65 points; rolled relies on
// this spacing.
Dense densify(const ProfileRecord& p) {
  const std::vector<double> hi = lineHeights(p.hi, p.idx);
  const std::vector<double> lo = p.lo ? lineHeights(*p.lo, p.idx) : std::vector<double>(hi.size(), 0.0);
  Dense d;
  for (size_t k = 0; k + 1 < p.pos.size(); ++k)
    for (int q = 0; q < FACETS; ++q) {
      const double t = static_cast<double>(q) / FACETS;
      d.pos.push_back(p.pos[k] + (p.pos[k + 1] - p.pos[k]) * t);
      d.hi.push_back(hi[k] + (hi[k + 1] - hi[k]) * t);
      d.lo.push_back(lo[k] + (lo[k + 1] - lo[k]) * t);
    }
  d.pos.push_back(p.pos.back());
  d.hi.push_back(hi.back());
  d.lo.push_back(lo.back());
  return d;
}

Drawing rolled(const Grid& g, const FigureView& v) {
  SolidOpt so;
  so.yaw = v.yaw;
  so.el = v.el;
  // Steps from station to station through the refined columns: 65 columns give lines at 0, 4 and
  // so on up to 64, 17 in all. A grid with another spacing would put the lines between stations.
  for (size_t k = 0; k < g.front().size(); k += FACETS)
    so.thin.push_back({g.front()[k], g.back()[k]});
  return solid(g, so, v.frame);
}

} // namespace

Drawing elbowPage(const ElbowPageInput& o, const FigureView& v) {
  if (v.tau <= 0.001) return profileStrip(o.prof, o.fmt, v.frame);
  const Dense d = densify(o.prof);
  const auto [flat, formed] = tubeRows(o.r, o.C, d.pos, d.hi);
  return rolled(morphRows(flat, formed, v.tau), v);
}

// Walks half the upper straight, the left half circle, the lower straight, the right half circle
// and the rest of the upper straight, 2 * ext + 2 * PI * r in all. With r = 100 and ext = 200, s =
// 100 is (-100, 100), where the left arc begins, and s = 257.08 is its middle, (-200, 0).
P2 stadiumPt(double r, double ext, double s) {
  const double e = ext / 2, a = PI * r;
  if (s <= e) return {-s, r};
  if (s <= e + a) {
    const double al = PI / 2 + (s - e) / r;
    return {-e + r * std::cos(al), r * std::sin(al)};
  }
  if (s <= e + a + ext) return {-e + (s - e - a), -r};
  if (s <= e + 2 * a + ext) {
    // The right arc starts at the bottom, 270°, and climbs to the top, so it joins both straights
    // without a jump.
    const double be = 3 * PI / 2 + (s - e - a - ext) / r;
    return {e + r * std::cos(be), r * std::sin(be)};
  }
  return {e - (s - e - 2 * a - ext), r};
}

Drawing stadiumPage(const StadiumPageInput& o, const FigureView& v) {
  if (v.tau <= 0.001) return profileStrip(o.prof, o.fmt, v.frame);
  // Cb is the circumference of the two half circles together, so 628.3 gives r = 100. The
  // straights come on top of it through ext.
  const double r = o.Cb / (2 * PI);
  const Dense d = densify(o.prof);
  Grid flat(2), formed(2);
  for (size_t k = 0; k < d.pos.size(); ++k) {
    const double s = d.pos[k];
    const P2 q = stadiumPt(r, o.ext, s);
    // Both grids get their points in the same order, and the strip's height becomes the tube's z,
    // so each point is blended with its own counterpart.
    flat[0].push_back({s, -d.lo[k], 0});
    flat[1].push_back({s, d.hi[k], 0});
    formed[0].push_back({q.x, q.y, -d.lo[k]});
    formed[1].push_back({q.x, q.y, d.hi[k]});
  }
  return rolled(morphRows(flat, formed, v.tau), v);
}

} // namespace pf::drawing
