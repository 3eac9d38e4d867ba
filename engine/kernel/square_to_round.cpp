#include "kernel/square_to_round.hpp"

#include "base/error.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <utility>

namespace pf {

// ---- hand-layout numbers ----

Sq2rModel calcSq2r(const Sq2rInput& in) {
  if (in.n < 4 || in.n % 4 != 0) throw UserError("The number of divisions must be a multiple of 4.");
  Sq2rModel m;
  m.r = in.C / (2 * PI);
  const size_t lines = static_cast<size_t>(in.n / 4 + 1);
  m.pts.reserve(lines);
  m.longLines.reserve(lines);
  m.wideLines.reserve(lines);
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
  // The near and the far lines at one angle share its sine and cosine.
  const auto line = [&](double d, double s, double c) {
    return std::sqrt(std::pow(d - r * s, 2) + std::pow(W / 2 - r * c, 2) + H * H);
  };
  for (auto* v : {&m.nearLong, &m.nearWide, &m.farLong, &m.farWide})
    v->reserve(5);
  for (int k = 0; k <= 4; ++k) {
    const double along = 10.0 * k, across = 90.0 - 10.0 * k;
    const double sa = sind(along), ca = cosd(along), sw = sind(across), cw = cosd(across);
    m.nearLong.push_back(line(m.a, sa, ca));
    m.nearWide.push_back(line(m.a, sw, cw));
    m.farLong.push_back(line(m.b, sa, ca));
    m.farWide.push_back(line(m.b, sw, cw));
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

bool isSquareEnd(const SqVertex& v) {
  return v.kind == 'Q' || v.kind == 'M';
}

// The vertex indices the triangle sequence is built from; the round points follow each other in the
// vertex list by ascending angle.
struct Ids {
  int Q1 = 0, Q2 = 0, Q3 = 0, Q4 = 0, MT = 0, MR = 0, MB = 0, ML = 0, ML2 = 0;
  int C0 = -1, C90 = -1, C180 = -1, C270 = -1, C270c = -1;
};

// How a triangle follows the one before it: the edge they share (in the earlier one's order), the vertex
// it adds and the earlier one's vertex across that edge.
struct Link {
  int u = -1, w = -1, fresh = -1, old = -1;
};

// The two vertices triangles a and b share (they follow each other in the sequence), in a's order.
std::pair<int, int> shared(const Tri& a, const Tri& b) {
  int s[2] = {-1, -1}, k = 0;
  for (int u : a)
    if ((u == b[0] || u == b[1] || u == b[2]) && k < 2) s[k++] = u;
  return {s[0], s[1]};
}

Link linkOf(const Tri& prev, const Tri& cur) {
  Link l;
  std::tie(l.u, l.w) = shared(prev, cur);
  for (int v : cur)
    if (v != l.u && v != l.w) l.fresh = v;
  for (int v : prev)
    if (v != l.u && v != l.w) l.old = v;
  return l;
}

struct Built {
  std::vector<SqVertex> V;
  Ids id;
  std::vector<Tri> tris;
  std::vector<Link> links; // of each triangle to the one before it (none for the first)
  // Where each piece's run of triangles begins; a new piece begins wherever the edge shared with the
  // previous triangle is a seam.
  std::vector<size_t> starts;
};

// Each division is subdivided so that a cut contour looks round.
int subdivisionsOf(int n) {
  return std::max(1, static_cast<int>(std::ceil(160.0 / n)));
}

// The sine and cosine of every subdivision angle of n divisions, angles from +y towards +x.
std::vector<P2> subdivisionSinCos(int n) {
  const double step = 360.0 / n;
  const int sub = subdivisionsOf(n);
  std::vector<P2> t(static_cast<size_t>(n * sub));
  for (int k = 0; k < n * sub; ++k) {
    const double phi = step * k / sub;
    t[static_cast<size_t>(k)] = {sind(phi), cosd(phi)};
  }
  return t;
}

// The division counts the catalog offers share their round end's angles with every transition of that
// count, so their sines and cosines are worked out once (otherwise a quarter of the piece set's time).
const std::vector<P2>* cachedSinCos(int n) {
  static const std::vector<P2> T20 = subdivisionSinCos(20), T36 = subdivisionSinCos(36);
  return n == 20 ? &T20 : n == 36 ? &T36 : nullptr;
}

// The round end by ascending angle, with 8 pieces the 45° points as well.
void addRoundPoints(Built& b, const SqPiecesInput& in) {
  auto& V = b.V;
  auto& id = b.id;
  const double step = 360.0 / in.n;
  const int sub = subdivisionsOf(in.n);
  const int count = in.n * sub, quarter = count / 4;
  const std::vector<P2>* cached = cachedSinCos(in.n);
  const auto divides = [step](double phi) {
    const double k = phi / step;
    return std::fabs(k - std::round(k)) < 1e-9;
  };
  const auto direct = [&](double phi) {
    SqVertex v{{in.r * sind(phi), in.r * cosd(phi), in.H}, 'C'};
    v.phi = phi;
    v.div = divides(phi);
    return v;
  };
  std::array<double, 4> extras{};
  int extraCount = 0;
  if (in.parts == 8)
    for (double e : {45.0, 135.0, 225.0, 315.0}) {
      const long near = std::lround(e / step * sub);
      bool present = false;
      for (long k = std::max(0L, near - 1); k <= near + 1 && k < count; ++k)
        present = present || std::fabs(step * static_cast<double>(k) / sub - e) < 1e-9;
      if (!present) extras[static_cast<size_t>(extraCount++)] = e;
    }
  const size_t first = V.size();
  V.resize(first + static_cast<size_t>(count + extraCount));
  SqVertex* out = V.data() + first;
  int nextExtra = 0;
  for (int k = 0; k < count; ++k) {
    const double phi = step * k / sub;
    while (nextExtra < extraCount && extras[static_cast<size_t>(nextExtra)] < phi)
      *out++ = direct(extras[static_cast<size_t>(nextExtra++)]);
    const P2 sc = cached ? (*cached)[static_cast<size_t>(k)] : P2{sind(phi), cosd(phi)};
    SqVertex& v = *out++;
    v.p = {in.r * sc.x, in.r * sc.y, in.H};
    v.kind = 'C';
    v.phi = phi;
    // A division point is a whole number of subdivisions from 0°.
    v.div = k % sub == 0;
    if (k % quarter == 0) {
      const int q = k / quarter, i = static_cast<int>(&v - V.data());
      (q == 0 ? id.C0 : q == 1 ? id.C90 : q == 2 ? id.C180 : id.C270) = i;
    }
  }
  while (nextExtra < extraCount)
    *out++ = direct(extras[static_cast<size_t>(nextExtra++)]);
  // The round end's closing copy of its 270° point.
  const SqVertex& at270 = V[static_cast<size_t>(id.C270)];
  V.push_back(at270.phi == 270.0 ? at270 : direct(270));
  id.C270c = static_cast<int>(V.size()) - 1;
}

Built buildSurface(const SqPiecesInput& in) {
  Built b;
  auto& V = b.V;
  auto& id = b.id;
  const double hw = in.W / 2;
  V.reserve(static_cast<size_t>(in.n * subdivisionsOf(in.n)) + 14);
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
  addRoundPoints(b, in);

  auto& T = b.tris;
  auto& L = b.links;
  // Every round point starts one fan triangle and eight side triangles join the fans: the count is exact.
  const size_t triangles = static_cast<size_t>(id.C270c - id.C0) + 8;
  // Written in place: the fans are nearly all of the triangles.
  T.resize(triangles);
  L.resize(triangles);
  size_t count = 0;
  const bool eight = in.parts == 8, four = in.parts == 4, two = in.parts == 2 || four;
  b.starts.reserve(9);
  b.starts.push_back(0);
  const auto seam = [&b, &count](bool is) {
    if (is) b.starts.push_back(count);
  };
  const auto push = [&T, &L, &count](Tri t) {
    L[count] = count == 0 ? Link{} : linkOf(T[count - 1], t);
    T[count++] = t;
  };
  // The fan from corner q over the round points [from, to), closing at `close`; inside it each triangle
  // turns about the corner from the one before.
  const auto fan = [&T, &L, &push, &count](int q, int from, int to, int close) {
    push({q, from, from + 1 != to ? from + 1 : close});
    for (int i = from + 1; i < to; ++i) {
      const int next = i + 1 != to ? i + 1 : close;
      L[count] = {q, i, next, i - 1};
      T[count++] = {q, i, next};
    }
  };
  // From the left seam point round the four corners: each corner's fan, then the side triangle up to the
  // next corner (the side's seam point between them), the last closing on the left seam point's copy.
  struct Quarter {
    int corner, from, to, close, side, next;
    bool splitSide;
  };
  const std::array<Quarter, 4> quarters{{{id.Q4, id.C270, id.C270c, id.C0, id.MT, id.Q1, four},
                                         {id.Q1, id.C0, id.C90, id.C90, id.MR, id.Q2, two},
                                         {id.Q2, id.C90, id.C180, id.C180, id.MB, id.Q3, four},
                                         {id.Q3, id.C180, id.C270, id.C270c, id.ML2, -1, false}}};
  push({id.ML, id.Q4, id.C270});
  for (const Quarter& q : quarters) {
    seam(eight);
    fan(q.corner, q.from, q.to, q.close);
    seam(eight);
    push({q.corner, q.side, q.close});
    if (q.next < 0) break;
    seam(q.splitSide);
    push({q.side, q.next, q.close});
  }
  T.resize(count);
  L.resize(count);
  return b;
}

// One piece's run of triangles in the sequence. With 8 pieces the left seam line is no seam, so the first
// and last runs are the halves of the left side plate and become one piece (its copied vertices replaced
// by the ones they copy): that piece's triangles and links are its own.
struct PieceRun {
  size_t from = 0, to = 0;
  std::vector<Tri> merged;
  std::vector<Link> mergedLinks;
};

std::vector<PieceRun> pieceRuns(const Built& b, int parts) {
  const size_t groups = b.starts.size();
  std::vector<PieceRun> runs(groups);
  for (size_t g = 0; g < groups; ++g) {
    runs[g].from = b.starts[g];
    runs[g].to = g + 1 < groups ? b.starts[g + 1] : b.tris.size();
  }
  if (parts == 8 && groups > 1) {
    PieceRun& first = runs.front();
    const PieceRun& last = runs.back();
    first.merged.reserve(last.to - last.from + first.to - first.from);
    for (size_t t = last.from; t < last.to; ++t) {
      Tri tri = b.tris[t];
      for (int& v : tri) {
        if (v == b.id.ML2) v = b.id.ML;
        if (v == b.id.C270c) v = b.id.C270;
      }
      first.merged.push_back(tri);
    }
    first.merged.insert(first.merged.end(), b.tris.begin() + static_cast<std::ptrdiff_t>(first.from),
                        b.tris.begin() + static_cast<std::ptrdiff_t>(first.to));
    first.mergedLinks.resize(first.merged.size());
    for (size_t t = 1; t < first.merged.size(); ++t)
      first.mergedLinks[t] = linkOf(first.merged[t - 1], first.merged[t]);
    runs.pop_back();
  }
  return runs;
}

// The outline's segments in runs of SEGMENT_RUN, each with the box of its points: a V mark's ray looks
// only into the runs whose box comes near its start.
constexpr int SEGMENT_RUN = 16;

struct RunBox {
  double x0, y0, x1, y1;
};

// Per-piece working lists, kept over the pieces of a set so they are allocated once.
struct Scratch {
  std::vector<P2> tangent;           // per net edge: its unit direction
  std::vector<int> netOutline;       // per net vertex: the first outline point it gave
  std::vector<int> keptAt;           // per outline point: where it is once duplicates are dropped
  std::vector<SqOutlinePoint> spare; // the outline being built with its allowances, or with its V marks
  std::vector<RunBox> runs;          // the boxes of the outline's runs of segments
};

// ---- the shape of a triangulation ----

// Which vertices a piece has, in what order they are laid out, its net and its edges and the pairs its
// division lines join depend only on the division count and the piece count, not on the dimensions: they
// are worked out once per shape, and each transition only computes the points.

// A vertex the development places from the edge its triangle shares with the one before: the edge's
// vertices and their places among the piece's vertices, and the place of the earlier triangle's vertex
// across the edge.
struct Step {
  int u = 0, w = 0, fresh = 0;
  int su = 0, sw = 0, so = 0;
};

struct PieceShape {
  std::vector<Tri> tl;
  std::vector<int> ids, slot, sq, ci, net;  // as in SqPiece
  int s0 = 0, s1 = 0;                       // the starting edge: square-end vertex, round vertex
  std::vector<Step> steps;                  // every vertex after the first triangle's, in placing order
  std::vector<SqEdge> E;                    // ends, types and owners; allowances and normals come later
  std::vector<SqLine> lines;                // corner numbers and angles; the points come later
  std::vector<std::array<int, 2>> lineEnds; // each line's corner and round vertex
};

struct Shape {
  std::vector<SqVertex> V; // the round points at unit radius in the plane z = 0
  Ids id;
  std::vector<PieceShape> pieces;
};

// The first triangle of the piece holding both vertices (0 when none does).
int ownerOf(const PieceShape& ps, const std::vector<int>& firstTri, int a, int b) {
  const size_t sa = static_cast<size_t>(ps.slot[static_cast<size_t>(a)]);
  const size_t sb = static_cast<size_t>(ps.slot[static_cast<size_t>(b)]);
  // No triangle before the later of the two first appearances holds both.
  const int to = static_cast<int>(ps.tl.size());
  for (int t = std::max(firstTri[sa], firstTri[sb]); t < to; ++t) {
    const Tri& tri = ps.tl[static_cast<size_t>(t)];
    const bool hasA = tri[0] == a || tri[1] == a || tri[2] == a;
    const bool hasB = tri[0] == b || tri[1] == b || tri[2] == b;
    if (hasA && hasB) return t;
  }
  return 0;
}

// The order in which the development places the piece's vertices: the starting edge, the first
// triangle's third vertex, then the vertex each later triangle adds.
void placingOrder(PieceShape& ps, size_t vertices, const Link* links, std::vector<int>& firstTri) {
  ps.slot.assign(vertices, -1);
  ps.ids.reserve(ps.tl.size() + 2);
  firstTri.clear();
  const auto put = [&](int v, int tri) {
    ps.slot[static_cast<size_t>(v)] = static_cast<int>(ps.ids.size());
    ps.ids.push_back(v);
    firstTri.push_back(tri);
  };
  put(ps.s0, 0);
  put(ps.s1, 0);
  for (int v : ps.tl.front())
    if (v != ps.s0 && v != ps.s1) put(v, 0);
  ps.steps.reserve(ps.tl.size());
  for (size_t t = 1; t < ps.tl.size(); ++t) {
    const Link& k = links[t];
    // Without a shared edge there is nothing to place the triangle from.
    if (k.u < 0 || k.w < 0 || k.fresh < 0 || ps.slot[static_cast<size_t>(k.fresh)] >= 0) continue;
    const auto at = [&ps](int v) { return ps.slot[static_cast<size_t>(v)]; };
    ps.steps.push_back({k.u, k.w, k.fresh, at(k.u), at(k.w), at(k.old)});
    put(k.fresh, static_cast<int>(t));
  }
}

// The net boundary (square end in order, then the round end back) and its edges with their owners.
void netShape(PieceShape& ps, const std::vector<SqVertex>& V, const std::vector<int>& firstTri) {
  // First occurrence along the triangle walk, which is the order along the piece's edges: the first
  // triangle's vertices, then each vertex a later triangle added.
  const auto sort = [&](int v) { (isSquareEnd(V[static_cast<size_t>(v)]) ? ps.sq : ps.ci).push_back(v); };
  for (int v : ps.tl.front())
    sort(v);
  for (size_t i = 3; i < ps.ids.size(); ++i)
    sort(ps.ids[i]);
  ps.net = ps.sq;
  ps.net.insert(ps.net.end(), ps.ci.rbegin(), ps.ci.rend());
  const int N = static_cast<int>(ps.net.size()), last = N - 1,
            squareLast = static_cast<int>(ps.sq.size()) - 1;
  ps.E.resize(ps.net.size());
  for (int i = 0; i < N; ++i) {
    SqEdge& e = ps.E[static_cast<size_t>(i)];
    e.a = i;
    e.b = i == last ? 0 : i + 1;
    e.type = i == squareLast || i == last ? 'j' : i < squareLast ? 's' : 'r';
    e.tri = ownerOf(ps, firstTri, ps.net[static_cast<size_t>(e.a)], ps.net[static_cast<size_t>(e.b)]);
  }
}

// The division lines from each corner, in the order the triangle walk meets them. A triangle shares two
// vertices with the one before it, so only a pair with the vertex it adds can be new.
void lineShape(PieceShape& ps, const std::vector<SqVertex>& V, const Link* links) {
  const size_t n = ps.ids.size();
  std::vector<char> seen(4 * n, 0);
  const auto line = [&](int q, int c) {
    const SqVertex& qv = V[static_cast<size_t>(q)];
    const SqVertex& cv = V[static_cast<size_t>(c)];
    if (qv.kind != 'Q' || cv.kind != 'C' || !cv.div) return;
    char& was =
        seen[static_cast<size_t>(qv.q - 1) * n + static_cast<size_t>(ps.slot[static_cast<size_t>(c)])];
    if (was) return;
    was = 1;
    ps.lines.push_back({qv.q, std::fmod(cv.phi, 360.0), {}, {}, 0});
    ps.lineEnds.push_back({q, c});
  };
  for (size_t t = 0; t < ps.tl.size(); ++t) {
    const Tri& tri = ps.tl[t];
    const int fresh = t > 0 && links[t].u >= 0 && links[t].w >= 0 ? links[t].fresh : -1;
    if (fresh < 0) {
      for (int q : tri)
        for (int c : tri)
          line(q, c);
      continue;
    }
    const SqVertex& fv = V[static_cast<size_t>(fresh)];
    if (fv.kind == 'Q') {
      for (int c : tri)
        line(fresh, c);
    } else if (fv.kind == 'C' && fv.div) {
      for (int q : tri)
        if (q != fresh) line(q, fresh);
    }
  }
}

Shape shapeOf(int n, int parts) {
  SqPiecesInput unit;
  unit.n = n;
  unit.parts = parts;
  unit.r = 1;
  Built b = buildSurface(unit);
  std::vector<PieceRun> runs = pieceRuns(b, parts);
  Shape s;
  s.id = b.id;
  s.pieces.reserve(runs.size());
  std::vector<int> firstTri;
  for (size_t g = 0; g < runs.size(); ++g) {
    PieceShape& ps = s.pieces.emplace_back();
    PieceRun& run = runs[g];
    const Link* links = b.links.data() + run.from;
    if (!run.merged.empty()) {
      ps.tl = std::move(run.merged);
      links = run.mergedLinks.data();
    } else {
      ps.tl.assign(b.tris.begin() + static_cast<std::ptrdiff_t>(run.from),
                   b.tris.begin() + static_cast<std::ptrdiff_t>(run.to));
    }
    ps.s0 = b.id.ML;
    ps.s1 = b.id.C270;
    if (g > 0) {
      const auto [u, w] = shared(s.pieces[g - 1].tl.back(), ps.tl.front());
      ps.s0 = isSquareEnd(b.V[static_cast<size_t>(u)]) ? u : w;
      ps.s1 = ps.s0 == u ? w : u;
    }
    placingOrder(ps, b.V.size(), links, firstTri);
    netShape(ps, b.V, firstTri);
    lineShape(ps, b.V, links);
  }
  s.V = std::move(b.V);
  return s;
}

// The shape of one division and piece count the catalog offers, worked out on its first use and never
// changed.
template <int N, int PARTS> const Shape& offeredShape() {
  static const Shape SHAPE = shapeOf(N, PARTS);
  return SHAPE;
}

const Shape* cachedShape(int n, int parts) {
  static constexpr std::array<const Shape& (*)(), 8> OFFERED{
      &offeredShape<20, 1>, &offeredShape<20, 2>, &offeredShape<20, 4>, &offeredShape<20, 8>,
      &offeredShape<36, 1>, &offeredShape<36, 2>, &offeredShape<36, 4>, &offeredShape<36, 8>};
  if (n != 20 && n != 36) return nullptr;
  const size_t p = parts == 1 ? 0 : parts == 2 ? 1 : parts == 4 ? 2 : 3;
  return &OFFERED[(n == 20 ? 0 : 4) + p]();
}

// The shape's vertices at this transition's dimensions.
std::vector<SqVertex> verticesOf(const Shape& s, const SqPiecesInput& in) {
  std::vector<SqVertex> V = s.V;
  const double hw = in.W / 2, xm = sqSeamX(in.x0, in.x1);
  const auto at = [&V](int i) -> P3& { return V[static_cast<size_t>(i)].p; };
  at(s.id.Q1) = {in.x1, hw, 0};
  at(s.id.Q2) = {in.x1, -hw, 0};
  at(s.id.Q3) = {in.x0, -hw, 0};
  at(s.id.Q4) = {in.x0, hw, 0};
  at(s.id.MT) = {xm, hw, 0};
  at(s.id.MR) = {in.x1, 0, 0};
  at(s.id.MB) = {xm, -hw, 0};
  at(s.id.ML) = {in.x0, 0, 0};
  at(s.id.ML2) = {in.x0, 0, 0};
  for (SqVertex& v : V)
    if (v.kind == 'C') v.p = {in.r * v.p.x, in.r * v.p.y, in.H};
  return V;
}

// ---- one piece at the transition's dimensions ----

// The point at distances l1 from p1 and l2 from p2, on the left of p1->p2 (y up) for side +1, on the right
// for side -1.
inline P2 placeSide(P2 p1, P2 p2, double l1, double l2, double side) {
  const double dx = p2.x - p1.x, dy = p2.y - p1.y;
  double d = std::sqrt(dx * dx + dy * dy);
  if (d == 0) d = 1;
  const double a = (l1 * l1 - l2 * l2 + d * d) / (2 * d);
  const double h = std::sqrt(std::max(0.0, l1 * l1 - a * a)) * side;
  return {p1.x + (dx * a - dy * h) / d, p1.y + (dy * a + dx * h) / d};
}

// The extent of a piece's flat points, gathered as they are placed.
struct Extent {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  void add(P2 p) {
    x0 = p.x < x0 ? p.x : x0;
    x1 = p.x > x1 ? p.x : x1;
    y0 = p.y < y0 ? p.y : y0;
    y1 = p.y > y1 ? p.y : y1;
  }
};

// Lays the piece's triangles out flat, one after the other, each with its true edge lengths; returns the
// extent of the flat points (the first one lies at the origin).
Extent develop(SqPiece& pc, const PieceShape& ps, const std::vector<SqVertex>& V, const P3& cen) {
  pc.fp.resize(ps.ids.size());
  P2* fp = pc.fp.data();
  const SqVertex* vx = V.data();
  Extent ext;
  const P3 &A = vx[ps.s0].p, &B = vx[ps.s1].p;
  fp[0] = {0, 0};
  fp[1] = {0, dist3(A, B)};
  ext.add(fp[1]);
  const Tri& first = ps.tl.front();
  {
    const P3& C = vx[ps.ids[2]].p;
    const P3 nrm = cross3(sub3(B, A), sub3(C, A));
    const P3 &f0 = vx[first[0]].p, &f1 = vx[first[1]].p, &f2 = vx[first[2]].p;
    const P3 c{(f0.x + f1.x + f2.x) / 3, (f0.y + f1.y + f2.y) / 3, (f0.z + f1.z + f2.z) / 3};
    // Seen from outside the body, so no piece is ever mirrored.
    const double side = dot3(nrm, sub3(c, cen)) > 0 ? 1 : -1;
    fp[2] = placeSide(fp[0], fp[1], dist3(A, C), dist3(B, C), side);
    ext.add(fp[2]);
  }
  P2* out = fp + 3;
  for (const Step& s : ps.steps) {
    const P3& F = vx[s.fresh].p;
    const P2 p1 = fp[s.su], p2 = fp[s.sw], prev = fp[s.so];
    // The other side of the shared edge than the previous triangle: it never folds back.
    const double turn = (p2.x - p1.x) * (prev.y - p1.y) - (p2.y - p1.y) * (prev.x - p1.x);
    *out = placeSide(p1, p2, dist3(vx[s.u].p, F), dist3(vx[s.w].p, F), turn > 0 ? -1 : 1);
    ext.add(*out++);
  }
  return ext;
}

// Square end along +x at the bottom, round end above. A piece with a single square-end vertex (an
// 8-piece corner sector: the fan from one corner) has no square-end chord; it is turned by the chord of
// its round end instead, which spans a quarter of the round end and so never has zero length.
void orient(SqPiece& pc, const Extent& ext) {
  const double scale = std::max({1.0, ext.x1 - ext.x0, ext.y1 - ext.y0});
  P2 chord = v2::sub(pc.flat(pc.sq.back()), pc.flat(pc.sq.front()));
  if (pc.sq.size() < 2 || len2(chord) <= KERNEL_EPS * scale)
    chord = v2::sub(pc.flat(pc.ci.back()), pc.flat(pc.ci.front()));
  const double t = -std::atan2(chord.y, chord.x);
  const double c = std::cos(t), sn = std::sin(t);
  const int* slot = pc.slot.data();
  P2* fp = pc.fp.data();
  // The means of the turned points, each point turned as the loops below turn it.
  const auto meanY = [&](const std::vector<int>& vs) {
    double s = 0;
    for (int v : vs) {
      const P2 p = fp[slot[v]];
      s += p.x * sn + p.y * c;
    }
    return s / static_cast<double>(vs.size());
  };
  const size_t count = pc.fp.size();
  if (!(meanY(pc.ci) < meanY(pc.sq))) {
    for (size_t i = 0; i < count; ++i) {
      const P2 p = fp[i];
      fp[i] = {p.x * c - p.y * sn, p.x * sn + p.y * c};
    }
    return;
  }
  // Half round more, as a second turn of each turned point rather than one combined turn: the figures tell
  // an exactly level dimension line from a nearly level one, so the points must not move by a rounding.
  const double c2 = std::cos(PI), s2 = std::sin(PI);
  for (size_t i = 0; i < count; ++i) {
    const P2 p = fp[i];
    const P2 q{p.x * c - p.y * sn, p.x * sn + p.y * c};
    fp[i] = {q.x * c2 - q.y * s2, q.x * s2 + q.y * c2};
  }
}

// The net's flat points and its edges' allowances and normals; returns the boundary's orientation (+1
// counter-clockwise).
double netAndEdges(SqPiece& pc, const PieceShape& ps, const SqPiecesInput& in, Scratch& sc) {
  const size_t total = pc.net.size();
  pc.netPts.resize(total);
  const int* slot = pc.slot.data();
  const int* net = pc.net.data();
  const P2* fp = pc.fp.data();
  P2* pts = pc.netPts.data();
  for (size_t i = 0; i < total; ++i)
    pts[i] = fp[slot[net[i]]];
  pc.E = ps.E;
  sc.tangent.resize(total);
  SqEdge* E = pc.E.data();
  P2* tangent = sc.tangent.data();
  // Twice the signed area, summed as the shoelace formula sums it.
  double area = 0;
  for (size_t i = 0; i < total; ++i) {
    SqEdge& e = E[i];
    e.off = e.type == 's' ? in.aSq : e.type == 'r' ? in.aRd : in.lap;
    const P2 a = pts[e.a], b = pts[e.b];
    area += a.x * b.y - b.x * a.y;
    tangent[i] = unit2(v2::sub(b, a));
  }
  const double o = area / 2 >= 0 ? 1.0 : -1.0;
  for (size_t i = 0; i < total; ++i) {
    const P2 t = tangent[i];
    E[i].normal = o > 0 ? P2{t.y, -t.x} : P2{-t.y, t.x};
  }
  return o;
}

void allowanceCorners(SqPiece& pc, int pieceIndex, const std::vector<SqVertex>& V, double o, Scratch& sc,
                      std::vector<SqCornerNotch>& notches) {
  const int N = static_cast<int>(pc.net.size());
  // One point a net vertex, three at a notched corner, two where allowances do not meet.
  // Written into the spare list, which only grows over the pieces, and copied out once at its length.
  if (sc.spare.size() < static_cast<size_t>(N) * 3) sc.spare.resize(static_cast<size_t>(N) * 3);
  SqOutlinePoint* out = sc.spare.data();
  size_t used = 0;
  sc.netOutline.resize(static_cast<size_t>(N));
  const SqEdge* E = pc.E.data();
  const P2* pts = pc.netPts.data();
  const P2* tangent = sc.tangent.data();
  const int* net = pc.net.data();
  int* netOutline = sc.netOutline.data();
  const auto put = [&](SqOutlinePoint p) { out[used++] = p; };
  for (int k = 0; k < N; ++k) {
    const int before = k == 0 ? N - 1 : k - 1;
    const SqEdge& e1 = E[before];
    const SqEdge& e2 = E[k];
    const P2 P = pts[k];
    // The edges' own directions: the one into the point and the one out of it.
    const P2 d1 = tangent[before];
    const P2 d2 = tangent[k];
    const bool any = e1.off > 0 || e2.off > 0;
    netOutline[k] = static_cast<int>(used);
    if (!any) {
      put({P, e1.tri});
      continue;
    }
    const P2 a1 = v2::add(P, v2::mul(e1.normal, e1.off));
    const P2 a2 = v2::add(P, v2::mul(e2.normal, e2.off));
    if (e1.type == 's' || e2.type == 's') {
      const SqVertex& vx = V[static_cast<size_t>(net[k])];
      if (vx.kind == 'Q') {
        const double turn = v2::cross(d1, d2) * o;
        const double deg = std::atan2(std::fabs(v2::cross(d1, d2)), v2::dot(d1, d2)) / RAD;
        if (turn > KERNEL_EPS) {
          // Both allowances end square to their own edge; the wedge between them is cut away so that length
          // and width stand at 90 degrees after forming.
          put({a1, e1.tri});
          put({P, e1.tri, true});
          put({a2, e2.tri});
          notches.push_back({pieceIndex, P, vx.q, deg, false});
          continue;
        }
        notches.push_back({pieceIndex, P, vx.q, deg, true});
      }
    }
    const auto X = lineHit(a1, d1, a2, d2);
    if (X && len2(v2::sub(*X, P)) <= 4 * std::max(e1.off, e2.off) + KERNEL_EPS) {
      put({*X, e1.tri});
    } else {
      put({a1, e1.tri});
      put({a2, e2.tri});
    }
  }
  pc.outline.assign(out, out + used);
  pc.quads.resize(pc.E.size());
  size_t quads = 0;
  for (const SqEdge& e : pc.E) {
    if (!(e.off > 0)) continue;
    const P2 a = pts[e.a], b = pts[e.b];
    pc.quads[quads++] = {
        {a, b, v2::add(b, v2::mul(e.normal, e.off)), v2::add(a, v2::mul(e.normal, e.off))}, e.tri, e.type};
  }
  pc.quads.resize(quads);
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

// The box of the outline's points (all zero for none).
BBox boxOf(const std::vector<SqOutlinePoint>& pts) {
  BBox b;
  if (pts.empty()) return b;
  b.x0 = b.x1 = pts.front().p.x;
  b.y0 = b.y1 = pts.front().p.y;
  for (const auto& o : pts) {
    b.x0 = std::min(b.x0, o.p.x);
    b.x1 = std::max(b.x1, o.p.x);
    b.y0 = std::min(b.y0, o.p.y);
    b.y1 = std::max(b.y1, o.p.y);
  }
  b.w = b.x1 - b.x0;
  b.h = b.y1 - b.y0;
  return b;
}

// Drops every point on its predecessor (their notch and mark flags kept), and last points on the first;
// with `box`, also the box of what is left; with `keptAt`, where each point went (the point it was
// merged into for a dropped one).
void dedupeOutline(std::vector<SqOutlinePoint>& pts, BBox* box = nullptr,
                   std::vector<int>* keptAt = nullptr) {
  const auto same = [](P2 a, P2 b) { return len2(v2::sub(a, b)) <= KERNEL_EPS; };
  size_t kept = 0;
  const size_t count = pts.size();
  SqOutlinePoint* p = pts.data();
  int* at = nullptr;
  if (keptAt) {
    keptAt->resize(count);
    at = keptAt->data();
  }
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  for (size_t i = 0; i < count; ++i) {
    if (kept > 0 && same(p[kept - 1].p, p[i].p)) {
      p[kept - 1].notch = p[kept - 1].notch || p[i].notch;
      p[kept - 1].mark = p[kept - 1].mark || p[i].mark;
      if (at) at[i] = static_cast<int>(kept - 1);
      continue;
    }
    if (at) at[i] = static_cast<int>(kept);
    const P2 q = p[i].p;
    if (kept == 0) {
      x0 = x1 = q.x;
      y0 = y1 = q.y;
    }
    x0 = std::min(x0, q.x);
    x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y);
    y1 = std::max(y1, q.y);
    // Nothing dropped yet: the point is already in its place.
    if (kept != i) p[kept] = p[i];
    ++kept;
  }
  pts.resize(kept);
  bool dropped = false;
  while (pts.size() > 1 && same(pts.back().p, pts.front().p)) {
    pts.pop_back();
    dropped = true;
  }
  // Last points dropped on the first went into it.
  if (at && dropped)
    for (size_t i = 0; i < count; ++i)
      if (static_cast<size_t>(at[i]) >= pts.size()) at[i] = 0;
  if (!box) return;
  if (dropped || pts.empty()) {
    *box = boxOf(pts);
    return;
  }
  *box = {x0, y0, x1, y1, x1 - x0, y1 - y0};
}

void runBoxes(const std::vector<SqOutlinePoint>& outline, std::vector<RunBox>& boxes) {
  const int M = static_cast<int>(outline.size());
  boxes.clear();
  for (int from = 0; from < M; from += SEGMENT_RUN) {
    const int to = std::min(M, from + SEGMENT_RUN); // segments [from, to): points from .. to (mod M)
    RunBox b{outline[static_cast<size_t>(from)].p.x, outline[static_cast<size_t>(from)].p.y,
             outline[static_cast<size_t>(from)].p.x, outline[static_cast<size_t>(from)].p.y};
    for (int i = from + 1; i <= to; ++i) {
      const P2 q = outline[static_cast<size_t>(i == M ? 0 : i)].p;
      b.x0 = std::min(b.x0, q.x);
      b.y0 = std::min(b.y0, q.y);
      b.x1 = std::max(b.x1, q.x);
      b.y1 = std::max(b.y1, q.y);
    }
    boxes.push_back(b);
  }
}

// The nearest crossing of the ray R + t u (t > 0) with the closed outline: its segment and the distance
// along the segment, or segment -1 (the lowest segment of equally near ones). Segments near `guess` are
// tried first, so the rest of the outline can be passed over by the boxes of its runs.
struct RayHit {
  int seg = -1;
  double s = 0;
};

RayHit rayHit(const std::vector<SqOutlinePoint>& outline, const std::vector<RunBox>& boxes, P2 R, P2 u,
              int guess) {
  const int M = static_cast<int>(outline.size());
  RayHit hit;
  if (M == 0) return hit;
  const SqOutlinePoint* o = outline.data();
  double best = 1e300;
  // A crossing at t lies within t of R; a margin keeps the boxes from cutting a tie short.
  double x0 = -1e300, x1 = 1e300, y0 = -1e300, y1 = 1e300;
  const auto test = [&](int i) {
    const P2 A = o[i].p, B = o[i + 1 == M ? 0 : i + 1].p;
    const P2 e = v2::sub(B, A);
    const double den = v2::cross(u, e);
    if (std::fabs(den) < 1e-15) return;
    const P2 w = v2::sub(A, R);
    const double t = v2::cross(w, e) / den;  // along the ray
    const double sa = v2::cross(w, u) / den; // along the segment, 0..1
    if (t > KERNEL_EPS && sa >= -1e-12 && sa <= 1 + 1e-12 && (t < best || (t == best && i < hit.seg))) {
      best = t;
      hit = {i, std::clamp(sa, 0.0, 1.0) * len2(e)};
      const double reach = best * (1 + 1e-9) + 1e-6;
      x0 = R.x - reach;
      x1 = R.x + reach;
      y0 = R.y - reach;
      y1 = R.y + reach;
    }
  };
  const int window = std::min(M, 17);
  const int from = ((guess - window / 2) % M + M) % M;
  for (int k = 0, i = from; k < window; ++k, i = i + 1 == M ? 0 : i + 1)
    test(i);
  const auto near = [&](int i) {
    const P2 A = o[i].p, B = o[i + 1 == M ? 0 : i + 1].p;
    if (std::min(A.x, B.x) > x1 || std::max(A.x, B.x) < x0 || std::min(A.y, B.y) > y1 ||
        std::max(A.y, B.y) < y0)
      return;
    test(i);
  };
  if (boxes.empty()) {
    // A short outline: the rest of the ring after the window, in two runs without wrapping.
    const int rest = from + window;
    for (int i = rest < M ? rest : rest - M, end = rest < M ? M : from; i < end; ++i)
      near(i);
    if (rest < M)
      for (int i = 0; i < from; ++i)
        near(i);
    return hit;
  }
  for (size_t r = 0; r < boxes.size(); ++r) {
    const RunBox& b = boxes[r];
    if (b.x0 > x1 || b.x1 < x0 || b.y0 > y1 || b.y1 < y0) continue;
    const int first = static_cast<int>(r) * SEGMENT_RUN;
    for (int i = first, end = std::min(M, first + SEGMENT_RUN); i < end; ++i)
      near(i);
  }
  return hit;
}

// V marks where the division lines meet the round edge, so the crease can be pressed along each line.
void vMarks(SqPiece& pc, const Ids& id, const std::vector<SqVertex>& V, const SqPiecesInput& in, double o,
            Scratch& sc) {
  if (!in.mark || !(in.mark->d > 0)) return;
  const double d = in.mark->d, ang = in.mark->ang;
  const double half = d * std::tan(ang * RAD / 2);
  dedupeOutline(pc.outline, nullptr, &sc.keptAt);
  sc.runs.clear();
  if (pc.outline.size() > 4 * SEGMENT_RUN) runBoxes(pc.outline, sc.runs);
  struct Op {
    double pos; // outline index the mark goes at (fractional: between two points)
    int at = 0; // the outline point replaced (straddle) or the one it follows
    bool straddle = false;
    std::array<P2, 3> pts;
  };
  std::vector<Op> ops;
  ops.reserve(pc.ci.size());
  const int NN = static_cast<int>(pc.netPts.size());
  const int Ns = static_cast<int>(pc.sq.size());
  const int M = static_cast<int>(pc.outline.size());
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
    // The line leaves through a corner of the outline when the round edge has no allowance (the division
    // point itself is one) and at a tangent point, where it runs along the bisector of the two round edges
    // and so meets their allowances exactly where they are mitred together. A ray would cross both
    // segments there at once and, whichever won the tie, the V would shift by half its opening onto one
    // of them: it is centred on the corner instead, standing square to the round edge.
    const int firstPoint = sc.netOutline[static_cast<size_t>(bi)];
    const bool mitred = sc.netOutline[static_cast<size_t>(bi + 1)] - firstPoint == 1;
    if (!(in.aRd > 0) || (isTangent(v.phi) && mitred)) {
      const int j = sc.keptAt[static_cast<size_t>(firstPoint)];
      const P2 X = pc.outline[static_cast<size_t>(j)].p;
      const P2 A = pc.outline[static_cast<size_t>((j + M - 1) % M)].p;
      const P2 B = pc.outline[static_cast<size_t>((j + 1) % M)].p;
      if (len2(v2::sub(X, A)) < half || len2(v2::sub(B, X)) < half)
        throw UserError(SQ_MARK_FAILURE, ErrorCode::MarkNotch);
      ops.push_back({static_cast<double>(j),
                     j,
                     true,
                     {v2::add(X, v2::mul(unit2(v2::sub(A, X)), half)), v2::sub(X, v2::mul(square, d)),
                      v2::add(X, v2::mul(unit2(v2::sub(B, X)), half))}});
      continue;
    }
    const RayHit hit = rayHit(pc.outline, sc.runs, R, u, sc.netOutline[static_cast<size_t>(bi)]);
    if (hit.seg < 0) continue;
    const int seg = hit.seg;
    const P2 A = pc.outline[static_cast<size_t>(seg)].p, B = pc.outline[static_cast<size_t>((seg + 1) % M)].p;
    const double L = len2(v2::sub(B, A));
    if (L < 2 * half) throw UserError(SQ_MARK_FAILURE, ErrorCode::MarkNotch);
    const double s = std::clamp(hit.s, half, L - half);
    const P2 t = unit2(v2::sub(B, A));
    const P2 nIn = o > 0 ? P2{-t.y, t.x} : P2{t.y, -t.x};
    ops.push_back({seg + s / L * 0.999999 + 1e-7, seg, false, vMark(A, B, s, nIn, d, ang)});
  }
  if (ops.empty()) return;
  // In outline order: a straddling mark takes the place of its point, the others follow theirs.
  std::sort(ops.begin(), ops.end(), [](const Op& a, const Op& b) { return a.pos < b.pos; });
  std::vector<SqOutlinePoint>& out = sc.spare;
  out.clear();
  out.reserve(pc.outline.size() + 3 * ops.size());
  size_t next = 0;
  for (int i = 0; i < M; ++i) {
    const SqOutlinePoint& p = pc.outline[static_cast<size_t>(i)];
    const bool replaced = next < ops.size() && ops[next].at == i && ops[next].straddle;
    if (!replaced) out.push_back(p);
    for (; next < ops.size() && ops[next].at == i; ++next)
      for (const P2& q : ops[next].pts)
        out.push_back({q, p.tri, false, true});
  }
  pc.marks += static_cast<int>(ops.size());
  pc.outline.swap(out);
}

// The division lines' flat ends and true lengths.
void handLines(SqPiece& pc, const PieceShape& ps, const std::vector<SqVertex>& V) {
  pc.lines = ps.lines;
  for (size_t i = 0; i < pc.lines.size(); ++i) {
    const auto [q, c] = ps.lineEnds[i];
    SqLine& l = pc.lines[i];
    l.a = pc.flat(q);
    l.b = pc.flat(c);
    l.len = dist3(V[static_cast<size_t>(q)].p, V[static_cast<size_t>(c)].p);
  }
}

} // namespace

SqPieceSet sqPieces(const SqPiecesInput& in) {
  if (in.n < 4 || in.n % 4 != 0) throw UserError("The number of divisions must be a multiple of 4.");
  if (in.parts != 1 && in.parts != 2 && in.parts != 4 && in.parts != 8)
    throw UserError("Number of pieces must be 1, 2, 4 or 8.");
  Shape own;
  const Shape* shape = cachedShape(in.n, in.parts);
  if (!shape) {
    own = shapeOf(in.n, in.parts);
    shape = &own;
  }
  SqPieceSet set;
  set.in = in;
  set.sqBox = std::max(in.x1 - in.x0, in.W);
  set.V = verticesOf(*shape, in);
  const std::vector<SqVertex>& V = set.V;
  set.pieces.reserve(shape->pieces.size());
  set.cornerNotch.reserve(8);
  Scratch sc;
  const P3 cen{(in.x0 + in.x1) / 4, 0, in.H / 2};
  for (size_t g = 0; g < shape->pieces.size(); ++g) {
    const PieceShape& ps = shape->pieces[g];
    SqPiece& pc = set.pieces.emplace_back();
    pc.tl = ps.tl;
    pc.ids = ps.ids;
    pc.slot = ps.slot;
    pc.sq = ps.sq;
    pc.ci = ps.ci;
    pc.net = ps.net;
    orient(pc, develop(pc, ps, V, cen));
    const double o = netAndEdges(pc, ps, in, sc);
    allowanceCorners(pc, static_cast<int>(g), V, o, sc, set.cornerNotch);
    vMarks(pc, shape->id, V, in, o, sc);
    dedupeOutline(pc.outline, &pc.box);
    handLines(pc, ps, V);
  }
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
  f.off.reserve(static_cast<size_t>(count));
  f.cutGeo.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const SqPiece& pc = set.pieces[static_cast<size_t>(i)];
    const int row = i / f.cols, col = i % f.cols;
    // Centred in its cell; rows step down the drawing.
    const P2 off{col * (f.mw + f.g) + (f.mw - pc.box.w) / 2 - pc.box.x0,
                 -row * (f.mh + 1.8 * f.g) - pc.box.y1};
    f.off.push_back(off);
    DrawPrim& prim = f.cutGeo.emplace_back();
    prim.layer = LayerKey::Cut;
    prim.closed = true;
    prim.points.resize(pc.outline.size());
    P2* out = prim.points.data();
    for (const auto& p : pc.outline)
      *out++ = {p.p.x + off.x, -(p.p.y + off.y)};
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
