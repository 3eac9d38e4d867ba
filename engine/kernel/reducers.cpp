#include "kernel/reducers.hpp"

#include "kernel/geometry_helpers.hpp"
#include "kernel/sector_outline.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace pf {
namespace {
double sq(double v) {
  return v * v;
}
} // namespace

// ---- universal reducer ----

double ReducerModel::shortestLs() const {
  double m = st.empty() ? 0 : st[0].Ls;
  for (const auto& s : st)
    m = std::min(m, s.Ls);
  return m;
}

namespace {

// The large end's squared apex distance alpha + beta cos t at the sub-steps of a division that starts at
// angle t0 (cos t0, sin t0).
struct SubStepDistance {
  double alpha, beta, c0, s0;
};

// The development angle of one division: K sub-steps of arc length sqrt(arc2) along the large end, whose
// apex distances l are worked out into the buffer l (K + 1 values, the last one given). Plain loops over
// arrays, each step on its own, so the compiler takes them several at a time (and, where the processor
// has them, four at a time in the wider registers); only the sum runs in order, so the value is the same.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
double
divisionAngle(const double* subC, const double* subS, size_t K, SubStepDistance d, double last, double arc2,
              double* l, double* term) {
  for (size_t k = 0; k < K; ++k)
    l[k] = std::sqrt(std::max(0.0, d.alpha + d.beta * (d.c0 * subC[k] - d.s0 * subS[k])));
  l[K] = last;
  for (size_t k = 1; k <= K; ++k) {
    const double dl = l[k] - l[k - 1];
    term[k] = std::sqrt(std::max(0.0, arc2 - dl * dl));
  }
  for (size_t k = 1; k <= K; ++k)
    term[k] = 2 * term[k] / (l[k] + l[k - 1]);
  double sum = 0;
  for (size_t k = 1; k <= K; ++k)
    sum += term[k];
  return sum;
}

} // namespace

