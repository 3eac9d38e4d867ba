/*
 * Splits entities into connected runs, optionally dropping stretches already cut. Each segment
 * starts as the full parameter range [0, 1], loses whatever overlaps previously kept pieces, and
 * the remaining ranges become new segments. Parts are processed in the configured order, so the
 * earlier of two neighbours keeps the shared edge. Only surviving pieces are remembered for later
 * comparisons.
 */
#include "geometry/cutting_paths.hpp"

#include "base/error.hpp"
#include "geometry/primitives.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace pf::geo {

bool samePoint(Point a, Point b) {
  return std::hypot(a.x - b.x, a.y - b.y) <= POINT_TOLERANCE;
}

// Projects b onto a, so the range is in a's parameters whichever way b runs. For a from (0,0) to
// (10,0) and b from (12,0) to (4,0), the projections 1.2 and 0.4 become [0.4, 1].
std::optional<Range> lineOverlap(const Segment& a, const Segment& b, double tol) {
  if (!std::isfinite(tol) || tol <= 0) throw UserError("Common-line tolerance must be a positive number");
  if (a.isArc() || b.isArc()) return std::nullopt;
  const double dx = a.end.x - a.start.x, dy = a.end.y - a.start.y;
  const double len = std::hypot(dx, dy);
  // Also keeps the divisions by `len` below away from zero.
  if (len <= tol) return std::nullopt;
  const auto dist = [&](Point p) { return std::fabs(dx * (p.y - a.start.y) - dy * (p.x - a.start.x)) / len; };
  if (dist(b.start) > tol || dist(b.end) > tol) return std::nullopt;
  const auto param = [&](Point p) { return ((p.x - a.start.x) * dx + (p.y - a.start.y) * dy) / (len * len); };
  const double t0 = param(b.start), t1 = param(b.end);
  const double lo = std::max(0.0, std::min(t0, t1)), hi = std::min(1.0, std::max(t0, t1));
  // Lines that merely meet end to end share no more than the tolerance and do not overlap.
  if ((hi - lo) * len > tol) return Range{lo, hi};
  return std::nullopt;
}

std::vector<Range> overlappingRanges(const Segment& a, const Segment& b, double tol) {
  // A line paired with an arc also goes this way and yields nothing.
  if (!a.isArc() || !b.isArc()) {
    const auto r = lineOverlap(a, b, tol);
    return r ? std::vector<Range>{*r} : std::vector<Range>{};
  }
  const ArcInfo ia = arcInfo(a), ib = arcInfo(b);
  if (std::hypot(a.center->x - b.center->x, a.center->y - b.center->y) > tol) return {};
  if (std::fabs(ia.radius - ib.radius) > tol || ia.sweep * ia.radius <= tol) return {};
  // Splits a wherever an end of b falls on it, so each interval lies wholly on or off b and
  // testing its middle is enough. Two separate ranges can result when b's gap falls inside a.
  std::vector<double> breaks = {0, 1};
  for (double endAngle : {ib.start, ib.start + ib.direction * ib.sweep}) {
    // The same end angle recurs every full turn, so several turns are tried to find the one within
    // a's sweep.
    for (int k = -2; k <= 2; ++k) {
      const double t = (endAngle + TAU * k - ia.start) / (ia.direction * ia.sweep);
      if (t > 0 && t < 1) breaks.push_back(t);
    }
  }
  std::sort(breaks.begin(), breaks.end());
  std::vector<Range> out;
  for (std::size_t i = 0; i + 1 < breaks.size(); ++i) {
    const double lo = breaks[i], hi = breaks[i + 1];
    if ((hi - lo) * ia.sweep * ia.radius <= tol) continue;
    const double mid = ia.start + ia.direction * ia.sweep * (lo + hi) / 2;
    // With a running from 0 to π and b from π/2 to 3π/2, both counterclockwise, the break is at
    // 0.5. The second half's middle lies π/4 into b and is kept; the first half's lies 7π/4 past
    // b's start and is dropped.
    if (positiveAngle(ib.direction * (mid - ib.start)) < ib.sweep + 1e-10) out.push_back(Range{lo, hi});
  }
  return out;
}

namespace {

bool boxesTouch(const Bounds& a, const Bounds& b, double tol) {
  return a.minX <= b.maxX + tol && b.minX <= a.maxX + tol && a.minY <= b.maxY + tol && b.minY <= a.maxY + tol;
}

struct KeptPiece {
  Segment seg;
  Bounds box;
};

struct KeptPart {
  // Box of the whole part, used to skip distant parts; `pieces` holds just the CUT stretches that
  // survived.
  Bounds box;
  std::vector<KeptPiece> pieces;
};

// Keeps the ranges ascending and disjoint: [0, 1] minus [0.3, 0.6] leaves [0, 0.3] and [0.6, 1].
void subtract(std::vector<Range>& remaining, const Range& cut) {
  std::vector<Range> next;
  next.reserve(remaining.size() + 1);
  for (const auto& r : remaining) {
    if (cut[1] <= r[0] || cut[0] >= r[1]) {
      next.push_back(r);
      continue;
    }
    if (cut[0] > r[0]) next.push_back(Range{r[0], cut[0]});
    if (cut[1] < r[1]) next.push_back(Range{cut[1], r[1]});
  }
  remaining = std::move(next);
}

Segment piece(const Segment& s, const Range& r) {
  // Copying first retains the arc data; only the end points change.
  Segment p = s;
  p.start = along(s, r[0]);
  p.end = along(s, r[1]);
  return p;
}

} // namespace

