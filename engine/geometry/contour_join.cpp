/*
 * Assembles loose cutting lines into contours, in four stages that each rewrite the same path
 * list. Parts in which a cutting line occurs twice take a separate route: the first two stages
 * skip them and the third handles only them. The middle stages work on a graph of rounded vertices
 * and change a part only when all the lines they consider fall into closed contours. The last
 * stage then joins whatever open ends still have a single partner, on any layer, and areas are
 * computed separately for closed paths.
 */
#include "geometry/contour_join.hpp"

#include "geometry/cutting_paths.hpp"
#include "geometry/primitives.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

namespace pf::geo {

namespace {

// Vertex identity in the joining graphs: coordinates rounded to 1e-6 mm.
using Key = std::pair<long long, long long>;

// Vertices match only when their keys are equal, so this is no distance test: x values of 0.4e-6
// and 0.6e-6 get the keys 0 and 1.
Key keyOf(Point p) {
  return {std::llround(p.x * 1e6), std::llround(p.y * 1e6)};
}

// Turns, in radians, that differ by no more than this count as equal.
constexpr double ANGLE_TIE = 1e-9;
constexpr double DEGENERATE_AREA = 1e-8;

bool singleLine(const Path& p) {
  return p.segments.size() == 1 && !p.segments[0].isArc();
}

double direction(Point from, Point to) {
  return std::atan2(to.y - from.y, to.x - from.x);
}

// Signed area, positive for counter-clockwise contours with y up. It sees only end points, which
// is enough because the callers pass straight lines.
double shoelace(const std::vector<Segment>& segs) {
  double s = 0;
  for (const auto& g : segs)
    s += g.start.x * g.end.y - g.end.x * g.start.y;
  return s / 2;
}

// The paths of each part, with the parts in order of first appearance.
std::vector<std::pair<std::string, std::vector<std::size_t>>> byPart(const std::vector<Path>& paths) {
  std::vector<std::pair<std::string, std::vector<std::size_t>>> parts;
  std::map<std::string, std::size_t> index;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    // The size of parts is the slot a new part would get; for a known part emplace ignores it and
    // returns the existing slot.
    auto [it, fresh] = index.emplace(paths[i].partId, parts.size());
    if (fresh) parts.push_back({paths[i].partId, {}});
    parts[it->second].second.push_back(i);
  }
  return parts;
}

std::set<std::string> partsWithDuplicatedLines(const std::vector<Path>& paths) {
  std::set<std::string> out;
  std::set<std::tuple<std::string, Key, Key>> seen;
  for (const auto& p : paths) {
    if (p.layer != "CUT" || !singleLine(p)) continue;
    Key a = keyOf(p.segments[0].start), b = keyOf(p.segments[0].end);
    // Ordering the two ends makes A–B and B–A the same line, so a seam drawn in opposite
    // directions is still found.
    if (b < a) std::swap(a, b);
    if (!seen.emplace(p.partId, a, b).second) out.insert(p.partId);
  }
  return out;
}

// Replaces, for every group of path indices, the lowest-index path by `segments` and drops the others.
void replaceGroups(std::vector<Path>& paths,
                   const std::vector<std::pair<std::vector<std::size_t>, std::vector<Segment>>>& groups) {
  // The groups must be non-empty and share no path, and their indices refer to the list as it is
  // now. That is why the callers collect all groups first and call this once. The surviving path
  // keeps its place and its other fields; only its segments change.
  std::vector<bool> removed(paths.size(), false);
  for (const auto& [members, segs] : groups) {
    const std::size_t lowest = *std::min_element(members.begin(), members.end());
    for (std::size_t m : members)
      removed[m] = m != lowest;
    paths[lowest].segments = segs;
  }
  std::vector<Path> kept;
  kept.reserve(paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i)
    if (!removed[i]) kept.push_back(std::move(paths[i]));
  paths = std::move(kept);
}

// Stage 1: contours kept as consecutive head-to-tail runs of LINEs.
void joinSourceRuns(std::vector<Path>& paths, const std::set<std::string>& dup) {
  std::vector<Path> out;
  out.reserve(paths.size());
  std::size_t i = 0;
  while (i < paths.size()) {
    Path& p = paths[i];
    if (p.layer == "CUT" && !dup.count(p.partId) && singleLine(p) && !isClosedPath(p)) {
      const Point start = p.segments[0].start;
      Point end = p.segments[0].end;
      std::size_t j = i + 1;
      bool closes = false;
      while (j < paths.size()) {
        const Path& q = paths[j];
        if (q.partId != p.partId || q.layer != p.layer || !singleLine(q) ||
            !samePoint(q.segments[0].start, end))
          break;
        end = q.segments[0].end;
        ++j;
        if (samePoint(end, start)) {
          closes = true;
          break;
        }
      }
      // Here j is one past the run. Lines A–B, B–C and C–A at indices 4 to 6 end with j = 7, so
      // they become one path and the scan goes on at 7. A shorter or unclosed run leaves p as it
      // is, and the next path may start a run of its own.
      if (closes && j - i >= 3) {
        Path joined = p;
        for (std::size_t k = i + 1; k < j; ++k)
          joined.segments.push_back(paths[k].segments[0]);
        out.push_back(std::move(joined));
        i = j;
        continue;
      }
    }
    out.push_back(std::move(p));
    ++i;
  }
  paths = std::move(out);
}

// One turning rule of stage 2: the successor of every edge, or nothing when the rule is not clear.
std::optional<std::vector<std::vector<std::size_t>>> directedCycles(const std::vector<const Segment*>& edges,
                                                                    bool clockwise) {
  std::map<Key, std::vector<std::size_t>> starting;
  for (std::size_t e = 0; e < edges.size(); ++e)
    starting[keyOf(edges[e]->start)].push_back(e);
  std::vector<std::size_t> next(edges.size());
  std::vector<int> chosen(edges.size(), 0);
  for (std::size_t e = 0; e < edges.size(); ++e) {
    const auto it = starting.find(keyOf(edges[e]->end));
    if (it == starting.end()) return std::nullopt;
    // Turns are measured from the direction back along the arriving edge, and the smallest one
    // wins. Arriving eastwards, back is 180°: with y up, the clockwise rule gives an edge going
    // north 90° and one going south 270°, so it goes north, while the other rule goes south.
    const double back = direction(edges[e]->end, edges[e]->start);
    double best = 0;
    std::optional<std::size_t> bestEdge;
    bool tie = false;
    for (std::size_t c : it->second) {
      const double angle = direction(edges[c]->start, edges[c]->end);
      const double turn = clockwise ? positiveAngle(back - angle) : positiveAngle(angle - back);
      // A turn of nearly zero would run straight back over the arriving edge.
      if (turn < ANGLE_TIE) continue;
      // A clearly smaller turn also clears a tie found among larger ones; only a tie for the
      // smallest turn makes the rule unclear.
      if (!bestEdge || turn < best - ANGLE_TIE) {
        tie = false;
        best = turn;
        bestEdge = c;
      } else if (std::fabs(turn - best) <= ANGLE_TIE) {
        tie = true;
      }
    }
    if (!bestEdge || tie) return std::nullopt;
    next[e] = *bestEdge;
    ++chosen[*bestEdge];
  }
  // Every edge must follow exactly one other. This makes next a permutation, so the edges split
  // into separate cycles and the walk below comes back to the edge it started from.
  if (std::any_of(chosen.begin(), chosen.end(), [](int n) { return n != 1; })) return std::nullopt;
  std::vector<bool> seen(edges.size(), false);
  std::vector<std::vector<std::size_t>> cycles;
  for (std::size_t e = 0; e < edges.size(); ++e) {
    if (seen[e]) continue;
    std::vector<std::size_t> cycle;
    std::set<Key> vertices;
    std::vector<Segment> segs;
    for (std::size_t c = e; !seen[c]; c = next[c]) {
      seen[c] = true;
      cycle.push_back(c);
      segs.push_back(*edges[c]);
      // A contour that passes the same vertex twice, such as a figure of eight, rejects the rule
      // for the whole part.
      if (!vertices.insert(keyOf(edges[c]->start)).second) return std::nullopt;
    }
    if (cycle.size() < 3 || std::fabs(shoelace(segs)) <= DEGENERATE_AREA) return std::nullopt;
    cycles.push_back(std::move(cycle));
  }
  return cycles;
}

// Makes two results comparable whatever edge their cycles start from: {5, 3, 4} and {3, 4, 5} both
// become {3, 4, 5}.
std::vector<std::vector<std::size_t>> asSets(std::vector<std::vector<std::size_t>> cycles) {
  for (auto& c : cycles)
    std::sort(c.begin(), c.end());
  std::sort(cycles.begin(), cycles.end());
  return cycles;
}

// Stage 2: directed line contours whose LINEs are interleaved with another contour's.
void joinInterleaved(std::vector<Path>& paths, const std::set<std::string>& dup) {
  std::vector<std::pair<std::vector<std::size_t>, std::vector<Segment>>> groups;
  for (const auto& [partId, members] : byPart(paths)) {
    if (dup.count(partId)) continue;
    std::vector<std::size_t> cut;
    for (std::size_t i : members)
      if (paths[i].layer == "CUT") cut.push_back(i);
    if (cut.size() < 3) continue;
    // A single arc, multi-segment path or zero-length line on the cutting layer leaves the whole
    // part to the last stage.
    if (!std::all_of(cut.begin(), cut.end(),
                     [&](std::size_t i) { return singleLine(paths[i]) && !isClosedPath(paths[i]); }))
      continue;
    // These pointers reach into paths, so the list must stay untouched until the groups have been
    // collected.
    std::vector<const Segment*> edges;
    for (std::size_t i : cut)
      edges.push_back(&paths[i].segments[0]);
    const auto cw = directedCycles(edges, true);
    const auto ccw = directedCycles(edges, false);
    std::optional<std::vector<std::vector<std::size_t>>> chosen;
    if (cw && ccw) {
      // When both rules work but group the lines differently, the drawing is ambiguous and the
      // part is left alone. If only one rule works, its result is taken.
      if (asSets(*cw) != asSets(*ccw)) continue;
      chosen = cw;
    } else if (cw) {
      chosen = cw;
    } else if (ccw) {
      chosen = ccw;
    } else {
      continue;
    }
    for (const auto& cycle : *chosen) {
      // Start each contour at its lowest-index edge, following the cycle from there.
      const auto first = std::min_element(cycle.begin(), cycle.end());
      std::vector<std::size_t> members2;
      std::vector<Segment> segs;
      for (std::size_t k = 0; k < cycle.size(); ++k) {
        const std::size_t e = cycle[(static_cast<std::size_t>(first - cycle.begin()) + k) % cycle.size()];
        // Cycles hold positions within cut, which are translated back to positions in paths.
        members2.push_back(cut[e]);
        segs.push_back(*edges[e]);
      }
      groups.push_back({members2, segs});
    }
  }
  if (!groups.empty()) replaceGroups(paths, groups);
}

// One closed walk: segments turned the way they were walked, their positions within the group in
// the same order, and the signed area that later ranks competing walks.
struct Trace {
  std::vector<Segment> segs;
  std::vector<std::size_t> edges;
  double area = 0;
};

// Stage 3: pieces that share a seam drawn twice, with their LINEs shuffled and reversed.
void joinDuplicatedSeams(std::vector<Path>& paths, const std::set<std::string>& dup) {
  std::vector<std::pair<std::vector<std::size_t>, std::vector<Segment>>> groups;
  for (const auto& [partId, members] : byPart(paths)) {
    if (!dup.count(partId)) continue;
    std::vector<std::size_t> group;
    for (std::size_t i : members)
      if (paths[i].layer == "CUT" && singleLine(paths[i]) && !isClosedPath(paths[i])) group.push_back(i);
    if (group.size() < 3) continue;
    const std::size_t n = group.size();
    const auto oriented = [&](std::size_t e, bool rev) {
      const Segment& s = paths[group[e]].segments[0];
      return rev ? reversed(s) : s;
    };
    // Each line is listed at both of its ends, with a flag telling whether it must be reversed to
    // leave from there, because the drawn directions mean nothing here.
    std::map<Key, std::vector<std::pair<std::size_t, bool>>> at;
    for (std::size_t e = 0; e < n; ++e) {
      at[keyOf(oriented(e, false).start)].push_back({e, false});
      at[keyOf(oriented(e, true).start)].push_back({e, true});
    }
    std::vector<bool> used(n, false);
    std::size_t usedCount = 0;
    // Edges taken by the trace under way carry its stamp, so a trace never copies the group's state.
    std::vector<std::size_t> stamp(n, 0);
    // Raised before each trace, so the initial stamp of 0 matches no trace, and marks left by a
    // failed or rejected trace expire by themselves.
    std::size_t traceNo = 0;
    const auto trace = [&](std::size_t e0, bool rev0) -> std::optional<Trace> {
      ++traceNo;
      const auto taken = [&](std::size_t e) { return used[e] || stamp[e] == traceNo; };
      Trace t;
      std::set<Key> visited;
      Segment cur = oriented(e0, rev0);
      const Key start = keyOf(cur.start);
      visited.insert(start);
      t.segs.push_back(cur);
      t.edges.push_back(e0);
      stamp[e0] = traceNo;
      while (true) {
        const Key here = keyOf(cur.end);
        if (here == start) break;
        // Gives up when no free line is left to close the walk, or when it reaches a vertex it has
        // already passed.
        if (usedCount + t.edges.size() >= n || !visited.insert(here).second) return std::nullopt;
        const double heading = direction(cur.start, cur.end);
        const auto it = at.find(here);
        if (it == at.end()) return std::nullopt;
        std::optional<std::pair<std::size_t, bool>> best;
        double bestTurn = 0;
        for (const auto& [e, rev] : it->second) {
          if (taken(e)) continue;
          const Segment c = oriented(e, rev);
          double turn = positiveAngle(heading - direction(c.start, c.end));
          // Going straight on gives a turn near zero and is ranked last, as a full turn. Heading
          // east with y up, lines going south, north and east rank as 90°, 270° and 360°.
          if (turn < ANGLE_TIE) turn = TAU;
          // Equal turns go to the lower line index, so a seam drawn twice yields the same choice
          // on each run.
          if (!best || turn < bestTurn - ANGLE_TIE ||
              (std::fabs(turn - bestTurn) <= ANGLE_TIE && e < best->first)) {
            best = {e, rev};
            bestTurn = turn;
          }
        }
        if (!best) return std::nullopt;
        cur = oriented(best->first, best->second);
        stamp[best->first] = traceNo;
        t.segs.push_back(cur);
        t.edges.push_back(best->first);
      }
      t.area = shoelace(t.segs);
      if (t.segs.size() < 3 || std::fabs(t.area) <= DEGENERATE_AREA) return std::nullopt;
      return t;
    };
    std::vector<Trace> faces;
    std::size_t firstFree = 0;
    while (true) {
      while (firstFree < n && used[firstFree])
        ++firstFree;
      if (firstFree == n) break;
      std::optional<Trace> best;
      // The lowest free line is walked in both directions and the smaller area wins, so a single
      // piece beats an outline around several. Areas of 6 and -100 keep the 6; for 6 and -6 the
      // negative one is taken.
      for (bool rev : {false, true}) {
        auto t = trace(firstFree, rev);
        if (!t) continue;
        if (!best || std::fabs(t->area) < std::fabs(best->area) ||
            (std::fabs(t->area) == std::fabs(best->area) && t->area < best->area))
          best = std::move(t);
      }
      if (!best) break;
      for (std::size_t k : best->edges)
        used[k] = true;
      usedCount += best->edges.size();
      faces.push_back(std::move(*best));
    }
    // All or nothing: if even one line remains outside the faces, they are all dropped and the
    // part stays unchanged.
    if (usedCount != n) continue;
    for (const auto& f : faces) {
      std::vector<std::size_t> m;
      for (std::size_t k : f.edges)
        m.push_back(group[k]);
      groups.push_back({m, f.segs});
    }
  }
  if (!groups.empty()) replaceGroups(paths, groups);
}

// Both the order and each segment are reversed, so the chain still runs head to tail: A–B, B–C
// becomes C–B, B–A.
std::vector<Segment> reversedPath(const std::vector<Segment>& segs) {
  std::vector<Segment> out;
  out.reserve(segs.size());
  for (auto it = segs.rbegin(); it != segs.rend(); ++it)
    out.push_back(reversed(*it));
  return out;
}

// Stage 4: joins open paths whose ends meet exactly one other open path of the same part and layer.
// Equivalent to rescanning the whole list after every join, but a rescan starts at the first path whose
// neighbourhood the join changed (every earlier one was not joinable and still is not), and end points
// are looked up in a grid, so thousands of loose lines join in near-linear time.
void joinUnambiguousEnds(std::vector<Path>& paths) {
  const std::size_t n = paths.size();
  std::vector<bool> alive(n, true), open(n);
  for (std::size_t i = 0; i < n; ++i)
    open[i] = !paths[i].segments.empty() && !isClosedPath(paths[i]);

  // Cells of 2e-6 mm: two points within 1e-6 mm lie in the same or a neighbouring cell.
  constexpr double CELL = 2e-6;
  const auto cellOf = [](Point p) {
    return Key{static_cast<long long>(std::floor(p.x / CELL)),
               static_cast<long long>(std::floor(p.y / CELL))};
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      return std::hash<long long>()(k.first * 1000003LL ^ k.second);
    }
  };
  std::unordered_map<Key, std::vector<std::size_t>, KeyHash> grid;
  // Needs a path with segments, which holds for paths marked open.
  const auto ends = [&](std::size_t i) {
    return std::pair{paths[i].segments.front().start, paths[i].segments.back().end};
  };
  const auto addEnds = [&](std::size_t i) {
    const auto [s, e] = ends(i);
    grid[cellOf(s)].push_back(i);
    // A path with both ends in one cell is listed there once.
    if (cellOf(e) != cellOf(s)) grid[cellOf(e)].push_back(i);
  };
  const auto removeEnds = [&](std::size_t i) {
    const auto [s, e] = ends(i);
    for (const Key& k : {cellOf(s), cellOf(e)}) {
      auto it = grid.find(k);
      if (it == grid.end()) continue;
      std::erase(it->second, i);
    }
  };
  // Open paths (other than `self`) with an end within tolerance of `p`, any part and layer.
  const auto near = [&](Point p, std::size_t self, std::vector<std::size_t>& found) {
    const Key c = cellOf(p);
    for (long long dx = -1; dx <= 1; ++dx)
      for (long long dy = -1; dy <= 1; ++dy) {
        const auto it = grid.find(Key{c.first + dx, c.second + dy});
        if (it == grid.end()) continue;
        for (std::size_t q : it->second) {
          if (q == self || !alive[q] || !open[q]) continue;
          // A path can be met through several cells, and affected is filled by several calls, so
          // repeats are dropped here to keep the count of partners right.
          if (std::find(found.begin(), found.end(), q) != found.end()) continue;
          const auto [s, e] = ends(q);
          if (samePoint(s, p) || samePoint(e, p)) found.push_back(q);
        }
      }
  };
  for (std::size_t i = 0; i < n; ++i)
    if (open[i]) addEnds(i);

