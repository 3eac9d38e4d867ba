/*
 * Divides sets of gore pages, recognised by label and cut lines, into pieces that fit the stock
 * width. setPageLines rebuilds the lines between pages from the geometry, pageRange reads the gore
 * numbers from the label, and pagesWidth measures a run of pages. splitSetsToStock plans the sets
 * against one running row width, replaces the parts whose plan changed, and moves oversize pages
 * to the tray. If parts_ then holds just the planned pieces, it turns them by 270 degrees and sets
 * them in rows.
 */
#include "nesting/set_split.hpp"

#include "geometry/primitives.hpp"
#include "nesting/nesting_layout.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <regex>
#include <set>

namespace pf::nest {
namespace {

constexpr double EPS = 1e-6;

using Key = std::pair<long long, long long>;

Key keyOf(geo::Point p) {
  return {std::llround(p.x / EPS), std::llround(p.y / EPS)};
}

bool same(geo::Point a, geo::Point b) {
  return std::fabs(a.x - b.x) <= EPS && std::fabs(a.y - b.y) <= EPS;
}

// Chains of segments that meet end to end, each extended while exactly one unused segment continues it.
std::vector<std::vector<geo::Point>> chains(const std::vector<geo::Segment>& segs) {
  std::map<Key, std::vector<std::size_t>> at;
  for (std::size_t i = 0; i < segs.size(); ++i) {
    at[keyOf(segs[i].start)].push_back(i);
    at[keyOf(segs[i].end)].push_back(i);
  }
  std::vector<char> used(segs.size(), 0);
  const auto next = [&](geo::Point p) -> std::optional<std::size_t> {
    std::optional<std::size_t> only;
    for (const std::size_t i : at[keyOf(p)]) {
      if (used[i]) continue;
      if (only) return std::nullopt;
      only = i;
    }
    return only;
  };
  const auto otherEnd = [&](std::size_t i, geo::Point p) {
    return keyOf(segs[i].start) == keyOf(p) ? segs[i].end : segs[i].start;
  };
  std::vector<std::vector<geo::Point>> out;
  // Grows at the back first, then at the front. A simple closed outline uses up its segments at
  // the back and ends on its starting point, so AB, BC, CA give A, B, C, A; setPageLines
  // recognises the border by this repeated point.
  for (std::size_t s = 0; s < segs.size(); ++s) {
    if (used[s]) continue;
    used[s] = 1;
    std::vector<geo::Point> chain{segs[s].start, segs[s].end};
    while (const auto i = next(chain.back())) {
      used[*i] = 1;
      chain.push_back(otherEnd(*i, chain.back()));
    }
    while (const auto i = next(chain.front())) {
      used[*i] = 1;
      chain.insert(chain.begin(), otherEnd(*i, chain.front()));
    }
    out.push_back(std::move(chain));
  }
  return out;
}

// Turns the points left to right. A border line takes the y of its left end as both low and high,
// whereas a seam takes the extremes over its points, so pagesWidth counts the full reach of a
// bowed seam.
PageLine lineOf(std::vector<geo::Point> pts, bool fromFirst) {
  PageLine l;
  if (pts.front().x > pts.back().x) std::reverse(pts.begin(), pts.end());
  l.points = std::move(pts);
  if (fromFirst) {
    l.low = l.high = l.points.front().y;
  } else {
    l.low = l.high = l.points.front().y;
    for (const auto& p : l.points) {
      l.low = std::min(l.low, p.y);
      l.high = std::max(l.high, p.y);
    }
  }
  return l;
}

double meanY(const PageLine& l) {
  double s = 0;
  for (const auto& p : l.points)
    s += p.y;
  return s / static_cast<double>(l.points.size());
}

} // namespace

// Returns the bottom border, the seams in page order and the top border, so n + 1 lines enclose n
// pages. A shape outside this pattern gives no value, and splitSetsToStock then leaves the part
// alone.
std::optional<PageLines> setPageLines(const std::vector<geo::Entity>& entities) {
  std::vector<geo::Segment> segs;
  for (const auto& e : entities) {
    if (e.layer != "CUT") continue;
    for (const auto& s : geo::segments(e)) {
      // A segment without length would be listed twice under one key in chains, look like a branch
      // there and end the chain early.
      if (std::hypot(s.end.x - s.start.x, s.end.y - s.start.y) > EPS) segs.push_back(s);
    }
  }
  if (segs.empty()) return std::nullopt;
  geo::Bounds box{segs[0].start.x, segs[0].start.y, segs[0].start.x, segs[0].start.y};
  for (const auto& s : segs) {
    for (const auto& p : {s.start, s.end}) {
      box.minX = std::min(box.minX, p.x);
      box.minY = std::min(box.minY, p.y);
      box.maxX = std::max(box.maxX, p.x);
      box.maxY = std::max(box.maxY, p.y);
    }
  }
  if (!(box.maxX - box.minX > EPS) || !(box.maxY - box.minY > EPS)) return std::nullopt;

  std::optional<PageLine> bottom, top;
  std::vector<PageLine> seams;
  bool border = false;
  for (auto& chain : chains(segs)) {
    if (chain.size() > 2 && same(chain.front(), chain.back())) {
      if (border) return std::nullopt;
      border = true;
      chain.pop_back();
      double right = -INFINITY;
      for (const auto& p : chain)
        right = std::max(right, p.x);
      std::optional<std::size_t> first, last;
      for (std::size_t i = 0; i < chain.size(); ++i) {
        if (std::fabs(chain[i].x - right) > EPS) continue;
        if (!first) first = i;
        last = i;
      }
      if (!first || *last <= *first) return std::nullopt;
      // Divides the ring at the last point on the right edge. For (0,0), (10,0), (10,5), (0,5),
      // last is 2, so low gets the first two points and high the other two. The ring has to start
      // on the bottom line's left side, as the borders built in splitSetsToStock do: starting at
      // (10,0) leaves low with one point and gives no value.
      std::vector<geo::Point> low(chain.begin(), chain.begin() + static_cast<std::ptrdiff_t>(*last));
      std::vector<geo::Point> high(chain.begin() + static_cast<std::ptrdiff_t>(*last), chain.end());
      if (low.size() < 2 || high.size() < 2) return std::nullopt;
      bottom = lineOf(std::move(low), true);
      top = lineOf(std::move(high), true);
      continue;
    }
    double minX = INFINITY, maxX = -INFINITY;
    for (const auto& p : chain) {
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
    }
    // An open chain must reach across the full width of the box, or the whole shape is refused as
    // a page set.
    if (std::fabs((maxX - minX) - (box.maxX - box.minX)) > EPS) return std::nullopt;
    std::sort(chain.begin(), chain.end(), [](geo::Point a, geo::Point b) { return a.x < b.x; });
    seams.push_back(lineOf(std::move(chain), false));
  }
  if (!bottom || !top) return std::nullopt;
  PageLines out;
  out.box = box;
  // Page 1 lies at the bottom line, so the direction tells whether y rises or falls with the page
  // number. The seams are sorted to match.
  out.direction = top->points.front().y >= bottom->points.front().y ? 1 : -1;
  std::stable_sort(seams.begin(), seams.end(), [&](const PageLine& a, const PageLine& b) {
    return out.direction > 0 ? meanY(a) < meanY(b) : meanY(a) > meanY(b);
  });
  out.lines.push_back(std::move(*bottom));
  for (auto& s : seams)
    out.lines.push_back(std::move(s));
  out.lines.push_back(std::move(*top));
  return out;
}

std::optional<PageRange> pageRange(const std::string& label) {
  // Group 1 is the phrase to replace, groups 2 and 3 the gore numbers. "Full set (end gore 3 to
  // gore 7)" gives first 3, last 7, at 10 and length 20. A reversed range passes here and is
  // skipped by splitSetsToStock.
  static const std::regex phrase(R"(Full set[ \t]*\(?[ \t]*(end gore[ \t]*(\d+)[ \t]*to gore[ \t]*(\d+)))");
  std::smatch m;
  if (!std::regex_search(label, m, phrase)) return std::nullopt;
  PageRange r;
  try {
    r.first = std::stoi(m[2]);
    r.last = std::stoi(m[3]);
  } catch (const std::out_of_range&) {
    return std::nullopt;
  }
  r.at = static_cast<std::size_t>(m.position(1));
  r.length = static_cast<std::size_t>(m.length(1));
  return r;
}

double pagesWidth(const PageLines& lines, int a, int b) {
  const PageLine& from = lines.lines[static_cast<std::size_t>(a - 1)];
  const PageLine& to = lines.lines[static_cast<std::size_t>(b)];
  return lines.direction > 0 ? to.high - from.low : from.high - to.low;
}

namespace {

struct Piece {
  std::string id;
  PageRange range;
  PageLines lines;
};

struct Group {
  std::string key;
  std::vector<Piece> pieces;
  PageLines lines; // all pages of the set
  struct Segment {
    int first, last;
    bool oversize;
  };
  std::vector<Segment> plan;
};

geo::Entity cutPolyline(std::vector<geo::Point> pts, bool closed) {
  geo::Entity e;
  e.type = geo::EntityType::Polyline;
  e.layer = "CUT";
  e.bulges.assign(pts.size(), 0.0);
  e.points = std::move(pts);
  e.closed = closed;
  return e;
}

} // namespace

SplitReport NestingLayout::splitSetsToStock(const SplitOptions& options) {
  SplitReport report;
  const double W = stock_.width;
  const double G = options.gap && std::isfinite(*options.gap) && *options.gap > 0 ? *options.gap : 0;
  if (!(W > 0) || !std::isfinite(W)) return report;

  std::vector<Group> groups;
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    const PartRecord& p = parts_[i];
    if (!p.label) continue;
    const auto range = pageRange(*p.label);
    if (!range || range->last < range->first) continue;
    // Label and geometry must agree: gores 3 to 7 are five pages and need six lines. Otherwise the
    // part is left as it is.
    auto lines = setPageLines(p.entities);
    if (!lines || lines->lines.size() < 2 ||
        static_cast<int>(lines->lines.size()) - 1 != range->last - range->first + 1)
      continue;
    // Pieces with the same component instance form one set; a part without one is a set by itself.
    // The prefixes keep a part id from matching an instance id.
    const std::string key = p.source && !p.source->componentInstanceId.empty()
                                ? "set\n" + p.source->componentInstanceId
                                : "part\n" + p.id;
    auto g = std::find_if(groups.begin(), groups.end(), [&](const Group& x) { return x.key == key; });
    if (g == groups.end()) {
      groups.push_back(Group{key, {}, {}, {}});
      g = groups.end() - 1;
    }
    g->pieces.push_back(Piece{p.id, *range, std::move(*lines)});
  }
  if (groups.empty()) return report;

