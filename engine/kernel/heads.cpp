/*
 * Develops a domed head into flat gores. calcHead divides a quarter-ellipse profile into straight
 * segments, lays them out by running length and gives each node a half width. headCut takes that
 * model, trims it at the apex opening, extends it at the base and places the holes;
 * headFlatGeometry turns both results into cut primitives. Lengths run from 0 at the apex towards
 * the base, and widths are measured from the centre line y = 0, so one side mirrors the other.
 */
#include "kernel/heads.hpp"

#include "kernel/geometry_helpers.hpp"

#include <algorithm>
#include <cmath>

namespace pf {

HeadModel calcHead(const HeadInput& in) {
  HeadModel m;
  m.R = in.C / (2 * PI);
  m.h = in.rise;
  m.gores = in.gores;
  const int n = in.segs;
  const auto nodes = static_cast<size_t>(std::max(0, n + 1));
  m.pts.reserve(nodes);
  m.seg.reserve(nodes);
  m.fromS.reserve(nodes + 1);
  m.w.reserve(nodes);
  for (int i = 0; i <= n; ++i) {
    // Equal steps of p give nodes from the apex (0, rise) to the base at x = R, but not segments
    // of equal length.
    const double p = PI / 2 * i / n;
    m.pts.push_back({m.R * std::sin(p), in.rise * std::cos(p)});
  }
  for (int i = 0; i < n; ++i) {
    const P2 a = m.pts[static_cast<size_t>(i)], b = m.pts[static_cast<size_t>(i + 1)];
    // With sf = 0 the addition goes to every segment, otherwise only to the first sf segments from
    // the apex.
    const bool stretched = in.sf == 0 || i < in.sf;
    m.seg.push_back(v2::len(v2::sub(b, a)) + (stretched ? in.stretch : 0));
  }
  m.fromS = {0};
  for (double s : m.seg)
    m.fromS.push_back(m.fromS.back() + s);
  m.total = m.fromS.back();
  // Runs opposite to fromS: the length from each node to the base, 0 at the last node.
  m.acc.assign(static_cast<size_t>(n + 1), 0);
  for (int i = n - 1; i >= 0; --i)
    m.acc[static_cast<size_t>(i)] = m.acc[static_cast<size_t>(i + 1)] + m.seg[static_cast<size_t>(i)];
  // The narrowing is full at the apex and cancels out at the base. With C = 1200, 12 gores, narrow
  // 2 and edge 5, share is 52, so the half width is 3 at x = 0 and 55 at x = R.
  const double share = in.C / in.gores / 2 + in.narrow;
  const auto halfWidth = [&](double x) { return x * share / m.R + in.edge - in.narrow; };
  for (const P2& p : m.pts)
    m.w.push_back(halfWidth(p.x));

  // Finds the first segment that reaches the opening's radius and interpolates along its stretched
  // length. A radius beyond the last node matches no segment and leaves holeCut empty, which
  // headCut reads as a cut at 0.
  const double rh = in.hole / 2;
  for (int i = 0; i < n; ++i) {
    const double x0 = m.pts[static_cast<size_t>(i)].x, x1 = m.pts[static_cast<size_t>(i + 1)].x;
    if (x1 >= rh) {
      m.holeCut = m.fromS[static_cast<size_t>(i)] + (rh - x0) * m.seg[static_cast<size_t>(i)] / (x1 - x0);
      break;
    }
  }
  m.bigW = 2 * m.w.back();
  m.bigNet = in.C / in.gores;
  m.holeW = PI * in.hole / in.gores;
  m.smallW = 2 * halfWidth(rh);
  return m;
}

// Gives the half width, interpolated between nodes and held at the end values outside them, so the
// base extension gets the base width. The b > a test avoids a division by zero on a segment
// without length.
double headWidthAt(const HeadModel& m, double x) {
  if (x >= m.total) return m.w.back();
  if (x <= 0) return m.w.front();
  for (size_t i = 0; i + 1 < m.fromS.size(); ++i) {
    const double a = m.fromS[i], b = m.fromS[i + 1];
    if (x <= b) return b > a ? m.w[i] + (m.w[i + 1] - m.w[i]) * (x - a) / (b - a) : m.w[i + 1];
  }
  return m.w.back();
}

HeadCut headCut(const HeadModel& m, const HeadCutInput& in) {
  HeadCut c;
  c.ext = in.ext;
  c.tip = in.tip;
  c.hd = in.hd;
  c.tot = m.total + in.ext;
  c.cut = m.holeCut.value_or(0);
  c.Lrem = c.tot - c.cut;
  c.s = in.hn > 0 ? c.Lrem / in.hn : 0;
  const double r = in.hd / 2;
  // A hole closer to the side edge than its radius breaks through it, whichever row it is in.
  const bool insetFits = in.gap - r >= 0;
  // A tip hole replaces the pair nearest the apex, while the spacing still counts it. With 400
  // left, hn = 4 and gap 20, pairs sit 20, 120 and 220 from the base end, and the single hole sits
  // `tip` beyond the apex cut.
  const int pairs = std::max(0, in.tip > 0 ? in.hn - 1 : in.hn);
  c.rows.reserve(static_cast<size_t>(pairs) + 1);
  for (int k = 0; k < pairs; ++k) {
    HoleRow h;
    h.k = k + 1;
    h.d = in.gap + k * c.s;
    h.x = c.tot - h.d;
    h.w = headWidthAt(m, h.x);
    h.y = h.w - in.gap;
    // A pair must clear the apex cut, the base end and the centre line, where it would run into
    // its own mirror image. Failing rows stay in `rows` and are left out of `holes`.
    h.ok = insetFits && h.x - r > c.cut + KERNEL_EPS && h.y - r > KERNEL_EPS && h.d - r >= 0;
    c.rows.push_back(h);
  }
  if (in.tip > 0) {
    HoleRow h;
    h.k = pairs + 1;
    h.mid = true;
    h.x = c.cut + in.tip;
    h.y = 0;
    h.d = c.tot - h.x;
    h.w = headWidthAt(m, h.x);
    h.ok = h.x + r < c.tot && h.w - r > KERNEL_EPS && in.tip - r >= 0;
    c.rows.push_back(h);
  }
  c.holes.reserve(c.rows.size());
  for (const auto& h : c.rows)
    if (h.ok) c.holes.push_back(h);

  // The lower edge from the apex cut to the base, then the upper edge back: one list in place.
  std::vector<P2>& outline = c.outline;
  outline.reserve(2 * m.fromS.size() + 4);
  outline.push_back({c.cut, -headWidthAt(m, c.cut)});
  // Nodes at or before the cut are skipped, since the point pushed at the cut stands in for them.
  for (size_t i = 0; i < m.fromS.size(); ++i)
    if (m.fromS[i] > c.cut + KERNEL_EPS) outline.push_back({m.fromS[i], -m.w[i]});
  if (in.ext > 0) outline.push_back({c.tot, -m.w.back()});
  for (size_t i = outline.size(); i-- > 0;)
    outline.push_back({outline[i].x, -outline[i].y});
  // Where the half width at the cut is 0, the first and last points coincide and the closed
  // cleaning drops one.
  c.outline = cutPolyline(std::move(outline), true);
  c.cutW = 2 * headWidthAt(m, c.cut);
  c.bigW = m.bigW;
  return c;
}

int headHoleCount(const HeadCut& c) {
  int n = 0;
  for (const auto& h : c.holes)
    n += h.mid ? 1 : 2;
  return n;
}

namespace {

// The unit circle's points, counter-clockwise from angle 0, for drawing circles of `points` points.
std::vector<P2> unitCircle(int points) {
  // The first point is not repeated at the end, because the primitives built from it are marked
  // closed.
  std::vector<P2> out;
  out.reserve(static_cast<size_t>(points));
  for (int i = 0; i < points; ++i)
    out.push_back({std::cos(2 * PI * i / points), std::sin(2 * PI * i / points)});
  return out;
}

// The unit circles drawn here, each set out once: they are constants.
const std::vector<P2>& holeCircle() {
  static const std::vector<P2> UNIT = unitCircle(25);
  return UNIT;
}
const std::vector<P2>& blankCircle() {
  static const std::vector<P2> UNIT = unitCircle(73);
  return UNIT;
}

DrawPrim circlePrim(double cx, double cy, double r, const std::vector<P2>& unit) {
  DrawPrim g;
  g.layer = LayerKey::Cut;
  g.closed = true;
  g.circ = Circ{cx, cy, r};
  g.points = std::vector<P2>(unit.size());
  for (size_t i = 0; i < unit.size(); ++i)
    g.points[i] = {cx + r * unit[i].x, cy + r * unit[i].y};
  return g;
}

} // namespace

std::vector<DrawPrim> headFlatGeometry(const HeadModel& m, const HeadCut& c, HeadFlatOptions o) {
  std::vector<DrawPrim> out;
  out.reserve(o.cutView && o.holes ? 1 + 2 * c.holes.size() : 2);
  DrawPrim outline;
  outline.layer = LayerKey::Cut;
  outline.closed = true;
  outline.points.reserve(2 * m.fromS.size() + 2);
  // This view shows the untrimmed gore measured from the apex, with a line across it at the
  // opening. The line passes the widest half width by 15 percent on each side: 100 gives -115 to
  // 115.
  if (!o.cutView) {
    for (size_t i = 0; i < m.fromS.size(); ++i)
      outline.points.push_back({m.fromS[i], -m.w[i]});
    for (size_t i = m.fromS.size(); i-- > 0;)
      outline.points.push_back({m.fromS[i], m.w[i]});
    outline.points = cutPolyline(std::move(outline.points), true);
    out.push_back(std::move(outline));
    const double wMax = 1.15 * *std::max_element(m.w.begin(), m.w.end());
    const double x = m.holeCut.value_or(0);
    DrawPrim apex;
    apex.layer = LayerKey::Cut;
    apex.points = {{x, -wMax}, {x, wMax}};
    out.push_back(std::move(apex));
    return out;
  }
  // In the cut view x = 0 is the apex cut, so the outline and the holes must be shifted by the
  // same c.cut.
  for (const P2& p : c.outline)
    outline.points.push_back({p.x - c.cut, p.y});
  out.push_back(std::move(outline));
  const std::vector<P2>& unit = holeCircle();
  if (o.holes)
    for (const auto& h : c.holes) {
      const double x = h.x - c.cut, r = c.hd / 2;
      if (h.mid) {
        out.push_back(circlePrim(x, 0, r, unit));
      } else {
        out.push_back(circlePrim(x, -h.y, r, unit));
        out.push_back(circlePrim(x, h.y, r, unit));
      }
    }
  return out;
}

DrawPrim circleBlank(double R) {
  return circlePrim(0, 0, R, blankCircle());
}

} // namespace pf