  std::size_t scanFrom = 0;
  std::vector<std::size_t> found;
  while (true) {
    bool joined = false;
    for (std::size_t p = scanFrom; p < n && !joined; ++p) {
      if (!alive[p] || !open[p]) continue;
      // The tail of p is tried before its head.
      for (int side = 0; side < 2 && !joined; ++side) {
        const auto [ps, pe] = ends(p);
        const Point at = side == 0 ? pe : ps;
        found.clear();
        near(at, p, found);
        std::erase_if(found, [&](std::size_t q) {
          return paths[q].partId != paths[p].partId || paths[q].layer != paths[p].layer;
        });
        // No partner, or several as at a junction of three lines, leaves this end open.
        if (found.size() != 1) continue;
        const std::size_t q = found[0];
        // Every path with an end near one of the ends involved may change its answer.
        const auto [qs, qe] = ends(q);
        // Collected while the grid still holds both paths with their old ends.
        std::vector<std::size_t> affected = {p};
        for (Point x : {ps, pe, qs, qe})
          near(x, p, affected);
        // The cells are derived from the current ends, so both paths must leave the grid before
        // the segments change.
        removeEnds(p);
        removeEnds(q);
        const bool qStartMeets = samePoint(qs, at);
        std::vector<Segment> qsegs = paths[q].segments;
        auto& segs = paths[p].segments;
        // p keeps its direction and q is turned to fit. At the tail q must start at the joint: A–B
        // with C–B becomes A–B–C. At the head q must end there, so the test is the opposite one.
        if (side == 0) {
          if (!qStartMeets) qsegs = reversedPath(qsegs);
          segs.insert(segs.end(), qsegs.begin(), qsegs.end());
        } else {
          if (qStartMeets) qsegs = reversedPath(qsegs);
          segs.insert(segs.begin(), qsegs.begin(), qsegs.end());
        }
        alive[q] = false;
        // A path that has just closed stays out of the grid and can no longer be a partner.
        open[p] = !isClosedPath(paths[p]);
        if (open[p]) addEnds(p);
        // This may lie before p: after joining at 7 with 3 and 9 affected, the scan restarts at 3.
        scanFrom = *std::min_element(affected.begin(), affected.end());
        joined = true;
      }
    }
    if (!joined) break;
  }
  std::vector<Path> kept;
  kept.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    if (alive[i]) kept.push_back(std::move(paths[i]));
  paths = std::move(kept);
}

} // namespace