  // The plan: one running row width over all sets, so that a set's first pages fill what the previous set
  // left of the row.
  double used = 0;
  for (auto& g : groups) {
    std::stable_sort(g.pieces.begin(), g.pieces.end(),
                     [](const Piece& a, const Piece& b) { return a.range.first < b.range.first; });
    g.lines = g.pieces.front().lines;
    for (std::size_t k = 1; k < g.pieces.size(); ++k) {
      const auto& more = g.pieces[k].lines.lines;
      // The first line of each further piece is skipped, because it stands for the same page
      // boundary as the last line before it: two pieces of three lines give five lines, four
      // pages.
      g.lines.lines.insert(g.lines.lines.end(), more.begin() + 1, more.end());
    }
    const int pages = static_cast<int>(g.lines.lines.size()) - 1;
    int from = 1;
    // When page k would overflow the row, the run before it is closed and k is tested again as the
    // start of the next run, so k is not advanced there. With width 100, gap 5 and three pages of
    // 40, page 3 would make 120, so pages 1 to 2 are planned and used becomes 85. Page 3 does not
    // fit beside them, used returns to 0, and then stands at 45 for the next set.
    for (int k = 1; k <= pages;) {
      if (k == from) {
        const double w = pagesWidth(g.lines, k, k);
        if (w > W + EPS) {
          // A page wider than the sheet stays a piece of its own (for the tray), so the set never reads
          // complete without it.
          report.oversize.push_back(Oversize{*part(g.pieces.front().id)->label, k, w});
          g.plan.push_back({k, k, true});
          from = ++k;
          continue;
        }
        if (used + w > W + EPS) used = 0;
      } else if (used + pagesWidth(g.lines, from, k) > W + EPS) {
        g.plan.push_back({from, k - 1, false});
        used += pagesWidth(g.lines, from, k - 1) + G;
        from = k;
        continue;
      }
      if (k == pages) {
        g.plan.push_back({from, pages, false});
        used += pagesWidth(g.lines, from, pages) + G;
      }
      ++k;
    }
    if (g.plan.size() > 1 && G == 0) report.touching = true;
  }

