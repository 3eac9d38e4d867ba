#include "drawing/prim_entities.hpp"

#include "geometry/primitives.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pf::drawing::adapter {
namespace {

constexpr double DUPLICATE_POINT = 1e-7; // display units: a point this close to the one before adds no edge
constexpr double CLOSING_POINT = 1e-6;   // display units: a closed contour's repeated first point

bool finite(P2 p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

double angleOf(P2 p, P2 c) {
  return std::atan2(p.y - c.y, p.x - c.x);
}

// The points that make edges: finite ones, none within DUPLICATE_POINT of the previous kept one. keptFrom
// records where each came from in the primitive's own list.
void keepPoints(const std::vector<P2>& p, std::vector<P2>& kept, std::vector<std::size_t>& keptFrom) {
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (!finite(p[i])) continue;
    if (!kept.empty() && v2::len(v2::sub(p[i], kept.back())) <= DUPLICATE_POINT) continue;
    kept.push_back(p[i]);
    keptFrom.push_back(i);
  }
}

// A closed contour given with its first point repeated at the end loses the repeat.
bool dropsClosingPoint(const DrawPrim& g, const std::vector<P2>& kept) {
  return g.closed && kept.size() > 3 && v2::len(v2::sub(kept.back(), kept.front())) <= CLOSING_POINT;
}

geo::Point scaled(P2 p, double scale) {
  return geo::point(p.x * scale, p.y * scale);
}

// The kept vertex that stands for original point j: the last kept one at or before it (a dropped point lies
// on its kept predecessor). -1 when j comes before every kept point or lies outside the list.
long representative(std::size_t j, std::size_t originalCount, const std::vector<std::size_t>& keptFrom) {
  if (j >= originalCount || keptFrom.empty() || j < keptFrom.front()) return -1;
  std::size_t lo = 0, hi = keptFrom.size();
  while (hi - lo > 1) {
    const std::size_t mid = (lo + hi) / 2;
    if (keptFrom[mid] <= j) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return static_cast<long>(lo);
}

// Writes the bulges of one arc span into `bulges` when the span maps cleanly onto the kept vertices.
void applyArc(const ArcSpan& arc, std::size_t originalCount, const std::vector<P2>& v,
              const std::vector<std::size_t>& keptFrom, std::vector<double>& bulges) {
  const double sweep = arc.a1 - arc.a0;
  if (arc.i1 - arc.i0 <= 0 || arc.i0 < 0 || !std::isfinite(sweep) || std::abs(sweep) < 1e-9) return;
  if (!finite(arc.c) || !std::isfinite(arc.r) || !(arc.r > 0)) return;
  const long a = representative(static_cast<std::size_t>(arc.i0), originalCount, keptFrom);
  const long b = representative(static_cast<std::size_t>(arc.i1), originalCount, keptFrom);
  if (a < 0 || b <= a) return;

  const double onCircle = 1e-6 * std::max(1.0, arc.r);
  const double angleTol = 1e-6;
  for (long k = a; k <= b; ++k) {
    if (std::abs(v2::len(v2::sub(v[static_cast<std::size_t>(k)], arc.c)) - arc.r) > onCircle) return;
  }
  const double startOff = geo::positiveAngle(angleOf(v[static_cast<std::size_t>(a)], arc.c) - arc.a0);
  if (std::min(startOff, 2 * std::numbers::pi - startOff) > angleTol) return;

  std::vector<double> theta;
  double total = 0;
  for (long k = a; k < b; ++k) {
    const double d =
        angleOf(v[static_cast<std::size_t>(k + 1)], arc.c) - angleOf(v[static_cast<std::size_t>(k)], arc.c);
    const double t = sweep > 0 ? geo::positiveAngle(d) : -geo::positiveAngle(-d);
    theta.push_back(t);
    total += t;
  }
  if (std::abs(total - sweep) > angleTol * std::max(1.0, std::abs(sweep))) return;
  for (long k = a; k < b; ++k)
    bulges[static_cast<std::size_t>(k)] = std::tan(theta[static_cast<std::size_t>(k - a)] / 4);
}

} // namespace

std::vector<double> arcBulges(const DrawPrim& g, const std::vector<P2>& kept,
                              const std::vector<std::size_t>& keptFrom) {
  std::vector<double> bulges(kept.size(), 0.0);
  for (const auto& arc : g.arcs)
    applyArc(arc, g.points.size(), kept, keptFrom, bulges);
  return bulges;
}

bool fileHoldsArc(const ArcSpan& arc, double scale) {
  return arc.r * scale <= MAX_FILE_ARC_RADIUS_MM;
}

std::optional<geo::Entity> primEntity(const DrawPrim& g, const std::string& layer, double scale) {
  geo::Entity e;
  e.layer = layer;
  if (g.circ) {
    const Circ& c = *g.circ;
    if (!std::isfinite(c.cx) || !std::isfinite(c.cy) || !std::isfinite(c.r) || !(c.r > 0))
      return std::nullopt;
    e.type = geo::EntityType::Circle;
    const geo::Point centre = scaled({c.cx, c.cy}, scale);
    e.points = {centre};
    e.x = centre.x;
    e.y = centre.y;
    e.r = c.r * scale;
    return e;
  }

  std::vector<P2> kept;
  std::vector<std::size_t> keptFrom;
  keepPoints(g.points, kept, keptFrom);
  const bool withArcs = !g.arcs.empty();
  if (kept.size() < (withArcs ? 3u : 2u)) return std::nullopt;

  std::vector<double> bulges;
  if (withArcs &&
      std::all_of(g.arcs.begin(), g.arcs.end(), [&](const ArcSpan& a) { return fileHoldsArc(a, scale); })) {
    bulges = arcBulges(g, kept, keptFrom);
  } else if (withArcs) {
    DrawPrim held = g;
    std::erase_if(held.arcs, [&](const ArcSpan& a) { return !fileHoldsArc(a, scale); });
    bulges = arcBulges(held, kept, keptFrom);
  }
  if (dropsClosingPoint(g, kept)) {
    kept.pop_back();
    if (withArcs) bulges.pop_back(); // the zero-length closing edge; the edge into the repeat now closes
  }
  e.closed = g.closed && kept.size() > 2;
  for (P2 p : kept)
    e.points.push_back(scaled(p, scale));
  if (!withArcs && !e.closed && kept.size() == 2) {
    e.type = geo::EntityType::Line;
    return e;
  }
  e.type = geo::EntityType::Polyline;
  e.bulges = std::move(bulges);
  return e;
}

} // namespace pf::drawing::adapter