ReducerModel calcReducer(const ReducerInput& in) {
  ReducerModel m;
  const int n = in.n;
  m.n = n;
  m.R = in.Cb / (2 * PI);
  m.r = in.Cs / (2 * PI);
  const double R = m.R, r = m.r, dR = R - r;
  m.Hs = r * in.h / dR;
  m.Hb = m.Hs + in.h;
  m.Pb = R * in.e / dR;
  m.Ps = m.Pb - in.e;
  const double Hb2 = sq(m.Hb), Hs2 = sq(m.Hs);
  // Apex distance of the end point at angle t (given as cos t, sin t) on a circle of radius rho whose
  // reference-side point lies at plan distance P from the apex.
  const auto apexDist = [](double H2, double rho, double P, double c, double s) {
    return std::sqrt(H2 + sq(rho * s) + sq(P - rho * (1 - c)));
  };

  m.st.reserve(static_cast<size_t>(n) + 1);
  for (int i = 0; i <= n; ++i) {
    const double t = 2 * PI * i / n;
    const double c = i == n ? 1 : std::cos(t), s = i == n ? 0 : std::sin(t);
    ReducerStation st;
    st.i = i;
    st.deg = 360.0 * i / n;
    st.Lb = apexDist(Hb2, R, m.Pb, c, s);
    st.Ls = apexDist(Hs2, r, m.Ps, c, s);
    st.Lu = st.Lb - st.Ls;
    m.st.push_back(st);
  }

  // The development angle: each step R dt along the large end, less the change of the apex distance,
  // subtends (the remaining arc) / (the mean apex distance) at the apex. The squared apex distance of the
  // large end is alpha + beta cos t, so a sub-step needs only its cosine, taken from the division's exact
  // angle and a small table of sub-step rotations. The reducer is symmetric about the plane through its
  // reference side, so the second half turn mirrors the first.
  const int K = std::max(60, static_cast<int>(std::ceil(2880.0 / n)));
  const double dt = 2 * PI / (static_cast<double>(n) * K);
  const double arc2 = sq(R * dt);
  const double alpha = Hb2 + sq(R) + sq(m.Pb - R), beta = 2 * R * (m.Pb - R);
  std::vector<double> subC(static_cast<size_t>(K)), subS(static_cast<size_t>(K)),
      l(static_cast<size_t>(K) + 1), term(static_cast<size_t>(K) + 1);
  // Rotations by k dt, built by repeated rotation by dt (a few units in the last place off at most).
  const double cd = std::cos(dt), sd = std::sin(dt);
  subC[0] = 1;
  subS[0] = 0;
  for (size_t k = 1; k < static_cast<size_t>(K); ++k) {
    subC[k] = subC[k - 1] * cd - subS[k - 1] * sd;
    subS[k] = subS[k - 1] * cd + subC[k - 1] * sd;
  }
  const int half = n % 2 == 0 ? n / 2 : n;
  double phi = 0;
  m.dev.assign(static_cast<size_t>(n) + 1, DevPoint{});
  m.dev[0] = {0, m.st[0].Lb, m.st[0].Ls};
  // A concentric reducer's large end keeps one apex distance all round (beta vanishes to rounding): each
  // division subtends its arc over that distance, as a right cone's fan does.
  const bool roundEnd = std::fabs(beta) <= 1e-14 * alpha;
  const double roundDivision = K * std::sqrt(arc2) / std::sqrt(alpha);
  for (int i = 0; i < half; ++i) {
    double sum = roundDivision;
    if (!roundEnd) {
      const double t = 2 * PI * i / n, c0 = std::cos(t), s0 = std::sin(t);
      sum = divisionAngle(subC.data(), subS.data(), static_cast<size_t>(K), {alpha, beta, c0, s0},
                          m.st[static_cast<size_t>(i) + 1].Lb, arc2, l.data(), term.data());
    }
    phi += sum;
    const auto& s = m.st[static_cast<size_t>(i) + 1];
    m.dev[static_cast<size_t>(i) + 1] = {phi, s.Lb, s.Ls};
  }
  if (half < n) {
    phi *= 2;
    for (int i = half + 1; i <= n; ++i) {
      const auto& s = m.st[static_cast<size_t>(i)];
      m.dev[static_cast<size_t>(i)] = {phi - m.dev[static_cast<size_t>(n - i)].phi, s.Lb, s.Ls};
    }
  }
  m.totalAngle = phi;
  m.stepB = 2 * R * std::sin(PI / n);
  m.stepS = 2 * r * std::sin(PI / n);
  m.eCon = dR;
  return m;
}

namespace {
// phi taken round the full development into [0, A].
double developmentAngle(const ReducerModel& m, double phi) {
  const double A = m.totalAngle;
  if (A > 0 && (phi < 0 || phi > A)) phi -= A * std::floor(phi / A);
  return phi;
}

// The radii at phi on the span that ends at development point at (the first at or past phi), or the last
// point's radii past the end.
DevPoint onSpan(const std::vector<DevPoint>& d, size_t at, double phi) {
  if (at >= d.size()) return {phi, d.back().Lb, d.back().Ls};
  const size_t k = at - 1;
  double w = d[k + 1].phi - d[k].phi;
  if (w == 0) w = 1;
  const double q = (phi - d[k].phi) / w;
  return {phi, d[k].Lb + (d[k + 1].Lb - d[k].Lb) * q, d[k].Ls + (d[k + 1].Ls - d[k].Ls) * q};
}

// The first development point from index 1 on at or past phi (within 1e-12; the points ascend).
size_t spanEnd(const std::vector<DevPoint>& d, double phi) {
  if (d.size() < 2) return d.size();
  const auto at = std::lower_bound(d.begin() + 1, d.end(), phi - 1e-12,
                                   [](const DevPoint& p, double v) { return p.phi < v; });
  return static_cast<size_t>(at - d.begin());
}

// The same point, searched from the previous one: the angles of a piece's columns mostly ascend.
size_t spanEndFrom(const std::vector<DevPoint>& d, double phi, size_t& hint) {
  if (d.size() < 2) return d.size();
  const double v = phi - 1e-12;
  size_t i = std::clamp<size_t>(hint, 1, d.size());
  while (i > 1 && !(d[i - 1].phi < v))
    --i;
  while (i < d.size() && d[i].phi < v)
    ++i;
  hint = i;
  return i;
}
} // namespace

