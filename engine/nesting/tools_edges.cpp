// Snapping parts onto a common straight edge, closing nearly closed contours, and the cleanup before machine
// output.
#include "base/error.hpp"
#include "geometry/layout.hpp"
#include "geometry/primitives.hpp"
#include "geometry/sheet_geometry.hpp"
#include "nesting/layout_tools.hpp"
#include "nesting/overlap_report.hpp"

#include <algorithm>
#include <cmath>
#include <set>

namespace pf::nest {

namespace {

// Shorter edges have no reliable direction, and shorter overlaps do not count as a shared line.
constexpr double MIN_EDGE = 1e-6;
// Bounds the canPlace calls for each part, as every anchor edge is paired with every edge of the
// part.
constexpr int CANDIDATE_LIMIT = 40;
// Each round adds at most one bridge, so this also caps the bridges per part.
constexpr int CLOSE_ROUNDS = 64;
constexpr std::size_t EDGE_SCAN_PART_LIMIT = 120;

// A straight edge in sheet coordinates: start point, unit direction and length.
struct Edge {
  geo::Point a;
  double ux, uy, length;
};

std::vector<Edge> straightCutEdges(const PartRecord& p) {
  std::vector<Edge> out;
  for (const auto& e : p.entities) {
    if (e.layer != "CUT") continue;
    for (const auto& s : geo::segments(geo::transformEntity(e, p.transform))) {
      if (s.isArc()) continue;
      const double len = std::hypot(s.end.x - s.start.x, s.end.y - s.start.y);
      if (len > MIN_EDGE)
        out.push_back({s.start, (s.end.x - s.start.x) / len, (s.end.y - s.start.y) / len, len});
    }
  }
  return out;
}

// An offset to add to the part's current transform, with the shared length it yields and the
// distance travelled.
struct Move {
  double dx, dy, overlap, length;
};

// The path must have at least one segment.
double endGap(const geo::Path& p) {
  const geo::Point a = p.segments.front().start, b = p.segments.back().end;
  return std::hypot(a.x - b.x, a.y - b.y);
}

} // namespace

// Wraps the entities in a one-part layout so that orderedPaths can chain them. No transform is
// given, so the paths stay in the coordinates of the entities.
std::vector<geo::Path> partCutPaths(const std::vector<geo::Entity>& entities) {
  std::vector<geo::Entity> cut;
  for (const auto& e : entities)
    if (e.layer == "CUT") cut.push_back(e);
  geo::PartsLayout l({geo::PlacedPart{"p", cut, std::nullopt, std::nullopt}});
  std::vector<geo::Path> out;
  for (auto& p : geo::orderedPaths(l))
    if (p.layer == "CUT") out.push_back(std::move(p));
  return out;
}

// The first part stays where it is and the others are moved to it in the order given. Unknown and
// repeated ids are dropped before the count is checked.
int joinCommonEdges(NestingLayout& layout, const std::vector<std::string>& requested) {
  std::vector<std::string> ids;
  for (const auto& id : requested)
    if (layout.part(id) && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  if (ids.size() < 2) throw UserError("Common-line snapping requires at least two parts");
  std::vector<Edge> anchors = straightCutEdges(*layout.part(ids.front()));
  std::vector<std::string> done{ids.front()};
  for (std::size_t k = 1; k < ids.size(); ++k) {
    const PartRecord& p = *layout.part(ids[k]);
    std::vector<Move> moves;
    for (const auto& a : anchors) {
      for (const auto& b : straightCutEdges(p)) {
        // The cross product of two unit directions is near 0 for parallel edges, whether they run
        // the same way or opposite ways.
        if (std::abs(a.ux * b.uy - a.uy * b.ux) > 1e-9) continue;
        const double nx = -a.uy, ny = a.ux;
        // Measures the edge in the anchor's frame: dist is its offset across the anchor line, t0
        // and t1 are its ends along it.
        const double dist = (b.a.x - a.a.x) * nx + (b.a.y - a.a.y) * ny;
        const double t0 = (b.a.x - a.a.x) * a.ux + (b.a.y - a.a.y) * a.uy;
        const double t1 = t0 + (b.ux * a.ux + b.uy * a.uy) * b.length;
        const double lo = std::min(t0, t1), hi = std::max(t0, t1);
        // Centres the edge on the anchor: an edge from 10 to 50 on an anchor of 100 shifts by 20
        // to 30–70 and shares 40.
        const double shift = a.length / 2 - (lo + hi) / 2;
        const double overlap = std::min(hi + shift, a.length) - std::max(lo + shift, 0.0);
        if (overlap <= MIN_EDGE) continue;
        const double dx = -dist * nx + shift * a.ux, dy = -dist * ny + shift * a.uy;
        moves.push_back({dx, dy, overlap, std::hypot(dx, dy)});
      }
    }
    // The longest shared line wins; among equals, the shortest travel.
    std::stable_sort(moves.begin(), moves.end(), [](const Move& x, const Move& y) {
      return x.overlap != y.overlap ? x.overlap > y.overlap : x.length < y.length;
    });
    std::string firstReason;
    bool placed = false;
    PlaceOptions touching;
    // Sharing a line means a distance of zero, which the usual part spacing would refuse.
    touching.gap = 0;
    for (std::size_t i = 0; i < moves.size() && i < CANDIDATE_LIMIT; ++i) {
      const double dx = p.transform.dx + moves[i].dx, dy = p.transform.dy + moves[i].dy;
      const PlacementCheck c = layout.canPlace(ids[k], dx, dy, touching);
      if (c.ok) {
        layout.move(ids[k], dx, dy);
        placed = true;
        break;
      }
      // The reason kept is that of the best-ranked candidate.
      if (firstReason.empty()) firstReason = c.reason;
    }
    if (!placed) {
      std::string list;
      for (const auto& d : done)
        list += (list.empty() ? "" : ", ") + d;
      throw UserError("No straight edge found that can share a line with " + list + " (common-line edge): " +
                      ids[k] + (firstReason.empty() ? std::string() : " (" + firstReason + ")"));
    }
    // Read again after the move, so later parts can snap to this one at its new place.
    const auto moved = straightCutEdges(*layout.part(ids[k]));
    anchors.insert(anchors.end(), moved.begin(), moved.end());
    done.push_back(ids[k]);
  }
  return static_cast<int>(ids.size());
}

CloseResult closeOpenContours(NestingLayout& layout, double tolerance) {
  if (!std::isfinite(tolerance) || tolerance < 0)
    throw UserError("Closing tolerance must be a non-negative number in mm");
  CloseResult out;
  // The ids are copied first because replacePart changes the part list during the loop.
  std::vector<std::string> ids;
  for (const auto& p : layout.parts())
    ids.push_back(p.id);
  for (const auto& id : ids) {
    for (int round = 0; round < CLOSE_ROUNDS; ++round) {
      const PartRecord& p = *layout.part(id);
      // Chained anew each round: a contour closed in the last round now counts as closed for the
      // slit test.
      const auto paths = partCutPaths(p.entities);
      std::vector<geo::Path> closed;
      for (const auto& q : paths)
        if (q.closed) closed.push_back(q);
      const geo::Path* open = nullptr;
      for (const auto& q : paths) {
        // A single segment is skipped, since bridging it would only run back between its own two
        // ends.
        if (q.closed || q.segments.size() < 2) continue;
        const double g = endGap(q);
        // A slit inside a piece is never closed.
        if (g > 1e-6 && g <= tolerance && !geo::insideContours(q.segments.front().start, closed)) {
          open = &q;
          break;
        }
      }
      if (!open) break;
      // Runs from the path's end to its start, continuing its direction, in the part's own
      // coordinates.
      geo::Segment bridge;
      bridge.start = open->segments.back().end;
      bridge.end = open->segments.front().start;
      PartRecord next = p;
      next.entities.push_back(geo::segmentEntity(bridge, "CUT"));
      layout.replacePart(id, {std::move(next)});
      ++out.closed;
    }
    for (const auto& q : partCutPaths(layout.part(id)->entities))
      if (!q.closed && !q.segments.empty()) out.remaining.push_back({id, endGap(q)});
  }
  return out;
}

// Contours are closed first, whatever the flag says, so that the overlap check sees the closed
// shapes.
CamReport optimizeForCam(NestingLayout& layout, double tolerance, bool enableCommonEdge) {
  CamReport r;
  const CloseResult closed = closeOpenContours(layout, tolerance);
  r.closed = closed.closed;
  r.remainingOpen = closed.remaining;
  r.commonEdge = layout.commonEdge();
  if (!enableCommonEdge) return r;
  try {
    const auto overlaps = overlapReport(geo::orderedPaths(layout));
    std::set<std::string> seen;
    // Overlaps of kind "open" and tiny areas are ignored; partA of the others is listed once,
    // however many it has.
    for (const auto& o : overlaps)
      if (!(o.kind && *o.kind == "open") && o.area > 1e-8 && seen.insert(o.partA).second)
        r.overlapping.push_back(o.partA);
  } catch (const std::exception& e) {
    // Without a result from the overlap check, common-edge cutting stays as it was.
    r.overlapCheckError = e.what();
    return r;
  }
  // Common-edge cutting is never switched on over overlapping parts.
  if (!r.overlapping.empty() || layout.parts().size() > EDGE_SCAN_PART_LIMIT) return r;
  try {
    r.sharedEdges = static_cast<int>(layout.commonEdges(1e-4).size());
  } catch (const std::exception&) {
    // A failed search counts as no shared edges, so the setting is left alone.
    r.sharedEdges = 0;
  }
  // The mode is only switched on here; finding no shared edge does not switch it off.
  if (r.sharedEdges > 0 && !layout.commonEdge()) layout.setCommonEdge(true);
  r.commonEdge = layout.commonEdge();
  return r;
}

} // namespace pf::nest
