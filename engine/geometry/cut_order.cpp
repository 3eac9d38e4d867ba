/*
 * Decides the cutting sequence in two steps that must agree: part ids are ranked first, then the
 * joined paths are sorted by those ranks. Automatic order keeps a component set together and ranks
 * by position, manual order ranks by part number, and source order skips sorting. Orientation runs
 * last because each start depends on where the previous cut ended. The original index breaks
 * remaining ties, so results are repeatable.
 */
#include "geometry/cut_order.hpp"

#include "base/error.hpp"
#include "geometry/primitives.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <set>

namespace pf::geo {

CornerDirection cornerDirection(const std::optional<std::string>& startCorner) {
  // A missing corner gives the same direction as "bottom-left" but not the same behaviour:
  // distance ranking and path orientation run only when a corner was actually given.
  const std::string c = startCorner.value_or("bottom-left");
  if (c == "bottom-left") return {1, 1};
  if (c == "bottom-right") return {-1, 1};
  if (c == "top-left") return {1, -1};
  if (c == "top-right") return {-1, -1};
  throw UserError("Invalid cut start point");
}

Bounds pathBox(const Path& path) {
  return segmentBounds(path.segments);
}

namespace {

Point cornerOf(const Bounds& b, CornerDirection d) {
  return {d.x == -1 ? b.maxX : b.minX, d.y == -1 ? b.maxY : b.minY};
}

Bounds unite(const Bounds& a, const Bounds& b) {
  Bounds u{std::min(a.minX, b.minX),
           std::min(a.minY, b.minY),
           std::max(a.maxX, b.maxX),
           std::max(a.maxY, b.maxY),
           0,
           0};
  u.width = u.maxX - u.minX;
  u.height = u.maxY - u.minY;
  return u;
}

double distance(Point a, Point b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

// The ranking shared by parts, groups and paths: nearer the reference corner (when a corner was given),
// then along y away from it, then along x, then by position.
struct Ranker {
  // `reference` is read only when `explicitCorner` is set; `dir` is needed in both cases.
  CornerDirection dir;
  bool explicitCorner = false;
  Point reference;

  bool before(const Bounds& a, std::size_t posA, const Bounds& b, std::size_t posB) const {
    if (explicitCorner) {
      const double da = distance(cornerOf(a, dir), reference), db = distance(cornerOf(b, dir), reference);
      // Distances that differ only by rounding count as equal and fall through to the axis
      // comparisons.
      if (std::fabs(da - db) > 1e-9) return da < db;
    }
    // The sign flips the axis for top corners: with minY 50 against 20 and dir.y = -1, the result
    // is -30, so the higher box goes first.
    const double y = dir.y * (a.minY - b.minY);
    if (y != 0) return y < 0;
    const double x = dir.x * (a.minX - b.minX);
    if (x != 0) return x < 0;
    return posA < posB;
  }
};

struct RankedPart {
  std::string id;
  std::string set;
  Bounds box;
  // Index in layout.placed(), used as the last tie-breaker.
  std::size_t pos;
};

} // namespace

std::vector<std::string> spatialPartOrder(const Layout& layout,
                                          const std::optional<std::string>& startCorner) {
  const CornerDirection dir = cornerDirection(startCorner);
  const auto placed = layout.placed();
  std::vector<RankedPart> parts;
  parts.reserve(placed.size());
  for (std::size_t i = 0; i < placed.size(); ++i)
    parts.push_back(RankedPart{placed[i].id, componentSetOf(layout, placed[i]), partBox(placed[i]), i});
  // parts[0] below needs at least one part; the corner has already been validated by now.
  if (parts.empty()) return {};
  Bounds global = parts[0].box;
  for (const auto& p : parts)
    global = unite(global, p.box);
  const Ranker rank{dir, startCorner.has_value(), cornerOf(global, dir)};

  struct Group {
    std::vector<RankedPart> parts;
    Bounds box;
    std::size_t pos;
  };
  std::vector<Group> groups;
  std::map<std::string, std::size_t> groupOf;
  for (const auto& p : parts) {
    // The candidate index is groups.size(), so a new set points at the group pushed next and a
    // known set keeps its earlier index. The group's `pos` is that of its first part.
    auto [it, fresh] = groupOf.emplace(p.set, groups.size());
    if (fresh) groups.push_back(Group{{}, p.box, p.pos});
    Group& g = groups[it->second];
    g.parts.push_back(p);
    g.box = unite(g.box, p.box);
  }
  for (auto& g : groups)
    std::stable_sort(g.parts.begin(), g.parts.end(),
                     [&](const auto& a, const auto& b) { return rank.before(a.box, a.pos, b.box, b.pos); });
  // Sets are ranked by their united boxes, so a set's parts stay consecutive even when a part of
  // another set lies between them.
  std::stable_sort(groups.begin(), groups.end(),
                   [&](const auto& a, const auto& b) { return rank.before(a.box, a.pos, b.box, b.pos); });
  std::vector<std::string> ids;
  for (const auto& g : groups)
    for (const auto& p : g.parts)
      ids.push_back(p.id);
  return ids;
}

std::vector<std::string> cutPartOrder(const Layout& layout, const CutOrder& order,
                                      const std::optional<std::string>& startCorner) {
  // Called only for its exception: source order returns right after this and would otherwise
  // accept an invalid corner.
  cornerDirection(startCorner);
  if (order.source) return {};
  std::vector<std::string> spatial = spatialPartOrder(layout, startCorner);
  if (order.manual.empty()) return spatial;
  // The manual list is taken as it is, and the spatial order only fills in what it lacks: manual
  // {C} with spatial {A, B, C} gives {C, A, B}.
  std::vector<std::string> ids = order.manual;
  const std::set<std::string> listed(order.manual.begin(), order.manual.end());
  for (auto& id : spatial)
    if (!listed.count(id)) ids.push_back(std::move(id));
  return ids;
}

namespace {

double totalLength(const Path& p) {
  double len = 0;
  for (const auto& s : p.segments)
    len += segmentLength(s);
  return len;
}

bool near01(double a, double b) {
  return std::fabs(a - b) <= 0.01;
}

// Outer paths touch their part's box at a corner; corners survive common-edge removal, so the outer edges
// stay recognisable even when a shared edge has been taken out.
bool touchesCorner(const Bounds& path, const Bounds& part) {
  // Each axis may match either side, but both must match. In a 100 x 50 part at the origin, the
  // top edge (x 0..100, y 50) qualifies, while a notch at x 0..20, y 10..30 matches only in x and
  // does not.
  const bool x = near01(path.minX, part.minX) || near01(path.minX, part.maxX) ||
                 near01(path.maxX, part.minX) || near01(path.maxX, part.maxX);
  const bool y = near01(path.minY, part.minY) || near01(path.minY, part.maxY) ||
                 near01(path.maxY, part.minY) || near01(path.maxY, part.maxY);
  return x && y;
}

} // namespace

// Sorts indices rather than paths, so the arrays of boxes, numbers and outer flags stay valid
// until the final move. Manual order reads `closed` and `area`, so these must be filled in
// beforehand.
std::vector<Path> orderJoinedPaths(std::vector<Path> paths, const Layout& layout, const CutOrder& order,
                                   const std::vector<std::string>& partOrder,
                                   const std::optional<std::string>& startCorner) {
  if (order.source) return orientPaths(std::move(paths), startCorner);
  std::map<std::string, std::size_t> position;
  for (std::size_t i = 0; i < partOrder.size(); ++i)
    position.emplace(partOrder[i], i);
  // A part's first position in the part order; parts absent from it come after all listed ones.
  const auto orderNumber = [&](const std::string& partId) {
    const auto it = position.find(partId);
    return it == position.end() ? partOrder.size() : it->second;
  };
  std::vector<std::size_t> idx(paths.size());
  std::iota(idx.begin(), idx.end(), 0);

  if (!order.manual.empty()) {
    std::vector<std::size_t> num(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i)
      num[i] = orderNumber(paths[i].partId);
    std::stable_sort(idx.begin(), idx.end(), [&](std::size_t a, std::size_t b) {
      if (num[a] != num[b]) return num[a] < num[b];
      // Within one number, open paths come first, then closed ones by growing area, so a hole of
      // 20 mm² precedes its 400 mm² outline. Unlisted parts share one number and are therefore
      // mixed together by these rules.
      if (paths[a].closed != paths[b].closed) return !paths[a].closed;
      if (paths[a].area != paths[b].area) return paths[a].area < paths[b].area;
      return a < b;
    });
  } else {
    const CornerDirection dir = cornerDirection(startCorner);
    std::vector<Bounds> boxes(paths.size());
    std::optional<Bounds> cutBox;
    for (std::size_t i = 0; i < paths.size(); ++i) {
      boxes[i] = pathBox(paths[i]);
      // Other layers do not shift the reference corner, although their paths are ranked against it
      // too.
      if (paths[i].layer == "CUT" && !paths[i].segments.empty())
        cutBox = cutBox ? unite(*cutBox, boxes[i]) : boxes[i];
    }
    const Ranker rank{dir, startCorner.has_value(), cutBox ? cornerOf(*cutBox, dir) : Point{}};

    // Placed parts by id, for the set lookup and the part boxes.
    const auto placed = layout.placed();
    // The pointers refer into `placed`, which must stay alive and unchanged while this map is
    // used.
    std::map<std::string, const PlacedPart*> partById;
    for (const auto& p : placed)
      partById.emplace(p.id, &p);
    const auto setOf = [&](const std::string& partId) {
      const auto it = partById.find(partId);
      if (it != partById.end()) return componentSetOf(layout, *it->second);
      // A path whose part is not in the layout still gets a set: a stand-alone part carrying just
      // the id goes through the same lookup.
      PlacedPart loose;
      loose.id = partId;
      return componentSetOf(layout, loose);
    };

    // Outer paths of every part: those touching the part's box at a corner, and its longest path.
    std::vector<bool> outer(paths.size(), false);
    std::map<std::string, std::vector<std::size_t>> pathsOfPart;
    for (std::size_t i = 0; i < paths.size(); ++i)
      pathsOfPart[paths[i].partId].push_back(i);
    for (const auto& [partId, members] : pathsOfPart) {
      const auto it = partById.find(partId);
      std::optional<Bounds> box;
      if (it != partById.end()) box = partBox(*it->second);
      std::size_t longest = members[0];
      // Starting below zero lets even a zero-length path win, and the strict comparison keeps the
      // first of equally long ones.
      double longestLen = -1;
      for (std::size_t i : members) {
        if (box && touchesCorner(boxes[i], *box)) outer[i] = true;
        const double len = totalLength(paths[i]);
        if (len > longestLen) {
          longestLen = len;
          longest = i;
        }
      }
      // Guarantees each part an outer path even when it has no box or nothing touches a corner.
      outer[longest] = true;
    }

    struct Group {
      std::size_t number;
      std::vector<std::size_t> inner, outer;
    };
    std::vector<Group> groups;
    std::map<std::string, std::size_t> groupOf;
    for (std::size_t i = 0; i < paths.size(); ++i) {
      auto [it, fresh] = groupOf.emplace(setOf(paths[i].partId), groups.size());
      if (fresh) groups.push_back(Group{std::numeric_limits<std::size_t>::max(), {}, {}});
      Group& g = groups[it->second];
      // A set takes its lowest part number, so parts at positions 3 and 1 put the whole set at 1.
      g.number = std::min(g.number, orderNumber(paths[i].partId));
      (outer[i] ? g.outer : g.inner).push_back(i);
    }
    const auto spot = [&](std::size_t a, std::size_t b) { return rank.before(boxes[a], a, boxes[b], b); };
    // Sets with equal numbers, such as those made up of unlisted parts, stay in the order their
    // paths first appeared.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const Group& a, const Group& b) { return a.number < b.number; });
    idx.clear();
    for (auto& g : groups) {
      std::stable_sort(g.inner.begin(), g.inner.end(), spot);
      std::stable_sort(g.outer.begin(), g.outer.end(), spot);
      // Inner paths of the whole set go first, so a hole in one part precedes the outline of
      // another part in the same set.
      idx.insert(idx.end(), g.inner.begin(), g.inner.end());
      idx.insert(idx.end(), g.outer.begin(), g.outer.end());
    }
  }
  std::vector<Path> sorted;
  sorted.reserve(paths.size());
  for (std::size_t i : idx)
    sorted.push_back(std::move(paths[i]));
  return orientPaths(std::move(sorted), startCorner);
}

// Walks the paths greedily, carrying the head position from one cut to the next. It begins at the
// chosen corner of the box around the CUT paths.
std::vector<Path> orientPaths(std::vector<Path> paths, const std::optional<std::string>& startCorner) {
  if (!startCorner || paths.empty()) return paths;
  const CornerDirection dir = cornerDirection(startCorner);
  std::optional<Bounds> box;
  for (const auto& p : paths)
    if (p.layer == "CUT" && !p.segments.empty()) box = box ? unite(*box, pathBox(p)) : pathBox(p);
  if (!box) return paths;
  Point pos = cornerOf(*box, dir);
  for (auto& p : paths) {
    // Paths on other layers are left as they are and do not move the tracked position.
    if (p.layer != "CUT" || p.segments.empty()) continue;
    if (p.closed) {
      std::size_t best = 0;
      for (std::size_t i = 1; i < p.segments.size(); ++i)
        if (distance(p.segments[i].start, pos) < distance(p.segments[best].start, pos)) best = i;
      // A closed path may begin at any segment, and rotation keeps its direction. With starts
      // (0,0), (10,0), (10,10), (0,10) and position (11,9), segment 2 leads and the order becomes
      // 2, 3, 0, 1. The cut ends where it starts, so the position becomes that new start.
      std::rotate(p.segments.begin(), p.segments.begin() + static_cast<std::ptrdiff_t>(best),
                  p.segments.end());
      pos = p.segments.front().start;
      continue;
    }
    const Point first = p.segments.front().start, last = p.segments.back().end;
    if (distance(last, pos) < distance(first, pos)) {
      // Both the order and each segment must be reversed: A→B, B→C becomes C→B, B→A. The cut then
      // ends at the old start, which was saved before the change.
      std::reverse(p.segments.begin(), p.segments.end());
      for (auto& s : p.segments)
        s = reversed(s);
      pos = first;
    } else {
      pos = last;
    }
  }
  return paths;
}

} // namespace pf::geo
