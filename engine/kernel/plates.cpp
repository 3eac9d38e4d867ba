/*
 * Builds the outlines of two flat pieces, the folded box wrapper and the stepped plate, and
 * converts them to drawing primitives. boxSheet and variablePlate compute y-up records; the
 * geometry functions take those records and negate y on the way out. The wrapper's bend positions
 * drive both its notches and its bend lines, so these stay aligned.
 */
#include "kernel/plates.hpp"

#include "kernel/geometry_helpers.hpp"

#include <algorithm>
#include <cmath>

namespace pf {

std::vector<P2> flippedY(const std::vector<P2>& pts) {
  std::vector<P2> out;
  out.reserve(pts.size());
  for (const P2& p : pts)
    out.push_back({p.x, -p.y});
  return out;
}

// Half the opening angle spans one side of the notch: a depth of 2 at 90 degrees gives a half
// width of 2. The angle has to stay below 180 degrees, where the tangent has no finite value.
double notchHalfWidth(const BoxNotch& n) {
  return n.d * std::tan(n.a * RAD / 2);
}

namespace {

// Indexed by the position in BoxSheetInput::sides, so a side keeps its own name when an earlier
// one is left out for having no width.
const std::array<const char*, 4> SIDE_NAMES{"Side 1 opening length", "Side 2 opening width",
                                            "Side 3 opening length", "Side 4 opening width"};

DrawPrim cutPrim(std::vector<P2> pts, bool closed) {
  DrawPrim g;
  g.layer = LayerKey::Cut;
  g.closed = closed;
  g.points = std::move(pts);
  return g;
}

} // namespace

BoxSheet boxSheet(const BoxSheetInput& in) {
  BoxSheet s;
  s.Y = in.len;
  s.cutEnds = in.cutEnds;
  if (in.lapW > 0) s.faces.push_back({"Lap on one side", in.lapW});
  for (size_t i = 0; i < in.sides.size(); ++i) {
    const double w = std::max(0.0, in.sides[i]);
    if (w > 0) {
      s.faces.push_back({SIDE_NAMES[i], w});
      ++s.sides;
    }
  }
  if (in.lapL > 0) s.faces.push_back({"Lap on other side", in.lapL});
  s.xs = {0};
  for (const auto& f : s.faces)
    s.xs.push_back(s.xs.back() + f.width);
  s.X = s.xs.back();
  // The guard keeps the range valid when there are no faces and xs holds just the 0. A lap of 1
  // and sides of 10 and 5 give xs = 0, 1, 11, 16 and bends at 1 and 11.
  if (s.xs.size() > 2) s.J.assign(s.xs.begin() + 1, s.xs.end() - 1);

  const double len = in.len;
  const double h1 = notchHalfWidth(in.m1), h2 = notchHalfWidth(in.m2);
  // The outline runs along y = 0 with x rising and returns along y = len with x falling. The mouth
  // notches therefore list their points from high x to low, and the outline loop walks J
  // backwards; otherwise the path would cross itself.
  auto otherEnd = [&](double x) { return std::vector<P2>{{x - h2, 0}, {x, in.m2.d}, {x + h2, 0}}; };
  auto mouthEnd = [&](double x) { return std::vector<P2>{{x + h1, len}, {x, len - in.m1.d}, {x - h1, len}}; };
  s.outline.push_back({0, 0});
  if (in.m2.d > 0)
    for (double x : s.J)
      for (const P2& p : otherEnd(x))
        s.outline.push_back(p);
  s.outline.push_back({s.X, 0});
  s.outline.push_back({s.X, len});
  if (in.m1.d > 0)
    for (auto it = s.J.rbegin(); it != s.J.rend(); ++it)
      for (const P2& p : mouthEnd(*it))
        s.outline.push_back(p);
  s.outline.push_back({0, len});

  if (in.cutEnds) {
    s.cuts.push_back({s.outline, true});
  } else {
    // The sheet's own edges are the bucket ends: only the sides and the notches are cut.
    s.cuts.push_back({{{0, 0}, {0, len}}, false});
    s.cuts.push_back({{{s.X, 0}, {s.X, len}}, false});
    // These notches are open lines, because their wide side lies on the sheet's own edge.
    if (in.m2.d > 0)
      for (double x : s.J)
        s.cuts.push_back({otherEnd(x), false});
    if (in.m1.d > 0)
      for (double x : s.J)
        s.cuts.push_back({mouthEnd(x), false});
  }
  return s;
}

std::vector<DrawPrim> boxSheetCutGeometry(const BoxSheet& s) {
  std::vector<DrawPrim> out;
  for (const auto& c : s.cuts)
    out.push_back(cutPrim(flippedY(c.pts), c.closed));
  return out;
}

std::vector<DrawPrim> boxSheetFlatGeometry(const BoxSheet& s) {
  std::vector<DrawPrim> out = boxSheetCutGeometry(s);
  for (double x : s.J) {
    DrawPrim g;
    g.layer = LayerKey::Bend;
    g.points = {{x, 0}, {x, -s.Y}};
    out.push_back(std::move(g));
  }
  return out;
}

VariablePlate variablePlate(const VariablePlateInput& in) {
  VariablePlate v;
  std::vector<PlateSize> used;
  // A plate lacking a positive width or length is dropped and the rest close up. With none left,
  // the outline stays empty and parts is 0.
  for (const auto& p : in.plates)
    if (p.w > 0 && p.l > 0) used.push_back(p);
  v.parts = static_cast<int>(used.size());
  if (used.empty()) return v;
  for (const auto& p : used) {
    v.W += p.w;
    v.H = std::max(v.H, p.l);
  }
  std::vector<double> x0(used.size()), y0(used.size());
  double x = 0;
  for (size_t i = 0; i < used.size(); ++i) {
    x0[i] = x;
    x += used[i].w;
    y0[i] = in.flushEnd ? 0 : (v.H - used[i].l) / 2;
  }
  const size_t n = used.size();
  // Goes along the lower edges left to right, up the last plate's side and back along the upper
  // edges, adding a step at each join. Centred plates of 4 by 10 and 3 by 6 start at y = 0 and y =
  // 2, so the join steps from (4, 0) to (4, 2) and later from (4, 8) to (4, 10).
  std::vector<P2> pts{{x0[0], y0[0]}};
  for (size_t i = 0; i < n; ++i) {
    const double xr = x0[i] + used[i].w;
    pts.push_back({xr, y0[i]});
    if (i + 1 < n) pts.push_back({xr, y0[i + 1]});
  }
  pts.push_back({x0[n - 1] + used[n - 1].w, y0[n - 1] + used[n - 1].l});
  for (size_t k = n; k-- > 0;) {
    pts.push_back({x0[k], y0[k] + used[k].l});
    if (k > 0) pts.push_back({x0[k], y0[k - 1] + used[k - 1].l});
  }
  // The joins leave no points of their own: repeats and points along a straight edge go.
  std::vector<P2> clean = cutPolyline(pts, true);
  bool changed = true;
  while (changed && clean.size() > 3) {
    changed = false;
    for (size_t i = 0; i < clean.size(); ++i) {
      const P2 a = clean[(i + clean.size() - 1) % clean.size()], b = clean[i],
               c = clean[(i + 1) % clean.size()];
      // The cross product is zero for a repeated point as well as for one on a straight run. The
      // scan restarts after an erase because the neighbours have changed.
      if (std::fabs(v2::cross(v2::sub(b, a), v2::sub(c, b))) <= KERNEL_EPS) {
        clean.erase(clean.begin() + static_cast<long>(i));
        changed = true;
        break;
      }
    }
  }
  v.outline = std::move(clean);
  return v;
}

std::vector<DrawPrim> variablePlateFlatGeometry(const VariablePlate& p) {
  // An empty record from variablePlate gives no primitives here instead of a degenerate closed
  // cut.
  if (p.outline.size() < 3) return {};
  return {cutPrim(flippedY(p.outline), true)};
}

} // namespace pf
