/*
 * Draws a surface grid with extra polygons, faces and lines as a shaded SVG picture in parallel
 * projection. Grid points and facets are projected first, because together they fix the bounding
 * box from which the stroke widths follow. The facets are then sorted and painted from far to
 * near, so nearer ones cover those behind, and the line work goes on top without any hidden-line
 * test. The finished markup is handed to Dwg with a square view box.
 */
#include "drawing/solid.hpp"

#include "drawing/dwg.hpp"
#include "drawing/svg_text.hpp"

#include <algorithm>
#include <cmath>

namespace pf::drawing {

namespace {

// Cosines and sines of yaw and elevation, computed once per drawing. A point is turned about the z
// axis, then tilted: at elevation 0 the screen shows -z downwards with depth Y, at 90 degrees it
// is a plan view with depth -z.
struct View {
  double ca, sa, ce, se;
  // Screen x, screen y (down) and depth (larger is farther).
  void project(const P3& p, double& x, double& y, double& d) const {
    double X = p.x * ca - p.y * sa, Y = p.x * sa + p.y * ca;
    x = X;
    y = -(Y * se + p.z * ce);
    d = Y * ce - p.z * se;
  }
};

struct Shade {
  double op, hl;
};

// Sums the normal over all edges, so a warped quad or a polygon with some coinciding points still
// gets one. The lighting terms take absolute values, so the winding order of the points does not
// matter.
Shade shade(const View& v, const P3* pts, size_t n) {
  double nx = 0, ny = 0, nz = 0, edges = 0;
  for (size_t i = 0; i < n; ++i) {
    const P3& a = pts[i];
    const P3& b = pts[(i + 1) % n];
    nx += (a.y - b.y) * (a.z + b.z);
    ny += (a.z - b.z) * (a.x + b.x);
    nz += (a.x - b.x) * (a.y + b.y);
    edges += (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z);
  }
  double l = std::sqrt(nx * nx + ny * ny + nz * nz);
  // A face with no area to speak of has no normal: what the sums leave is rounding noise pointing anywhere.
  // Against its squared edges the noise is near 1e-16; a real sliver would need to be a trillion times
  // longer than wide to fall below the threshold.
  if (l > 1e-12 * edges && std::isfinite(l)) {
    nx /= l, ny /= l, nz /= l;
  } else {
    // With a zero normal both light terms vanish, leaving the lowest opacity, 0.16, and no
    // highlight.
    nx = ny = nz = 0;
  }
  // The normal is turned by yaw only, so tilting the view does not change the shading. A
  // horizontal face has vz = 1 or -1: op = 0.16 + 0.54 * 0.74 + 0.14 * 0.61, about 0.645, and hl
  // about 0.11.
  double vx = nx * v.ca - ny * v.sa, vy = nx * v.sa + ny * v.ca, vz = nz;
  double key = std::abs(vx * 0.42 - vy * 0.52 + vz * 0.74);
  double rim = std::abs(-vx * 0.65 + vy * 0.45 + vz * 0.61);
  double h = std::abs(vx * 0.26 - vy * 0.34 + vz * 0.90), h2 = h * h, h4 = h2 * h2;
  double spec = h4 * h4 * h2; // h^10
  return {std::min(0.88, 0.16 + 0.54 * key + 0.14 * rim), 0.32 * spec};
}

// Holds an index, not a pointer, because the point buffer may move as it grows.
struct Facet {
  size_t start, count; // into the shared 2D point buffer
  double depth;
  double op, hl;
};

struct P2s {
  double x, y;
};

// Each call opens with its own M, so several separate runs can share one path string.
void appendD(std::string& s, const P2s* p, size_t n, bool closed) {
  for (size_t i = 0; i < n; ++i) {
    s += i ? 'L' : 'M';
    appendNum(s, p[i].x);
    s += ' ';
    appendNum(s, p[i].y);
  }
  if (closed) s += 'Z';
}

} // namespace

Drawing solid(const Grid& g, const SolidOpt& o, const DrawingFrame& frame) {
  double yaw = std::isfinite(o.yaw) ? o.yaw : YAW_DEFAULT;
  double el = clampEl(o.el);
  View v{std::cos(yaw), std::sin(yaw), std::cos(el), std::sin(el)};

  // The box starts inverted so that the first finite point sets all four sides.
  double bx0 = INFINITY, by0 = INFINITY, bx1 = -INFINITY, by1 = -INFINITY;
  auto frameGrow = [&](double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    bx0 = std::min(bx0, x), by0 = std::min(by0, y), bx1 = std::max(bx1, x), by1 = std::max(by1, y);
  };

  // One projection per grid point.
  size_t rowsN = g.size();
  std::vector<std::vector<P2s>> pg(rowsN);
  std::vector<std::vector<double>> dg(rowsN);
  for (size_t i = 0; i < rowsN; ++i) {
    pg[i].resize(g[i].size());
    dg[i].resize(g[i].size());
    for (size_t j = 0; j < g[i].size(); ++j) {
      v.project(g[i][j], pg[i][j].x, pg[i][j].y, dg[i][j]);
      frameGrow(pg[i][j].x, pg[i][j].y);
    }
  }

  std::vector<P2s> buf;
  std::vector<Facet> facets;
  // Points go into the shared buffer before the facet is known to be usable; a rejected one is cut
  // off again at `start`. For a polygon `k` scales both opacity and highlight; a face ignores it,
  // is at least 0.42 opaque and has its highlight cut to 0.6.
  auto addFacet = [&](const std::vector<P3>& pts, double k, bool face) {
    size_t start = buf.size();
    double dsum = 0;
    bool finite = true;
    for (const auto& p : pts) {
      P2s q;
      double d;
      v.project(p, q.x, q.y, d);
      frameGrow(q.x, q.y);
      finite = finite && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(d);
      dsum += d;
      buf.push_back(q);
    }
    if (!finite || pts.size() < 3) {
      buf.resize(start);
      return;
    }
    Shade sh = shade(v, pts.data(), pts.size());
    Facet f{start, pts.size(), dsum / static_cast<double>(pts.size()), sh.op * k, sh.hl * k};
    if (face) f.op = std::max(0.42, sh.op), f.hl = sh.hl * 0.6;
    facets.push_back(f);
  };

  for (size_t i = 0; i + 1 < rowsN; ++i) {
    // Neighbouring rows may differ in length; cells exist only up to the shorter one.
    size_t cols = std::min(g[i].size(), g[i + 1].size());
    for (size_t j = 0; j + 1 < cols; ++j) {
      if (o.skip && o.skip(static_cast<int>(i), static_cast<int>(j))) continue;
      // The corners run around the cell, not row by row, or the outline would cross itself. `w`
      // below must use the same order.
      const P2s q[4] = {pg[i][j], pg[i][j + 1], pg[i + 1][j + 1], pg[i + 1][j]};
      double d = (dg[i][j] + dg[i][j + 1] + dg[i + 1][j + 1] + dg[i + 1][j]) / 4;
      bool finite = std::isfinite(d);
      for (const auto& p : q)
        finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
      if (!finite) continue;
      const P3 w[4] = {g[i][j], g[i][j + 1], g[i + 1][j + 1], g[i + 1][j]};
      Shade sh = shade(v, w, 4);
      // The start index is the buffer size before the four corners are added, so the facet is
      // recorded first.
      facets.push_back({buf.size(), 4, d, sh.op, sh.hl});
      buf.insert(buf.end(), q, q + 4);
    }
  }
  for (const auto& p : o.polys)
    addFacet(p.p, p.k, false);
  for (const auto& f : o.faces)
    addFacet(f, 1, true);

  // No finite point at all: a 2 by 2 box around the origin keeps the view valid.
  if (!(bx0 <= bx1)) bx0 = -1, by0 = -1, bx1 = 1, by1 = 1;
  double bw = bx1 - bx0, bh = by1 - by0;
  // The longer side plus 12 percent margin; the small floor keeps a single-point figure from
  // getting zero size and zero stroke widths. A 200 by 100 box gives side 224 and a stroke unit of
  // about 0.75.
  double side = std::max({bw, bh, 1e-6}) * 1.12;
  double cx = (bx0 + bx1) / 2, cy = (by0 + by1) / 2;
  double sw = side / 300.0;

  // Farthest first. Facets of equal depth keep the order they were added in: grid, polygons,
  // faces. Non-finite points were rejected above, since a NaN depth would break the comparison.
  std::stable_sort(facets.begin(), facets.end(),
                   [](const Facet& a, const Facet& b) { return a.depth > b.depth; });

  std::string s;
  s.reserve(facets.size() * 420 + (o.thin.size() + 4) * 1200 + 4096);
  // The ground shadow is written first so that everything else covers it. A figure with no width
  // gets none.
  double rx = 0.42 * bw;
  if (rx > 0) {
    double ry = std::max(0.035 * side, 0.18 * rx);
    s += "<ellipse cx=\"";
    appendNum(s, cx);
    s += "\" cy=\"";
    appendNum(s, by1 + 0.9 * ry);
    s += "\" rx=\"";
    appendNum(s, rx);
    s += "\" ry=\"";
    appendNum(s, ry);
    s += "\" fill=\"var(--ink)\" opacity=\"0.07\"/>";
  }
  // An opaque coat under each facet: the shaded coat above it is translucent and would otherwise
  // let farther facets show through.
  std::string base =
      " fill=\"var(--panel)\" stroke=\"var(--panel)\" stroke-width=\"" + num(0.45 * sw) + "\"/>";
  // Begins with the quote that closes fill-opacity, so it must directly follow the number.
  std::string metalStroke =
      "\" stroke=\"var(--fig)\" stroke-width=\"" + num(0.75 * sw) + "\" stroke-opacity=\"0.22\"/>";
  std::string d;
  for (const auto& f : facets) {
    d.clear();
    appendD(d, &buf[f.start], f.count, true);
    s += "<path d=\"";
    s += d;
    s += '"';
    s += base;
    s += "<path d=\"";
    s += d;
    s += "\" fill=\"var(--fig)\" fill-opacity=\"";
    appendNum(s, f.op);
    s += metalStroke;
    if (f.hl > 0.03) {
      s += "<path d=\"";
      s += d;
      s += "\" fill=\"#fff\" fill-opacity=\"";
      appendNum(s, f.hl);
      s += "\" stroke=\"none\"/>";
    }
  }

  // Polylines, broken where a point does not project to a finite place.
  std::vector<P2s> run;
  // A non-finite point splits the line into separate runs, and a run of one point is dropped. A
  // broken line is not closed, since Z would join only the last run to its own start. `width` is
  // in stroke units.
  auto poly2d = [&](const std::vector<P2s>& pts, bool closed, const char* stroke, double width, double op) {
    std::string dd;
    run.clear();
    auto flush = [&](bool close) {
      if (run.size() >= 2) appendD(dd, run.data(), run.size(), close);
      run.clear();
    };
    bool broken = false;
    for (const auto& p : pts) {
      if (std::isfinite(p.x) && std::isfinite(p.y)) {
        run.push_back(p);
      } else {
        broken = true;
        flush(false);
      }
    }
    flush(closed && !broken);
    if (dd.empty()) return;
    s += "<path d=\"";
    s += dd;
    s += "\" fill=\"none\" stroke=\"var(--";
    s += stroke;
    s += ")\" stroke-width=\"";
    appendNum(s, width * sw);
    s += '"';
    if (op != 1) {
      s += " stroke-opacity=\"";
      appendNum(s, op);
      s += '"';
    }
    s += "/>";
  };
  // These points do not widen the box, which is already fixed by now.
  auto project = [&](const std::vector<P3>& pts) {
    std::vector<P2s> q(pts.size());
    double depth;
    for (size_t i = 0; i < pts.size(); ++i)
      v.project(pts[i], q[i].x, q[i].y, depth);
    return q;
  };
  // Rows too short for column j are passed over, so the line joins the rows on either side.
  auto column = [&](size_t j) {
    std::vector<P2s> c;
    for (size_t i = 0; i < rowsN; ++i)
      if (j < pg[i].size()) c.push_back(pg[i][j]);
    return c;
  };
  size_t cols = rowsN ? pg[0].size() : 0;

  // Given rows replace the default of first and last; an empty list draws none, and indices
  // outside the grid are ignored. A single row is listed once, so it is not stroked twice.
  std::vector<int> outline;
  if (o.outlineRows) {
    outline = *o.outlineRows;
  } else if (rowsN) {
    outline.push_back(0);
    if (rowsN > 1) outline.push_back(static_cast<int>(rowsN - 1));
  }
  for (int r : outline)
    if (r >= 0 && static_cast<size_t>(r) < rowsN) poly2d(pg[r], false, "fig", 2.6, 1);
  if (o.seg)
    for (size_t j = 0; j < cols; ++j)
      poly2d(column(j), false, "fig", 0.75, 0.42);
  if (o.rows)
    for (size_t i = 0; i < rowsN; ++i)
      poly2d(pg[i], false, "fig", 0.9, 0.28);
  if (!o.noBoundary && cols) {
    poly2d(column(0), false, "mark", 2.6, 1);
    if (cols > 1) poly2d(column(cols - 1), false, "mark", 2.6, 1);
  }
  for (const auto& t : o.thin)
    poly2d(project(t), false, "fig", 0.75, 0.42);
  for (const auto& e : o.edges)
    poly2d(project(e.p), e.closed, "fig", 2.2, 1);
  for (const auto& l : o.lines)
    poly2d(project(l), false, "mark", 2.6, 1);

  // Only the id of the caller's frame is passed on: a solid is drawn without its grid or overlay.
  Dwg dw(DrawingFrame{frame.id, false, nullptr});
  dw.raw(std::move(s));
  return dw.out(0.05, false, Box{cx - side / 2, cy - side / 2, side, side});
}

} // namespace pf::drawing