  // Replacing the planned sets: new parts for every set whose plan differs from the pieces it has.
  std::set<std::string> reserved;
  std::vector<std::string> toTray;
  std::vector<std::string> planOrder; // every set's pieces as planned, as they stand on the sheet
  bool allPlanned = true;
  const auto indexOf = [&](const std::string& id) {
    return static_cast<std::size_t>(
        std::find_if(parts_.begin(), parts_.end(), [&](const PartRecord& p) { return p.id == id; }) -
        parts_.begin());
  };
  for (Group& g : groups) {
    const int offset = g.pieces.front().range.first - 1;
    bool same = g.plan.size() == g.pieces.size();
    for (std::size_t k = 0; same && k < g.plan.size(); ++k)
      same = g.plan[k].first + offset == g.pieces[k].range.first &&
             g.plan[k].last + offset == g.pieces[k].range.last;
    // A copy, because the part it comes from is erased below.
    const PartRecord first = *part(g.pieces.front().id);
    const std::string instanceId = first.source ? first.source->componentInstanceId : "";
    // A set with pieces in the tray keeps its parts, since the plan was made from parts_ alone and
    // does not cover the pages in the tray.
    const bool someInTray =
        !instanceId.empty() && std::any_of(tray_.begin(), tray_.end(), [&](const PartRecord& t) {
          return t.source && t.source->componentInstanceId == instanceId;
        });
    if (same || someInTray) {
      if (!same) allPlanned = false;
      for (const auto& piece : g.pieces)
        planOrder.push_back(piece.id);
      continue;
    }
    const PageRange range = g.pieces.front().range;
    std::vector<PartRecord> made;
    for (std::size_t k = 0; k < g.plan.size(); ++k) {
      const auto& seg = g.plan[k];
      PartRecord p;
      p.id = nextPartId(*this, &reserved);
      p.unit = "mm";
      std::vector<geo::Point> border = g.lines.lines[static_cast<std::size_t>(seg.first - 1)].points;
      const auto& topLine = g.lines.lines[static_cast<std::size_t>(seg.last)].points;
      border.insert(border.end(), topLine.rbegin(), topLine.rend());
      p.entities.push_back(cutPolyline(std::move(border), true));
      for (int line = seg.first; line < seg.last; ++line)
        p.entities.push_back(cutPolyline(g.lines.lines[static_cast<std::size_t>(line)].points, false));
      p.label = first.label->substr(0, range.at) + "end gore " + std::to_string(seg.first + offset) +
                " to gore " + std::to_string(seg.last + offset) +
                first.label->substr(range.at + range.length);
      p.material = first.material;
      p.thickness = first.thickness;
      if (first.source) {
        p.source = first.source;
        p.source->pieceOrdinal = static_cast<int>(k) + 1;
        p.source->requiredPieceCount = static_cast<int>(g.plan.size());
      }
      if (seg.oversize)
        toTray.push_back(p.id);
      else
        planOrder.push_back(p.id);
      made.push_back(std::move(p));
    }
    // The lowest index is taken before erasing. The other pieces lie behind it, so their removal
    // does not shift it, and the new parts take the set's old place.
    std::size_t at = parts_.size();
    for (const auto& piece : g.pieces)
      at = std::min(at, indexOf(piece.id));
    for (const auto& piece : g.pieces)
      parts_.erase(parts_.begin() + static_cast<std::ptrdiff_t>(indexOf(piece.id)));
    parts_.insert(parts_.begin() + static_cast<std::ptrdiff_t>(at), made.begin(), made.end());
    for (auto& c : instances_) {
      if (!instanceId.empty() && c.componentInstanceId == instanceId)
        c.requiredPieceCount = static_cast<int>(g.plan.size());
    }
    ++report.splits;
    report.ranges += static_cast<int>(g.plan.size());
  }
  outlines_.clear();
  for (const auto& id : toTray)
    moveToTray(id);