DevPoint reducerAtPhi(const ReducerModel& m, double phi) {
  phi = developmentAngle(m, phi);
  return onSpan(m.dev, spanEnd(m.dev, phi), phi);
}

DevPoint reducerDevAt(const ReducerModel& m, double t) {
  const int n = m.n;
  const double u = std::clamp(t / (2 * PI) * n, 0.0, static_cast<double>(n));
  const int i = std::min(n - 1, static_cast<int>(std::floor(u)));
  const double q = u - i;
  const DevPoint& a = m.dev[static_cast<size_t>(i)];
  const DevPoint& b = m.dev[static_cast<size_t>(i) + 1];
  return {a.phi + (b.phi - a.phi) * q, a.Lb + (b.Lb - a.Lb) * q, a.Ls + (b.Ls - a.Ls) * q};
}

namespace {
// The input of a piece starting at development angle phi0; the radii run on round the development beyond
// its seams.
SectorInput pieceInput(const ReducerModel& m, double phi0, double A, const Allowances& al,
                       std::vector<double> phis, bool mirrored = false) {
  auto radiiAt = [&m, phi0, hint = size_t{1}](double phi) mutable {
    const double at = developmentAngle(m, phi0 + phi);
    const DevPoint d = onSpan(m.dev, spanEndFrom(m.dev, at, hint), at);
    return SectorRadii{d.Lb, d.Ls};
  };
  SectorInput in;
  in.A = A;
  // The samples' radii in one plain loop; the builder asks for the few beyond them (the laps, the seams). A
  // mirrored piece's second half takes the first half's, unless the first half's are all one: whether
  // they all are, to the bit, decides whether the ends are cut as true arcs, so then they are asked too.
  const size_t ns = phis.size(), half = mirrored ? (ns + 1) / 2 : ns;
  in.sampleRadii.reserve(ns);
  for (size_t k = 0; k < half; ++k)
    in.sampleRadii.push_back(radiiAt(phis[k]));
  const bool reflect = half < ns && !constantRadii(in.sampleRadii);
  for (size_t k = half; k < ns; ++k) {
    const SectorRadii r = reflect ? in.sampleRadii[ns - 1 - k] : radiiAt(phis[k]);
    in.sampleRadii.push_back(r);
  }
  in.radii = radiiAt;
  in.mirrored = mirrored;
  in.al = al;
  in.phis = std::move(phis);
  in.continued = true;
  return in;
}
} // namespace

SectorPiece reducerPiece(const ReducerModel& m, const Allowances& al) {
  std::vector<double> phis;
  phis.reserve(8 * static_cast<size_t>(m.n) + 1);
  for (int i = 0; i < m.n; ++i) {
    const double a = m.dev[static_cast<size_t>(i)].phi, b = m.dev[static_cast<size_t>(i) + 1].phi;
    for (int k = 0; k < 8; ++k)
      phis.push_back(a + (b - a) * k / 8);
  }
  phis.push_back(m.dev.back().phi);
  // The reducer is symmetric about the plane through its reference side; with an even number of divisions
  // its development is too (the second half turn mirrors the first), and so is the whole piece.
  return sectorPiece(pieceInput(m, 0, m.totalAngle, al, std::move(phis), m.n % 2 == 0));
}

SectorPiece reducerPieceRange(const ReducerModel& m, double phi0, double phi1, const Allowances& al) {
  const double A = phi1 - phi0;
  return sectorPiece(pieceInput(m, phi0, A, al, evenPhis(A, 48)));
}

