#include "kernel/square_to_round.hpp"

#include "base/error.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace pf {

// ---- hand-layout numbers ----

Sq2rModel calcSq2r(const Sq2rInput& in) {
  if (in.n < 4 || in.n % 4 != 0) throw UserError("The number of divisions must be a multiple of 4.");
  Sq2rModel m;
  m.r = in.C / (2 * PI);
  for (int j = 0; j <= in.n / 4; ++j) {
    const double phi = 360.0 * j / in.n;
    Sq2rLine l;
    l.phi = phi;
    l.dx = in.L / 2 - m.r * sind(phi);
    l.dy = in.W / 2 - m.r * cosd(phi);
    l.len = std::sqrt(l.dx * l.dx + l.dy * l.dy + in.H * in.H);
    m.pts.push_back(l);
  }
  for (const auto& l : m.pts)
    if (l.phi < 45) m.longLines.push_back(l);
  for (auto it = m.pts.rbegin(); it != m.pts.rend(); ++it)
    if (it->phi >= 45) m.wideLines.push_back(*it);
  m.hLong = std::hypot(in.W / 2 - m.r, in.H);
  m.hWide = std::hypot(in.L / 2 - m.r, in.H);
  m.pitch = in.C / in.n;
  return m;
}

Sq2rOffModel calcSq2rOff(const Sq2rOffInput& in) {
  Sq2rOffModel m;
  m.r = in.C / (2 * PI);
  m.a = m.r + in.e;
  m.b = in.L - m.a;
  const double r = m.r, W = in.W, H = in.H;
  const auto line = [&](double d, double phi) {
    return std::sqrt(std::pow(d - r * sind(phi), 2) + std::pow(W / 2 - r * cosd(phi), 2) + H * H);
  };
  for (int k = 0; k <= 4; ++k) {
    m.nearLong.push_back(line(m.a, 10.0 * k));
    m.nearWide.push_back(line(m.a, 90.0 - 10.0 * k));
    m.farLong.push_back(line(m.b, 10.0 * k));
    m.farWide.push_back(line(m.b, 90.0 - 10.0 * k));
  }
  m.triLong = std::hypot((W - 2 * r) / 2, H);
  m.triNear = std::hypot(in.e, H);
  m.triFar = std::hypot(m.b - r, H);
  m.pitch = in.C / 36;
  return m;
}

// ---- piece set ----

double sqSeamX(double x0, double x1) {
  return x0 < -KERNEL_EPS && x1 > KERNEL_EPS ? 0.0 : (x0 + x1) / 2;
}

P2 SqPiece::flat(int v) const {
  if (v < 0 || static_cast<size_t>(v) >= slot.size() || slot[static_cast<size_t>(v)] < 0) return {};
  return fp[static_cast<size_t>(slot[static_cast<size_t>(v)])];
}

