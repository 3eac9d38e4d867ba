/*
 * Solves the box's cross-section where the splayed wall meets the pipe circle, sizes the belt,
 * sock and end caps from that one solution, and turns a chosen piece into cut and bend lines.
 * calcEarBox comes first, because the other functions read the EarBox it fills. The wall length
 * down to the pipe, tPipe, ties the pieces together: it sets the belt's width, the sock's length
 * and where both bend. Cap points stay in section coordinates until earCapDrawing flips them for
 * the drawing.
 */
#include "kernel/lug_boxes.hpp"

#include "kernel/geometry_helpers.hpp"

#include <algorithm>
#include <cmath>

namespace pf {

// in.H must not be zero, since uy becomes a divisor for the fold's end. The square roots are
// clamped at zero, so a wall or cap arc that misses its circle still gets coordinates; wallHit and
// capHit tell whether they mean anything.
EarBox calcEarBox(const EarBoxInput& in) {
  EarBox m;
  m.r = in.C / (2 * PI);
  m.yTop = m.r + in.H;
  m.ht = in.topW / 2;
  m.hb = m.ht + in.flare;
  const double wl = std::sqrt(in.flare * in.flare + in.H * in.H);
  m.wall = wl;
  m.ux = in.flare / wl;
  m.uy = -in.H / wl;
  m.nx = in.H / wl;
  m.ny = in.flare / wl;

  // The wall line from the top corner, going down, against the pipe circle: its first meeting point.
  const double ht = m.ht, y0 = m.yTop, r = m.r;
  // Putting the wall line into the circle's equation gives t * t + 2 * a0 * t + (ht * ht + y0 * y0
  // - r * r) = 0, and the smaller root is the first meeting. With r = 10, H = 5, flare = 0 and ht
  // = 6, a0 is -15, disc is 64 and t is 7, so the foot lies at (6, 8).
  const double a0 = ht * m.ux + y0 * m.uy;
  const double disc = a0 * a0 - (ht * ht + y0 * y0 - r * r);
  const double t = -a0 - std::sqrt(std::max(0.0, disc));
  m.wallHit = disc >= 0;
  m.tPipe = t;
  const double wx = ht + m.ux * t, wy = y0 + m.uy * t;
  m.W1 = {wx, wy};

  EarCap& c = m.cap;
  c.fold = in.kFold;
  c.tuck = in.kFold + in.kComp;
  c.arcR = r - in.kFold - in.kComp;
  const double bx = wx - in.kComp;
  const bool arcFits = c.arcR > 0 && std::fabs(bx) <= c.arcR;
  const double by = std::sqrt(std::max(0.0, c.arcR * c.arcR - bx * bx));
  const double ox = wx + in.kFold * m.nx, oy = wy + in.kFold * m.ny;
  c.foldFoot = {ox, oy};
  c.topY = y0 + in.kFold;
  const double ty = y0 - in.kFold;
  // Follows the wall line, shifted outward by the fold width, to the height ty, which keeps the
  // hem's edge parallel to the wall. An upright wall gives ht + kFold.
  const double ex = ht + in.kFold * m.nx + m.ux * (ty - (y0 + in.kFold * m.ny)) / m.uy;
  c.arcDeg = 180 - 2 * std::atan2(by, bx) / RAD;
  c.faceR = r - in.kComp;
  const bool faceFits = c.faceR > 0 && std::fabs(bx) <= c.faceR;
  const double fy = std::sqrt(std::max(0.0, c.faceR * c.faceR - bx * bx));
  m.capHit = arcFits && faceFits;
  c.topW = in.topW - 2 * (in.kFold + in.kComp);
  c.cutX = ht - in.kFold - in.kComp;
  c.foldEnd = {ex, ty};
  c.jogIn = {wx, wy};
  c.stepIn = {bx, wy};
  c.arcEnd = {bx, by};
  c.h = c.topY - by;
  c.w = 2 * ox;
  c.faceEnd = {bx, fy};

  // Both records are filled by position, so the member order in the header matters. A 12 wide top
  // with t = 7 makes the belt 26 wide; the sock adds kEnds at both ends of that.
  m.belt = {in.topW + 2 * t, in.length + 2 * in.kEnds, t, in.topW, in.length, in.kEnds};
  m.sock = {
      in.topW + 2 * t + 2 * in.kEnds, in.length + 2 * in.kSock, in.kEnds, in.length, in.kSock, in.length, t};
  return m;
}

namespace {

// The arc of radius r about the origin from end (x, y) across the top to (-x, y), then the closing points.
EarCapShape arcThen(double r, P2 end, int N, const std::vector<P2>& rest) {
  EarCapShape s;
  const double a0 = std::atan2(end.y, end.x), a1 = PI - a0;
  // The arc's points go in before the closing points, so they hold indices 0 to N.
  for (int k = 0; k <= N; ++k) {
    const double t = a0 + (a1 - a0) * k / N;
    s.points.push_back({r * std::cos(t), r * std::sin(t)});
  }
  s.arc = {{0, 0}, r, a0, a1, 0, N};
  for (P2 p : rest)
    s.points.push_back(p);
  return s;
}

DrawPrim prim(LayerKey layer, bool closed, std::vector<P2> pts, std::vector<ArcSpan> arcs = {}) {
  return DrawPrim{layer, closed, std::move(pts), {}, std::move(arcs)};
}

} // namespace

EarCapShape earCapOutline(const EarBox& m, int N) {
  const EarCap& c = m.cap;
  const double bx = c.stepIn.x, wx = m.W1.x, wy = m.W1.y, ox = c.foldFoot.x, oy = c.foldFoot.y;
  const double ex = c.foldEnd.x, ty = c.foldEnd.y;
  // From the arc's left end the path steps out to the fold's foot, climbs the hem, cuts across the
  // corner to the top edge and comes down the right side as a mirror image.
  return arcThen(c.arcR, c.arcEnd, N,
                 {{-bx, wy},
                  {-wx, wy},
                  {-ox, oy},
                  {-ex, ty},
                  {-c.cutX, c.topY},
                  {c.cutX, c.topY},
                  {ex, ty},
                  {ox, oy},
                  {wx, wy},
                  {bx, wy}});
}

EarCapShape earCapFace(const EarBox& m, int N) {
  const EarCap& c = m.cap;
  const double bx = c.stepIn.x, wx = m.W1.x, wy = m.W1.y;
  return arcThen(c.faceR, c.faceEnd, N,
                 {{-bx, wy}, {-wx, wy}, {-m.ht, m.yTop}, {m.ht, m.yTop}, {wx, wy}, {bx, wy}});
}

BandPlate earSockPlate(const EarBox& m, double B, double md, double ma) {
  const EarSock& s = m.sock;
  // The V marks are given without the end tab's length, whereas the bend lines drawn for the sock
  // add tabL to the same two positions.
  return bandPlate({s.l - 2 * s.tabL, s.tabH, s.tabL, s.off, B, {m.tPipe, m.tPipe + 2 * m.ht}, md, ma});
}

P2 earCapDrawing(const EarBox& m, P2 p) {
  return {p.x, m.cap.topY - p.y};
}

std::vector<DrawPrim> earBoxNestingGeometry(const EarBox& m, std::string_view piece, const BandPlate& sock) {
  std::vector<DrawPrim> out;
  if (piece == "cap") {
    // The section flipped so the top edge lies on y = 0; the flip turns the arc's angles round.
    for (const auto& [shape, layer] :
         {std::pair{earCapOutline(m, 20), LayerKey::Cut}, std::pair{earCapFace(m, 16), LayerKey::Bend}}) {
      std::vector<P2> pts;
      for (P2 p : shape.points)
        pts.push_back(earCapDrawing(m, p));
      ArcSpan a = shape.arc;
      a.c = earCapDrawing(m, a.c);
      // A point at angle a above the centre lands at -a once y is mirrored, while the radius stays
      // the same.
      a.a0 = -a.a0;
      a.a1 = -a.a1;
      out.push_back(prim(layer, true, cutPolyline(pts, true), {a}));
    }
    return out;
  }
  if (piece == "sock") {
    // The outline comes from the sock argument but the bend lines from m, so both must describe
    // the same box.
    const EarSock& s = m.sock;
    out.push_back(prim(LayerKey::Cut, true, sock.outline));
    for (double x : {s.tabL, s.l - s.tabL, s.tabL + m.tPipe, s.tabL + m.tPipe + 2 * m.ht})
      out.push_back(prim(LayerKey::Bend, false, {{x, 0}, {x, s.w}}));
    for (double y : {s.off, s.off + s.tabH})
      out.push_back(prim(LayerKey::Bend, false, {{0, y}, {s.l, y}}));
    return out;
  }
  // Any piece name other than "cap" or "sock" ends up here and yields the belt.
  const EarBelt& b = m.belt;
  out.push_back(prim(LayerKey::Cut, true, {{0, 0}, {b.w, 0}, {b.w, b.l}, {0, b.l}}));
  for (double x : {b.wall, b.wall + b.top})
    out.push_back(prim(LayerKey::Bend, false, {{x, 0}, {x, b.l}}));
  for (double y : {b.end, b.end + b.box})
    out.push_back(prim(LayerKey::Bend, false, {{0, y}, {b.w, y}}));
  return out;
}

} // namespace pf