std::vector<SectorPiece> reducerPieces(const ReducerModel& m, const Allowances& al, int count) {
  if (count <= 1) return {reducerPiece(m, al)};
  // A development of one radius at every angle (a concentric reducer, to rounding) cuts into one piece
  // repeated where the pieces' angles agree: a piece takes the outline of the first one built whose radii
  // are as constant as its own (to the bit, which decides whether its ends are cut as true arcs).
  const auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-13 * std::fabs(b); };
  const bool uniform = std::all_of(m.dev.begin(), m.dev.end(), [&](const DevPoint& d) {
    return near(d.Lb, m.dev.front().Lb) && near(d.Ls, m.dev.front().Ls);
  });
  std::vector<SectorPiece> out;
  out.reserve(static_cast<size_t>(count));
  std::array<int, 2> builtAs{-1, -1}; // the first piece built with varying and with constant radii
  for (int k = 0; k < count; ++k) {
    const double p0 = reducerDevAt(m, 2 * PI * k / count).phi;
    const double p1 = reducerDevAt(m, 2 * PI * (k + 1) / count).phi;
    // A uniform development's piece is symmetric about its bisector as well.
    SectorInput in = pieceInput(m, p0, p1 - p0, al, evenPhis(p1 - p0, 48), uniform);
    int& built = builtAs[constantRadii(in.sampleRadii) ? 1 : 0];
    if (uniform && built >= 0 && near(in.A, out[static_cast<size_t>(built)].A)) {
      out.push_back(out[static_cast<size_t>(built)]);
    } else {
      built = built < 0 ? k : built;
      out.push_back(sectorPiece(in));
    }
  }
  return out;
}

ReducerShape reducerShape(const ReducerModel& m, const SectorPiece& whole) {
  ReducerShape sh;
  sh.A = whole.A;
  sh.outer = whole.netOuter;
  sh.inner = whole.netInner;
  sh.outline.reserve(sh.outer.size() + sh.inner.size());
  sh.outline = sh.outer;
  sh.outline.insert(sh.outline.end(), sh.inner.rbegin(), sh.inner.rend());
  sh.box = cleanClosedOutline(sh.outline);
  sh.out.reserve(m.dev.size());
  sh.inn.reserve(m.dev.size());
  for (const auto& d : m.dev) {
    // Both ends of a development point lie on one direction from the apex (as SectorPiece::P maps them).
    const double t = d.phi - whole.A / 2, sn = std::sin(t), cs = std::cos(t);
    sh.out.push_back({d.Lb * sn, -d.Lb * cs});
    sh.inn.push_back({d.Ls * sn, -d.Ls * cs});
  }
  return sh;
}

ReducerShape reducerShape(const ReducerModel& m) {
  return reducerShape(m, reducerPiece(m, {}));
}

// ---- triangulated eccentric reducer ----

double triLength(const TriModel& m, double tbDeg, double tsDeg) {
  return std::sqrt(sq(m.R * cosd(tbDeg) - m.r * cosd(tsDeg) + m.X) +
                   sq(m.R * sind(tbDeg) - m.r * sind(tsDeg)) + sq(m.h));
}

TriModel calcTri(const TriInput& in) {
  TriModel m;
  m.R = in.Cb / (2 * PI);
  m.r = in.Cs / (2 * PI);
  m.X = m.R - m.r + in.e;
  m.h = in.h;
  for (int k = 0; k <= 12; ++k)
    m.lines.push_back(triLength(m, 15.0 * k, 15.0 * k));
  for (int k = 0; k < 12; ++k)
    m.diag.push_back(triLength(m, 15.0 * k, 15.0 * (k + 1)));
  m.arcB = in.Cb / 24;
  m.arcS = in.Cs / 24;
  return m;
}