namespace {

using Tri = std::array<int, 3>;

double dist3(const P3& a, const P3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}
P3 sub3(const P3& a, const P3& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
P3 cross3(const P3& a, const P3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double dot3(const P3& a, const P3& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Plain square roots: the lengths here are never near overflow, and hypot costs several times more.
double len2(P2 a) {
  return std::sqrt(a.x * a.x + a.y * a.y);
}
P2 unit2(P2 a) {
  const double l = len2(a);
  return l == 0 ? a : P2{a.x / l, a.y / l};
}

// The point at distances l1 from p1 and l2 from p2, on the left of p1->p2 (y up) for side +1, on the right
// for side -1.
P2 placeSide(P2 p1, P2 p2, double l1, double l2, double side) {
  const double dx = p2.x - p1.x, dy = p2.y - p1.y;
  double d = std::sqrt(dx * dx + dy * dy);
  if (d == 0) d = 1;
  const double a = (l1 * l1 - l2 * l2 + d * d) / (2 * d);
  const double h = std::sqrt(std::max(0.0, l1 * l1 - a * a)) * side;
  return {p1.x + (dx * a - dy * h) / d, p1.y + (dy * a + dx * h) / d};
}

// The same on the other side of p1->p2 than prev (never folding back onto the previous triangle).
P2 placeAway(P2 p1, P2 p2, double l1, double l2, P2 prev) {
  const double side = (p2.x - p1.x) * (prev.y - p1.y) - (p2.y - p1.y) * (prev.x - p1.x);
  return placeSide(p1, p2, l1, l2, side > 0 ? -1 : 1);
}

bool isSquareEnd(const SqVertex& v) {
  return v.kind == 'Q' || v.kind == 'M';
}

// The vertex indices the triangle sequence is built from.
struct Ids {
  int Q1 = 0, Q2 = 0, Q3 = 0, Q4 = 0, MT = 0, MR = 0, MB = 0, ML = 0, ML2 = 0;
  int C0 = -1, C90 = -1, C180 = -1, C270 = -1, C270c = -1;
  std::vector<int> round; // round points by ascending angle
};

struct Built {
  std::vector<SqVertex> V;
  Ids id;
  std::vector<Tri> tris;
};

Built buildSurface(const SqPiecesInput& in) {
  Built b;
  auto& V = b.V;
  auto& id = b.id;
  const double hw = in.W / 2;
  V.reserve(static_cast<size_t>(in.n) * 8 + 16);
  b.tris.reserve(static_cast<size_t>(in.n) * 8 + 16);
  const auto add = [&V](SqVertex v) {
    V.push_back(v);
    return static_cast<int>(V.size()) - 1;
  };
  id.Q1 = add({{in.x1, hw, 0}, 'Q', 1});
  id.Q2 = add({{in.x1, -hw, 0}, 'Q', 2});
  id.Q3 = add({{in.x0, -hw, 0}, 'Q', 3});
  id.Q4 = add({{in.x0, hw, 0}, 'Q', 4});
  const double xm = sqSeamX(in.x0, in.x1);
  id.MT = add({{xm, hw, 0}, 'M'});
  id.MR = add({{in.x1, 0, 0}, 'M'});
  id.MB = add({{xm, -hw, 0}, 'M'});
  id.ML = add({{in.x0, 0, 0}, 'M'});
  id.ML2 = add({{in.x0, 0, 0}, 'M'});

  // Each division is subdivided so that a cut contour looks round.
  const double step = 360.0 / in.n;
  const int sub = std::max(1, static_cast<int>(std::ceil(160.0 / in.n)));
  std::vector<double> angles;
  angles.reserve(static_cast<size_t>(in.n * sub) + 4);
  for (int k = 0; k < in.n * sub; ++k)
    angles.push_back(step * k / sub);
  if (in.parts == 8) {
    for (double extra : {45.0, 135.0, 225.0, 315.0})
      if (std::none_of(angles.begin(), angles.end(),
                       [extra](double a) { return std::fabs(a - extra) < 1e-9; }))
        angles.push_back(extra);
    std::sort(angles.begin(), angles.end()); // the subdivisions themselves ascend
  }
  const auto roundPoint = [&](double phi) {
    const double k = phi / step;
    SqVertex v{{in.r * sind(phi), in.r * cosd(phi), in.H}, 'C'};
    v.phi = phi;
    v.div = std::fabs(k - std::round(k)) < 1e-9;
    return v;
  };
  for (double phi : angles) {
    const int i = add(roundPoint(phi));
    id.round.push_back(i);
    if (std::fabs(phi) < 1e-9) id.C0 = i;
    if (std::fabs(phi - 90) < 1e-9) id.C90 = i;
    if (std::fabs(phi - 180) < 1e-9) id.C180 = i;
    if (std::fabs(phi - 270) < 1e-9) id.C270 = i;
  }
  id.C270c = add(roundPoint(270));

  auto& T = b.tris;
  // The fan from corner q over the round points in [lo, hi), closing at `close`.
  const auto fan = [&](int q, double lo, double hi, int close) {
    const auto below = [&](double a) {
      return std::partition_point(id.round.begin(), id.round.end(),
                                  [&](int i) { return V[static_cast<size_t>(i)].phi < a - 1e-9; });
    };
    const auto first = below(lo), last = below(hi);
    for (auto it = first; it != last; ++it)
      T.push_back({q, *it, it + 1 != last ? *(it + 1) : close});
  };
  T.push_back({id.ML, id.Q4, id.C270});
  fan(id.Q4, 270, 360, id.C0);
  T.push_back({id.Q4, id.MT, id.C0});
  T.push_back({id.MT, id.Q1, id.C0});
  fan(id.Q1, 0, 90, id.C90);
  T.push_back({id.Q1, id.MR, id.C90});
  T.push_back({id.MR, id.Q2, id.C90});
  fan(id.Q2, 90, 180, id.C180);
  T.push_back({id.Q2, id.MB, id.C180});
  T.push_back({id.MB, id.Q3, id.C180});
  fan(id.Q3, 180, 270, id.C270c);
  T.push_back({id.Q3, id.ML2, id.C270c});
  return b;
}

std::pair<int, int> edgeKey(int a, int b) {
  return {std::min(a, b), std::max(a, b)};
}

// The two vertices triangles a and b share (they follow each other in the sequence).
std::pair<int, int> shared(const Tri& a, const Tri& b) {
  int s[2] = {-1, -1}, k = 0;
  for (int u : a)
    if ((u == b[0] || u == b[1] || u == b[2]) && k < 2) s[k++] = u;
  return {s[0], s[1]};
}

using Seams = std::vector<std::pair<int, int>>;

Seams seamsOf(const Ids& id, int parts) {
  Seams s;
  if (parts == 8) {
    for (auto [a, b] : {std::pair{id.Q4, id.C0},
                        {id.Q4, id.C270},
                        {id.Q1, id.C0},
                        {id.Q1, id.C90},
                        {id.Q2, id.C90},
                        {id.Q2, id.C180},
                        {id.Q3, id.C180},
                        {id.Q3, id.C270c}})
      s.push_back(edgeKey(a, b));
    return s;
  }
  s.push_back(edgeKey(id.ML, id.C270));
  s.push_back(edgeKey(id.ML2, id.C270c));
  if (parts >= 2) s.push_back(edgeKey(id.MR, id.C90));
  if (parts >= 4) {
    s.push_back(edgeKey(id.MT, id.C0));
    s.push_back(edgeKey(id.MB, id.C180));
  }
  return s;
}

// Triangles grouped into pieces: a new piece begins wherever the edge shared with the previous triangle is
// a seam. With 8 pieces the left seam line is no seam, so the first and last groups are the halves of the
// left side plate and become one piece (its copied vertices replaced by the ones they copy).
std::vector<std::vector<Tri>> groupPieces(const Built& b, int parts) {
  const auto seams = seamsOf(b.id, parts);
  std::vector<std::vector<Tri>> groups{{b.tris[0]}};
  for (size_t t = 1; t < b.tris.size(); ++t) {
    const auto [u, v] = shared(b.tris[t - 1], b.tris[t]);
    if (std::find(seams.begin(), seams.end(), edgeKey(u, v)) != seams.end()) groups.emplace_back();
    groups.back().push_back(b.tris[t]);
  }
  if (parts == 8 && groups.size() > 1) {
    std::vector<Tri> merged = groups.back();
    for (auto& tri : merged)
      for (int& v : tri) {
        if (v == b.id.ML2) v = b.id.ML;
        if (v == b.id.C270c) v = b.id.C270;
      }
    merged.insert(merged.end(), groups.front().begin(), groups.front().end());
    groups.pop_back();
    groups.front() = std::move(merged);
  }
  return groups;
}

// Lays the piece's triangles out flat, one after the other, each with its true edge lengths.
void develop(SqPiece& pc, const std::vector<SqVertex>& V, int s0, int s1, const P3& cen) {
  std::vector<int>& ids = pc.ids;
  std::vector<P2>& fp = pc.fp;
  pc.slot.assign(V.size(), -1);
  ids.reserve(pc.tl.size() + 2);
  fp.reserve(pc.tl.size() + 2);
  const auto at = [&](int v) { return pc.flat(v); };
  const auto placed = [&](int v) { return pc.slot[static_cast<size_t>(v)] >= 0; };
  const auto put = [&](int v, P2 p) {
    pc.slot[static_cast<size_t>(v)] = static_cast<int>(ids.size());
    ids.push_back(v);
    fp.push_back(p);
  };
  put(s0, {0, 0});
  put(s1, {0, dist3(V[s0].p, V[s1].p)});
  const Tri& first = pc.tl.front();
  int third = -1;
  for (int v : first)
    if (v != s0 && v != s1) third = v;
  {
    const P3 nrm = cross3(sub3(V[s1].p, V[s0].p), sub3(V[third].p, V[s0].p));
    const P3 c{(V[first[0]].p.x + V[first[1]].p.x + V[first[2]].p.x) / 3,
               (V[first[0]].p.y + V[first[1]].p.y + V[first[2]].p.y) / 3,
               (V[first[0]].p.z + V[first[1]].p.z + V[first[2]].p.z) / 3};
    // Seen from outside the body, so no piece is ever mirrored.
    const double side = dot3(nrm, sub3(c, cen)) > 0 ? 1 : -1;
    put(third, placeSide(at(s0), at(s1), dist3(V[s0].p, V[third].p), dist3(V[s1].p, V[third].p), side));
  }
  for (size_t t = 1; t < pc.tl.size(); ++t) {
    const Tri& prev = pc.tl[t - 1];
    const Tri& cur = pc.tl[t];
    const auto [u, w] = shared(prev, cur);
    int fresh = -1, old = -1;
    for (int v : cur)
      if (v != u && v != w) fresh = v;
    for (int v : prev)
      if (v != u && v != w) old = v;
    if (fresh < 0 || placed(fresh)) continue;
    put(fresh, placeAway(at(u), at(w), dist3(V[u].p, V[fresh].p), dist3(V[w].p, V[fresh].p), at(old)));
  }
}

void rotateAll(SqPiece& pc, double t) {
  const double c = std::cos(t), sn = std::sin(t);
  for (P2& p : pc.fp)
    p = {p.x * c - p.y * sn, p.x * sn + p.y * c};
}

// Square end along +x at the bottom, round end above. A piece with a single square-end vertex (an
// 8-piece corner sector: the fan from one corner) has no square-end chord; it is turned by the chord of
// its round end instead, which spans a quarter of the round end and so never has zero length.
void orient(SqPiece& pc, const std::vector<SqVertex>& V) {
  // First occurrence along the triangle walk, which is the order along the piece's edges.
  std::vector<char> seen(V.size(), 0);
  for (const Tri& tri : pc.tl)
    for (int v : tri)
      if (!seen[static_cast<size_t>(v)]) {
        seen[static_cast<size_t>(v)] = 1;
        (isSquareEnd(V[static_cast<size_t>(v)]) ? pc.sq : pc.ci).push_back(v);
      }
  const BBox ext = bboxOf(pc.fp);
  const double scale = std::max({1.0, ext.w, ext.h});
  P2 chord = v2::sub(pc.flat(pc.sq.back()), pc.flat(pc.sq.front()));
  if (pc.sq.size() < 2 || len2(chord) <= KERNEL_EPS * scale)
    chord = v2::sub(pc.flat(pc.ci.back()), pc.flat(pc.ci.front()));
  rotateAll(pc, -std::atan2(chord.y, chord.x));
  const auto meanY = [&](const std::vector<int>& vs) {
    double s = 0;
    for (int v : vs)
      s += pc.flat(v).y;
    return s / static_cast<double>(vs.size());
  };
  if (meanY(pc.ci) < meanY(pc.sq)) rotateAll(pc, PI);
}

// The piece's triangle of each of its edges, looked up through the triangles of its vertices (a round
// point lies in two or three of them).
struct EdgeOwners {
  const SqPiece& pc;
  std::vector<int> start, tris; // the triangles of vertex v: tris[start[v] .. start[v + 1])
  EdgeOwners(const SqPiece& piece, size_t vertices) : pc(piece), start(vertices + 1, 0) {
    for (const Tri& tri : pc.tl)
      for (int v : tri)
        ++start[static_cast<size_t>(v) + 1];
    for (size_t v = 0; v < vertices; ++v)
      start[v + 1] += start[v];
    tris.resize(static_cast<size_t>(start[vertices]));
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (size_t t = 0; t < pc.tl.size(); ++t)
      for (int v : pc.tl[t])
        tris[static_cast<size_t>(fill[static_cast<size_t>(v)]++)] = static_cast<int>(t);
  }
  int of(int a, int b) const {
    const auto count = [&](int v) {
      return start[static_cast<size_t>(v) + 1] - start[static_cast<size_t>(v)];
    };
    const int by = count(a) <= count(b) ? a : b, other = by == a ? b : a;
    for (int i = start[static_cast<size_t>(by)]; i < start[static_cast<size_t>(by) + 1]; ++i) {
      const Tri& tri = pc.tl[static_cast<size_t>(tris[static_cast<size_t>(i)])];
      if (tri[0] == other || tri[1] == other || tri[2] == other) return tris[static_cast<size_t>(i)];
    }
    return 0;
  }
};

double orientationOf(const std::vector<P2>& pts) {
  return polyArea(pts) >= 0 ? 1.0 : -1.0;
}

void netAndEdges(SqPiece& pc, const SqPiecesInput& in, size_t vertices) {
  const EdgeOwners owners(pc, vertices);
  pc.net.reserve(pc.sq.size() + pc.ci.size());
  pc.net = pc.sq;
  pc.net.insert(pc.net.end(), pc.ci.rbegin(), pc.ci.rend());
  for (int v : pc.net)
    pc.netPts.push_back(pc.flat(v));
  const int N = static_cast<int>(pc.net.size());
  const int Ns = static_cast<int>(pc.sq.size());
  const double o = orientationOf(pc.netPts);
  pc.E.reserve(static_cast<size_t>(N));
  for (int i = 0; i < N; ++i) {
    SqEdge e;
    e.a = i;
    e.b = (i + 1) % N;
    e.type = i == Ns - 1 || i == N - 1 ? 'j' : i < Ns - 1 ? 's' : 'r';
    e.off = e.type == 's' ? in.aSq : e.type == 'r' ? in.aRd : in.lap;
    const P2 t = unit2(v2::sub(pc.netPts[static_cast<size_t>(e.b)], pc.netPts[static_cast<size_t>(e.a)]));
    e.normal = o > 0 ? P2{t.y, -t.x} : P2{-t.y, t.x};
    e.tri = owners.of(pc.net[static_cast<size_t>(e.a)], pc.net[static_cast<size_t>(e.b)]);
    pc.E.push_back(e);
  }
}

void allowanceCorners(SqPiece& pc, int pieceIndex, const std::vector<SqVertex>& V,
                      std::vector<SqCornerNotch>& notches) {
  const int N = static_cast<int>(pc.net.size());
  const double o = orientationOf(pc.netPts);
  pc.outline.reserve(static_cast<size_t>(N) * 2 + 8);
  for (int k = 0; k < N; ++k) {
    const SqEdge& e1 = pc.E[static_cast<size_t>((k + N - 1) % N)];
    const SqEdge& e2 = pc.E[static_cast<size_t>(k)];
    const P2 P = pc.netPts[static_cast<size_t>(k)];
    const P2 d1 = unit2(v2::sub(P, pc.netPts[static_cast<size_t>(e1.a)]));
    const P2 d2 = unit2(v2::sub(pc.netPts[static_cast<size_t>(e2.b)], P));
    const P2 a1 = v2::add(P, v2::mul(e1.normal, e1.off));
    const P2 a2 = v2::add(P, v2::mul(e2.normal, e2.off));
    const SqVertex& vx = V[static_cast<size_t>(pc.net[static_cast<size_t>(k)])];
    const bool squareCorner = vx.kind == 'Q' && (e1.type == 's' || e2.type == 's');
    const double turn = v2::cross(d1, d2) * o;
    const double deg = squareCorner ? std::atan2(std::fabs(v2::cross(d1, d2)), v2::dot(d1, d2)) / RAD : 0;
    const bool any = e1.off > 0 || e2.off > 0;
    if (squareCorner && turn > KERNEL_EPS && any) {
      // Both allowances end square to their own edge; the wedge between them is cut away so that length
      // and width stand at 90 degrees after forming.
      pc.outline.push_back({a1, e1.tri});
      pc.outline.push_back({P, e1.tri, true});
      pc.outline.push_back({a2, e2.tri});
      notches.push_back({pieceIndex, P, vx.q, deg, false});
      continue;
    }
    if (squareCorner && turn <= KERNEL_EPS && any) notches.push_back({pieceIndex, P, vx.q, deg, true});
    if (!any) {
      pc.outline.push_back({P, e1.tri});
      continue;
    }
    const auto X = lineHit(a1, d1, a2, d2);
    if (X && len2(v2::sub(*X, P)) <= 4 * std::max(e1.off, e2.off) + KERNEL_EPS) {
      pc.outline.push_back({*X, e1.tri});
    } else {
      pc.outline.push_back({a1, e1.tri});
      pc.outline.push_back({a2, e2.tri});
    }
  }
  pc.quads.reserve(pc.E.size());
  for (const SqEdge& e : pc.E) {
    if (!(e.off > 0)) continue;
    const P2 a = pc.netPts[static_cast<size_t>(e.a)], b = pc.netPts[static_cast<size_t>(e.b)];
    pc.quads.push_back(
        {{a, b, v2::add(b, v2::mul(e.normal, e.off)), v2::add(a, v2::mul(e.normal, e.off))}, e.tri, e.type});
  }
}

int cornerOf(const Ids& id, double phi) {
  if (phi > 0 && phi < 90) return id.Q1;
  if (phi > 90 && phi < 180) return id.Q2;
  if (phi > 180 && phi < 270) return id.Q3;
  return id.Q4;
}

bool isTangent(double phi) {
  const double k = phi / 90;
  return std::fabs(k - std::round(k)) < 1e-9;
}

std::vector<SqOutlinePoint> dedupeOutline(const std::vector<SqOutlinePoint>& pts) {
  std::vector<SqOutlinePoint> out;
  const auto same = [](P2 a, P2 b) { return len2(v2::sub(a, b)) <= KERNEL_EPS; };
  for (const auto& p : pts) {
    if (!out.empty() && same(out.back().p, p.p)) {
      out.back().notch = out.back().notch || p.notch;
      out.back().mark = out.back().mark || p.mark;
      continue;
    }
    out.push_back(p);
  }
  while (out.size() > 1 && same(out.back().p, out.front().p))
    out.pop_back();
  return out;
}

// V marks where the division lines meet the round edge, so the crease can be pressed along each line.
void vMarks(SqPiece& pc, const Ids& id, const std::vector<SqVertex>& V, const SqPiecesInput& in) {
  if (!in.mark || !(in.mark->d > 0)) return;
  const double d = in.mark->d, ang = in.mark->ang;
  const double half = d * std::tan(ang * RAD / 2);
  const double o = orientationOf(pc.netPts);
  pc.outline = dedupeOutline(pc.outline);
  struct Op {
    double pos; // outline index the mark goes at (fractional: between two points)
    int at = 0; // the outline point replaced (straddle) or the one it follows
    bool straddle = false;
    std::vector<P2> pts;
  };
  std::vector<Op> ops;
  const int NN = static_cast<int>(pc.netPts.size());
  const int Ns = static_cast<int>(pc.sq.size());
  for (size_t k = 1; k + 1 < pc.ci.size(); ++k) {
    const SqVertex& v = V[static_cast<size_t>(pc.ci[k])];
    if (!v.div) continue;
    const P2 R = pc.flat(pc.ci[k]);
    // The round edge's outward direction at the point: the mean of its two edges' normals.
    const int bi = Ns + static_cast<int>(pc.ci.size() - 1 - k); // its place on the net boundary
    const P2 square = unit2(
        v2::add(pc.E[static_cast<size_t>((bi + NN - 1) % NN)].normal, pc.E[static_cast<size_t>(bi)].normal));
    // No corner owns the line at a tangent point: it leaves square to the round edge.
    const P2 u = isTangent(v.phi) ? square : unit2(v2::sub(R, pc.flat(cornerOf(id, v.phi))));
    const int M = static_cast<int>(pc.outline.size());
    if (!(in.aRd > 0)) {
      // Without a round allowance the division point is itself a corner of the outline: the V is centred on
      // it, where the fitter starts the crease, standing square to the round edge like every other mark.
      int j = -1;
      for (int i = 0; i < M; ++i)
        if (len2(v2::sub(pc.outline[static_cast<size_t>(i)].p, R)) <= 1e-7) j = i;
      if (j < 0) continue;
      const P2 A = pc.outline[static_cast<size_t>((j + M - 1) % M)].p;
      const P2 B = pc.outline[static_cast<size_t>((j + 1) % M)].p;
      if (len2(v2::sub(R, A)) < half || len2(v2::sub(B, R)) < half)
        throw UserError(SQ_MARK_FAILURE, ErrorCode::MarkNotch);
      ops.push_back({static_cast<double>(j),
                     j,
                     true,
                     {v2::add(R, v2::mul(unit2(v2::sub(A, R)), half)), v2::sub(R, v2::mul(square, d)),
                      v2::add(R, v2::mul(unit2(v2::sub(B, R)), half))}});
      continue;
    }
    double best = 1e300;
    int seg = -1;
    double s = 0;
    for (int i = 0; i < M; ++i) {
      const P2 A = pc.outline[static_cast<size_t>(i)].p, B = pc.outline[static_cast<size_t>((i + 1) % M)].p;
      const P2 e = v2::sub(B, A);
      const double den = v2::cross(u, e);
      if (std::fabs(den) < 1e-15) continue;
      const P2 w = v2::sub(A, R);
      const double t = v2::cross(w, e) / den;  // along the ray
      const double sa = v2::cross(w, u) / den; // along the segment, 0..1
      if (t > KERNEL_EPS && sa >= -1e-12 && sa <= 1 + 1e-12 && t < best) {
        best = t;
        seg = i;
        s = std::clamp(sa, 0.0, 1.0) * len2(e);
      }
    }
    if (seg < 0) continue;
    const P2 A = pc.outline[static_cast<size_t>(seg)].p, B = pc.outline[static_cast<size_t>((seg + 1) % M)].p;
    const double L = len2(v2::sub(B, A));
    if (L < 2 * half) throw UserError(SQ_MARK_FAILURE, ErrorCode::MarkNotch);
    s = std::clamp(s, half, L - half);
    const P2 t = unit2(v2::sub(B, A));
    const P2 nIn = o > 0 ? P2{-t.y, t.x} : P2{t.y, -t.x};
    ops.push_back({seg + s / L * 0.999999 + 1e-7, seg, false, vMark(A, B, s, nIn, d, ang)});
  }
  // From the last place backwards, so the indices still to use stay valid.
  std::sort(ops.begin(), ops.end(), [](const Op& a, const Op& b) { return a.pos > b.pos; });
  for (const Op& op : ops) {
    const int tri = pc.outline[static_cast<size_t>(op.at)].tri;
    std::vector<SqOutlinePoint> ins;
    for (const P2& p : op.pts)
      ins.push_back({p, tri, false, true});
    auto it = pc.outline.begin() + op.at;
    if (op.straddle) {
      it = pc.outline.erase(it);
      pc.outline.insert(it, ins.begin(), ins.end());
    } else {
      pc.outline.insert(it + 1, ins.begin(), ins.end());
    }
    ++pc.marks;
  }
}

void handLines(SqPiece& pc, const std::vector<SqVertex>& V) {
  std::vector<std::pair<int, int>> seen;
  for (const Tri& tri : pc.tl)
    for (int q : tri) {
      if (V[static_cast<size_t>(q)].kind != 'Q') continue;
      for (int c : tri) {
        const SqVertex& cv = V[static_cast<size_t>(c)];
        if (cv.kind != 'C' || !cv.div) continue;
        if (std::find(seen.begin(), seen.end(), std::pair{q, c}) != seen.end()) continue;
        seen.push_back({q, c});
        pc.lines.push_back({V[static_cast<size_t>(q)].q, std::fmod(cv.phi, 360.0), pc.flat(q), pc.flat(c),
                            dist3(V[static_cast<size_t>(q)].p, cv.p)});
      }
    }
}

} // namespace

SqPieceSet sqPieces(const SqPiecesInput& in) {
  if (in.n < 4 || in.n % 4 != 0) throw UserError("The number of divisions must be a multiple of 4.");
  if (in.parts != 1 && in.parts != 2 && in.parts != 4 && in.parts != 8)
    throw UserError("Number of pieces must be 1, 2, 4 or 8.");
  Built b = buildSurface(in);
  SqPieceSet set;
  set.in = in;
  set.sqBox = std::max(in.x1 - in.x0, in.W);
  auto groups = groupPieces(b, in.parts);
  set.pieces.reserve(groups.size());
  const P3 cen{(in.x0 + in.x1) / 4, 0, in.H / 2};
  for (size_t g = 0; g < groups.size(); ++g) {
    SqPiece pc;
    pc.tl = groups[g];
    int s0 = b.id.ML, s1 = b.id.C270;
    if (g > 0) {
      const auto [u, w] = shared(groups[g - 1].back(), pc.tl.front());
      s0 = isSquareEnd(b.V[static_cast<size_t>(u)]) ? u : w;
      s1 = s0 == u ? w : u;
    }
    develop(pc, b.V, s0, s1, cen);
    orient(pc, b.V);
    netAndEdges(pc, in, b.V.size());
    allowanceCorners(pc, static_cast<int>(g), b.V, set.cornerNotch);
    vMarks(pc, b.id, b.V, in);
    pc.outline = dedupeOutline(pc.outline);
    std::vector<P2> pts;
    for (const auto& p : pc.outline)
      pts.push_back(p.p);
    pc.box = bboxOf(pts);
    handLines(pc, b.V);
    set.pieces.push_back(std::move(pc));
  }
  set.V = std::move(b.V);
  return set;
}

P3 sqMap3(const SqPieceSet& set, const SqPiece& piece, int tri, P2 flat) {
  const Tri& t = piece.tl[static_cast<size_t>(tri)];
  const auto& V = set.V;
  return affMap(piece.flat(t[0]), piece.flat(t[1]), piece.flat(t[2]), V[static_cast<size_t>(t[0])].p,
                V[static_cast<size_t>(t[1])].p, V[static_cast<size_t>(t[2])].p)(flat);
}

SqFlatLayout sqPieceFlatGeometry(const SqPieceSet& set) {
  SqFlatLayout f;
  const int count = static_cast<int>(set.pieces.size());
  for (const auto& pc : set.pieces) {
    f.mw = std::max(f.mw, pc.box.w);
    f.mh = std::max(f.mh, pc.box.h);
  }
  f.g = 0.08 * std::max(f.mw, f.mh);
  f.cols = count <= 2 ? std::max(1, count) : count / 2;
  f.rows = (count + f.cols - 1) / f.cols;
  for (int i = 0; i < count; ++i) {
    const SqPiece& pc = set.pieces[static_cast<size_t>(i)];
    const int row = i / f.cols, col = i % f.cols;
    // Centred in its cell; rows step down the drawing.
    const P2 off{col * (f.mw + f.g) + (f.mw - pc.box.w) / 2 - pc.box.x0,
                 -row * (f.mh + 1.8 * f.g) - pc.box.y1};
    f.off.push_back(off);
    DrawPrim prim;
    prim.layer = LayerKey::Cut;
    prim.closed = true;
    for (const auto& p : pc.outline)
      prim.points.push_back({p.p.x + off.x, -(p.p.y + off.y)});
    f.cutGeo.push_back(std::move(prim));
  }
  return f;
}

std::pair<double, double> sqMaterialPerPiece(const SqPieceSet& set) {
  double w = 0, h = 0;
  for (const auto& pc : set.pieces) {
    w = std::max(w, pc.box.w);
    h = std::max(h, pc.box.h);
  }
  return {w, h};
}

} // namespace pf