  // Shelf rows when the sheet holds nothing but these sets, each set's segments in neighbouring rows.
  const bool turns = !options.rotations || std::any_of(options.rotations->begin(), options.rotations->end(),
                                                       [](double a) { return std::fabs(a - 270) < 1e-9; });
  // The splits stay even when no rows are made. Another part in parts_, a changed plan that was
  // not carried out, or a rotation list without 270 ends the work here.
  if (!allPlanned || !turns || parts_.size() != planOrder.size()) return report;
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    if (parts_[i].id != planOrder[i]) return report;
    order.push_back(i);
  }
  double x = 0, y = 0, rowHeight = 0;
  std::vector<std::pair<double, double>> at;
  for (const std::size_t i : order) {
    const geo::Bounds b = geo::bounds(parts_[i].entities);
    const double w = b.maxY - b.minY, h = b.maxX - b.minX;
    if (!(w > 0) || !(h > 0) || w > W + EPS) return report;
    if (!at.empty() && x + w > W + EPS) {
      y += rowHeight + G;
      x = 0;
      rowHeight = 0;
    }
    // A turn by 270 degrees takes (x, y) to (y, -x), so the offsets bring the left and lower edges
    // to the row position. A part with x 0 to 300 and y 100 to 180, placed at 85, 0, gets offsets
    // -15 and 300 and covers 85 to 165 by 0 to 300.
    at.emplace_back(x - b.minY, y + b.maxX);
    x += w + G;
    rowHeight = std::max(rowHeight, h);
  }
  // The positions are all worked out before the first transform is changed, so rows too high for
  // the sheet leave the placements as they were.
  if (stock_.height > 0 && y + rowHeight > stock_.height + EPS) return report;
  for (std::size_t k = 0; k < order.size(); ++k) {
    geo::Transform t;
    t.angle = 270;
    t.dx = at[k].first;
    t.dy = at[k].second;
    parts_[order[k]].transform = checkedTransform(parts_[order[k]].entities, t);
  }
  report.shelfPlaced = true;
  return report;
}

} // namespace pf::nest