namespace {
// Whether a triangle with these sides exists (to rounding).
bool triangleCloses(double a, double b, double c) {
  const double big = std::max({a, b, c});
  return big <= a + b + c - big + 1e-9 * std::max(1.0, big);
}

P2 reflectAcross(P2 p, P2 a, P2 u) {
  const P2 q = v2::sub(p, a);
  return v2::add(a, v2::sub(v2::mul(u, 2 * v2::dot(q, u)), q));
}

// The outward normal of seam line i: perpendicular to it, pointing away from the neighbouring line j.
P2 seamNormal(const TriLayout& L, size_t i, size_t j) {
  const P2 u = v2::unit(v2::sub(L.B[i], L.S[i]));
  P2 p{-u.y, u.x};
  if (v2::dot(p, v2::sub(L.B[j], L.B[i])) > 0) p = v2::mul(p, -1);
  return p;
}

DrawPrim triOutline(const TriLayout& L, size_t i0, size_t i1) {
  const double w = L.al.lap;
  const P2 n0 = seamNormal(L, i0, i0 + 1), n1 = seamNormal(L, i1, i1 - 1);
  std::vector<P2> pts;
  if (w > 0) {
    pts.push_back(v2::add(L.Se[i0], v2::mul(n0, w)));
    pts.push_back(v2::add(L.Be[i0], v2::mul(n0, w)));
  }
  for (size_t i = i0; i <= i1; ++i)
    pts.push_back(L.Be[i]);
  if (w > 0) {
    pts.push_back(v2::add(L.Be[i1], v2::mul(n1, w)));
    pts.push_back(v2::add(L.Se[i1], v2::mul(n1, w)));
  }
  for (size_t i = i1 + 1; i-- > i0;)
    pts.push_back(L.Se[i]);
  return DrawPrim{LayerKey::Cut, true, cutPolyline(pts, true), {}, {}};
}
} // namespace

TriLayout triFlatGeometry(const TriModel& m, const Allowances& al) {
  TriLayout L;
  L.al = al;
  L.big.push_back({0, -m.lines[12]});
  L.small.push_back({0, 0});
  for (int k = 12; k >= 1; --k) {
    const P2 lastB = L.big.back(), lastS = L.small.back();
    std::optional<P2> prevS;
    if (L.small.size() >= 2) prevS = L.small[L.small.size() - 2];
    const double dk = m.diag[static_cast<size_t>(k) - 1], lk = m.lines[static_cast<size_t>(k) - 1];
    L.closes = L.closes && triangleCloses(v2::len(v2::sub(lastB, lastS)), m.arcB, dk);
    const P2 nb = placeTri(lastB, lastS, m.arcB, dk, prevS);
    L.closes = L.closes && triangleCloses(v2::len(v2::sub(nb, lastS)), lk, m.arcS);
    const P2 ns = placeTri(nb, lastS, lk, m.arcS, lastB);
    L.big.push_back(nb);
    L.small.push_back(ns);
  }
  // The far half is the mirror image across line No. 1.
  const P2 a = L.big.back(), u = v2::unit(v2::sub(L.small.back(), L.big.back()));
  L.B = L.big;
  L.S = L.small;
  for (size_t i = L.big.size() - 1; i-- > 0;) {
    L.B.push_back(reflectAcross(L.big[i], a, u));
    L.S.push_back(reflectAcross(L.small[i], a, u));
  }
  L.Lz = static_cast<int>(L.B.size()) - 1;
  for (size_t i = 0; i < L.B.size(); ++i) {
    const P2 e = v2::unit(v2::sub(L.B[i], L.S[i]));
    L.Be.push_back(v2::add(L.B[i], v2::mul(e, al.ab)));
    L.Se.push_back(v2::sub(L.S[i], v2::mul(e, al.as)));
  }
  const size_t z = static_cast<size_t>(L.Lz);
  L.n0 = seamNormal(L, 0, 1);
  L.nL = seamNormal(L, z, z - 1);
  L.outline = triOutline(L, 0, z);
  return L;
}

std::vector<DrawPrim> triFlatPieces(const TriLayout& L, int count) {
  if (count <= 1) return {L.outline};
  std::vector<DrawPrim> out;
  const double step = static_cast<double>(L.Lz) / count;
  for (int k = 0; k < count; ++k) {
    const auto i0 = static_cast<size_t>(std::lround(step * k));
    const auto i1 = static_cast<size_t>(std::lround(step * (k + 1)));
    out.push_back(triOutline(L, i0, i1));
  }
  return out;
}

std::vector<DrawPrim> triFlatPieces(const TriModel& m, const Allowances& al, int count) {
  return triFlatPieces(triFlatGeometry(m, al), count);
}

} // namespace pf