// A path without segments is not closed; a single segment whose ends coincide is.
bool isClosedPath(const Path& p) {
  return !p.segments.empty() && samePoint(p.segments.back().end, p.segments.front().start);
}

double pathArea(const Path& p) {
  if (!isClosedPath(p)) return 0;
  double sum = 0;
  for (const auto& s : p.segments) {
    if (!s.isArc()) {
      sum += s.start.x * s.end.y - s.end.x * s.start.y;
      continue;
    }
    const ArcInfo a = arcInfo(s);
    const Point c = *s.center;
    // An arc adds its exact share of the boundary integral of x dy - y dx, which is twice the
    // enclosed area. Two half circles of radius 2 around the origin add 4π each, and halving 8π
    // gives the area 4π.
    sum += c.x * (s.end.y - s.start.y) - c.y * (s.end.x - s.start.x) +
           a.radius * a.radius * a.sweep * a.direction;
  }
  return std::fabs(sum) / 2;
}

std::vector<Path> joinPaths(std::vector<Path> paths) {
  // Duplicates must be found before the first stage, since merged lines are no longer single and
  // would escape the search. All stages rely on this one result.
  const std::set<std::string> dup = partsWithDuplicatedLines(paths);
  joinSourceRuns(paths, dup);
  joinInterleaved(paths, dup);
  joinDuplicatedSeams(paths, dup);
  joinUnambiguousEnds(paths);
  return paths;
}

} // namespace pf::geo