std::vector<Path> cuttingPaths(const Layout& layout, const CuttingConfig& config) {
  double tol = POINT_TOLERANCE;
  if (config.commonEdge) {
    tol = config.commonEdgeTolerance.value_or(COMMON_EDGE_TOLERANCE);
    if (!std::isfinite(tol) || tol <= 0) throw UserError("Shared-edge tolerance must be a positive number");
  }
  std::vector<PlacedPart> parts = layout.placed();
  if (!config.partOrder.empty()) {
    // First position of each id in the order; parts not listed rank after all listed ones.
    std::map<std::string, std::size_t> position;
    for (std::size_t i = 0; i < config.partOrder.size(); ++i)
      position.emplace(config.partOrder[i], i);
    std::vector<std::pair<std::size_t, PlacedPart>> ranked;
    ranked.reserve(parts.size());
    for (auto& p : parts) {
      const auto it = position.find(p.id);
      ranked.emplace_back(it == position.end() ? config.partOrder.size() : it->second, std::move(p));
    }
    // Stability matters for unlisted parts, which share one rank and must stay in layout order.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < parts.size(); ++i)
      parts[i] = std::move(ranked[i].second);
  }

  std::vector<Path> out;
  std::vector<KeptPart> earlier;
  std::vector<Segment> segs;
  for (const auto& part : parts) {
    KeptPart kept;
    // Points into `earlier`, which must not grow while this part is processed; the part is
    // therefore added only after its last entity.
    std::vector<const KeptPart*> neighbours;
    if (config.commonEdge) {
      kept.box = partBox(part);
      for (const auto& e : earlier)
        if (boxesTouch(e.box, kept.box, tol)) neighbours.push_back(&e);
    }
    for (const auto& entity : part.entities) {
      // Entities on other layers neither lose stretches nor remove them from others.
      const bool removeShared = config.commonEdge && entity.layer == "CUT";
      Path path;
      path.partId = part.id;
      path.layer = entity.layer;
      segs.clear();
      appendSegments(entity, segs);
      for (const auto& seg : segs) {
        std::vector<Range> remaining = {Range{0, 1}};
        if (removeShared) {
          const Bounds segBox = segmentBounds(std::span<const Segment>(&seg, 1));
          const auto cutAway = [&](const std::vector<KeptPiece>& pieces) {
            for (const auto& k : pieces) {
              if (!boxesTouch(k.box, segBox, tol)) continue;
              for (const auto& r : overlappingRanges(seg, k.seg, tol))
                subtract(remaining, r);
            }
          };
          // Pieces of the same part are compared too, so an outline drawn twice is cut once.
          cutAway(kept.pieces);
          for (const auto* n : neighbours)
            cutAway(n->pieces);
          // Rounding in the projections can leave a sliver next to a removed stretch (a shared edge of
          // rotated parts ends at 0.9999999999999998, not 1). A leftover no longer than the tolerance is
          // not a cut: kept, it would become a path of its own and a needless pierce at a corner.
          if (remaining.size() != 1 || remaining[0] != Range{0, 1}) {
            // A segment that lost nothing skips this, so an original segment survives however
            // short it is.
            const double len = segmentLength(seg);
            std::erase_if(remaining, [&](const Range& r) { return (r[1] - r[0]) * len <= tol; });
          }
        }
        for (const auto& r : remaining) {
          const Segment p = piece(seg, r);
          // A gap ends the run: removing 40..60 from a 100 mm edge gives one path ending at 40 and
          // another starting at 60. The path is copied, not moved, because its part id and layer
          // serve the next run.
          if (!path.segments.empty() && !samePoint(path.segments.back().end, p.start)) {
            out.push_back(path);
            path.segments.clear();
          }
          path.segments.push_back(p);
          if (removeShared)
            kept.pieces.push_back(KeptPiece{p, segmentBounds(std::span<const Segment>(&p, 1))});
        }
      }
      // Empty when the entity was removed entirely. Runs are not continued into the next entity
      // here.
      if (!path.segments.empty()) out.push_back(std::move(path));
    }
    if (config.commonEdge) earlier.push_back(std::move(kept));
  }
  return out;
}

} // namespace pf::geo
