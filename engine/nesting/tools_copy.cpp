// Copy upward and batch copies.
#include "base/error.hpp"
#include "geometry/primitives.hpp"
#include "nesting/layout_tools.hpp"

#include <algorithm>
#include <cmath>
#include <set>

namespace pf::nest {

namespace {

// Slack in mm at the right and top sheet edges, so a part that fits exactly is not refused over
// rounding.
constexpr double EDGE_SLACK = 1e-3;
// Touching positions are also tried this much further out, in case the exact one fails the gap
// test by a rounding error; it is large enough to survive rounded().
constexpr double NUDGE = 0.002;
// Used from coarse to fine, each as often as it fits: a free drop of 85.3 goes 64 + 16 + 4 + 1 +
// 0.25 + 0.05, far fewer tests than steps of 0.001 throughout.
constexpr double SETTLE_STEPS[] = {64, 16, 4, 1, 0.25, 0.05, 0.005, 0.001};
// Where the copy waits while positions are tested, so its own pose never excuses a position that is too
// close to a neighbour.
constexpr double PARKED = -1e6;

geo::Bounds placedBox(const PartRecord& p) {
  std::vector<geo::Entity> moved;
  for (const auto& e : p.entities)
    moved.push_back(geo::transformEntity(e, p.transform));
  return geo::bounds(moved);
}

// Candidates that round to the same 1e-4 step merge, so 10.00001 and 10.00004 are tested once as
// 10. The ascending order matters too: duplicateUp tries low rows first and stops at the first one
// that is too high.
std::vector<double> rounded(std::vector<double> v) {
  for (auto& x : v)
    x = std::round(x * 1e4) / 1e4;
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

// Filling up to the limit exactly is allowed. The tray counts as well, because a copy without room
// lands there.
void checkRoom(const NestingLayout& l, std::size_t adding) {
  if (l.parts().size() + l.tray().size() + adding > COPY_PART_LIMIT)
    throw UserError("The sheet and staging tray already hold 500 parts; cannot copy more");
}

// Tests positions for a copy that is already in the layout. A position is the lower left corner of
// its box; id is a reference, so the caller's string must outlive the trial.
struct Trial {
  NestingLayout& layout;
  const std::string& id;
  geo::Bounds box; // the copy's box at the source's pose
  double w, h, gap;
  double sourceDx, sourceDy;
  std::string lastReason;

  // Turns a wanted left box edge into a transform offset: with sourceDx 100 and box.minX 120, x =
  // 0 gives -20.
  double dxAt(double x) const { return sourceDx + x - box.minX; }
  double dyAt(double y) const { return sourceDy + y - box.minY; }

  bool passes(double x, double y) {
    const Stock st = layout.stock();
    // The cheap box tests run before canPlace. A stock width or height of 0 sets no limit on that
    // side.
    if (x < -1e-4 || y < -1e-4) return fail("Outside sheet bounds");
    if (st.width > 0 && x + w > st.width + EDGE_SLACK) return fail("Exceeds right edge of sheet");
    if (st.height > 0 && y + h > st.height + EDGE_SLACK) return fail("Not enough space above the sheet");
    PlaceOptions o;
    o.gap = gap;
    const PlacementCheck c = layout.canPlace(id, dxAt(x), dyAt(y), o);
    if (!c.ok) return fail(c.reason);
    return true;
  }
  bool fail(std::string reason) {
    lastReason = std::move(reason);
    return false;
  }

  // Sheet parts to the left of the copy whose height range overlaps it.
  double leftLimit(double x, double y, bool& any) const {
    // Without a neighbour the limit is the sheet edge at 0; the flag tells that apart from a real
    // neighbour. Boxes sharing 0.01 or less of the copy's height do not count.
    double limit = 0;
    any = false;
    for (const auto& p : layout.parts()) {
      if (p.id == id) continue;
      const geo::Bounds b = placedBox(p);
      if (b.maxX <= x + 0.01 && b.maxY > y + 0.01 && b.minY < y + h - 0.01) {
        any = true;
        limit = std::max(limit, b.maxX + gap);
      }
    }
    return limit;
  }

  void settleDown(double& x, double& y, double floor) {
    for (const double s : SETTLE_STEPS)
      while (y - s >= floor - 1e-6 && passes(x, y - s))
        y -= s;
  }

  std::optional<std::pair<double, double>> settle(double x, double y, double floor) {
    // Moving left can open a new drop, so both are repeated. The copy moves left only towards a
    // neighbour, or when a pocket search has taken it below the source's bottom; otherwise it
    // keeps its column.
    for (int round = 0; round < 3; ++round) {
      settleDown(x, y, floor);
      bool neighbours = false;
      const double limit = leftLimit(x, y, neighbours);
      if (neighbours || (floor == 0 && y < box.minY - 0.01)) {
        for (const double s : SETTLE_STEPS)
          while (x - s >= limit - EDGE_SLACK && passes(x - s, y))
            x -= s;
        settleDown(x, y, floor);
      }
    }
    if (passes(x, y)) return std::pair{x, y};
    return std::nullopt;
  }
};

} // namespace

DuplicateResult duplicateUp(NestingLayout& layout, const std::string& id, std::optional<double> gapOption) {
  const PartRecord* source = layout.part(id);
  if (!source) throw UserError("Select the cut piece to copy first");
  checkRoom(layout, 1);
  const double gap = gapOption ? *gapOption : layout.gap();
  if (!std::isfinite(gap) || gap < 0) throw UserError("Part spacing must be a non-negative number in mm");
  const geo::Bounds b = placedBox(*source);
  PartRecord copy = *source;
  copy.id = nextPartId(layout);
  copy.source.reset(); // a copy is a loose part, never a piece of a set
  const std::string copyId = copy.id;
  // Taken by value before addPart, since growing the part list may leave the source pointer
  // dangling.
  const geo::Transform sourcePose = source->transform;
  copy.transform.dx = PARKED;
  copy.transform.dy = PARKED;
  layout.addPart(std::move(copy));
  Trial t{layout, copyId, b, b.maxX - b.minX, b.maxY - b.minY, gap, sourcePose.dx, sourcePose.dy, {}};

  // Candidate x positions: the source's own, just right of parts to its left, and the sheet's left edge.
  std::vector<double> xs{b.minX};
  for (const auto& p : layout.parts()) {
    if (p.id == copyId) continue;
    const double rx = placedBox(p).maxX + gap;
    // A candidate may shift the copy right by at most half its width: at minX 100 and width 40, up
    // to 120.
    if (rx >= -1e-4 && rx <= b.minX + t.w / 2 + EDGE_SLACK) {
      xs.push_back(rx);
      xs.push_back(rx + NUDGE);
    }
  }
  if (b.minX <= t.w / 2) xs.push_back(0);
  std::vector<double> fits;
  for (const double x : xs)
    if (x >= -1e-4 && (!(layout.stock().width > 0) || x + t.w <= layout.stock().width + EDGE_SLACK))
      fits.push_back(x);
  xs = rounded(fits);

  const auto place = [&](double x, double y) {
    layout.move(copyId, t.dxAt(x), t.dyAt(y));
    return DuplicateResult{copyId, true, {}};
  };

  // A floating source may have an open pocket below it.
  if (b.minY > t.h / 4) {
    // Rows for the pocket search: the sheet bottom and the top of each part that ends below the
    // source.
    std::vector<double> ys{0};
    for (const auto& p : layout.parts()) {
      if (p.id == copyId) continue;
      const double top = placedBox(p).maxY + gap;
      if (top < b.minY - 0.01) {
        ys.push_back(top);
        ys.push_back(top + NUDGE);
      }
    }
    for (const double y : rounded(ys)) {
      // The whole copy must fit under the source: with the source's bottom at 50 and a height of
      // 30, rows above 20 are skipped.
      if (y + t.h > b.minY + 0.01) continue;
      for (const double x : xs) {
        if (!t.passes(x, y)) continue;
        if (const auto s = t.settle(x, y, 0); s && s->second + t.h < b.minY + 0.01)
          return place(s->first, s->second);
      }
    }
  }

  // Above the source (or above whatever stands on it).
  std::vector<double> ys{b.maxY + gap, b.maxY + gap + NUDGE};
  for (const auto& p : layout.parts()) {
    if (p.id == copyId) continue;
    const geo::Bounds pb = placedBox(p);
    // Only parts reaching at least the source's top offer a row here; lower ones would put the
    // copy beside the source.
    if (pb.maxY >= b.maxY - EDGE_SLACK) {
      ys.push_back(pb.maxY + gap);
      ys.push_back(pb.maxY + gap + NUDGE);
    }
  }
  // Columns nearest the source come first; on a tie the stable sort keeps the left one first.
  std::vector<double> byDistance = xs;
  std::stable_sort(byDistance.begin(), byDistance.end(),
                   [&](double a, double c) { return std::abs(a - b.minX) < std::abs(c - b.minX); });
  double lastX = b.minX;
  std::string reason;
  for (const double y : rounded(ys)) {
    // The rows ascend, so once one is too high the remaining ones are too.
    if (layout.stock().height > 0 && y + t.h > layout.stock().height + EDGE_SLACK) {
      reason = "Not enough space above the sheet";
      break;
    }
    for (const double x : byDistance) {
      lastX = x;
      if (!t.passes(x, y)) {
        reason = t.lastReason;
        continue;
      }
      // The floor keeps the copy from sinking past the source's top. If settling fails, the
      // position that already passed is used.
      const auto s = t.settle(x, y, b.maxY + gap);
      return s ? place(s->first, s->second) : place(x, y);
    }
  }
  // No room: the copy waits in the tray with the reason.
  layout.move(copyId, t.dxAt(lastX), sourcePose.dy + b.maxY + gap - b.minY);
  layout.moveToTray(copyId);
  return DuplicateResult{copyId, false, reason.empty() ? "Not enough space above the sheet" : reason};
}

std::vector<std::string> repeatPart(NestingLayout& layout, const std::string& id, const RepeatOptions& o,
                                    const std::function<std::string()>& newInstanceId) {
  const PartRecord* found = layout.part(id);
  if (!found) throw UserError("Select the part group to batch-produce first");
  const auto integer = [](double v) { return std::isfinite(v) && std::floor(v) == v; };
  if (!integer(o.count) || o.count < 1 || o.count > 100)
    throw UserError("Number of copies to add must be an integer from 1 to 100");
  const int count = static_cast<int>(o.count);
  // The source fills the first cell of the grid, so a row can hold count + 1 parts.
  if (!integer(o.columns) || o.columns < 1 || o.columns > count + 1)
    throw UserError("Columns per row must be an integer from 1 to the total count");
  const int columns = static_cast<int>(o.columns);
  if (!std::isfinite(o.stepX) || !std::isfinite(o.stepY))
    throw UserError("Batch step must be a finite number in mm");
  // A zero step matters only where the grid has a second cell: 3 copies in 4 columns stay in one
  // row, while in 3 columns the last copy starts a second.
  if ((o.stepX == 0 && columns > 1) || (o.stepY == 0 && count >= columns))
    throw UserError("Step cannot be zero in a direction with multiple parts");
  // The same cap as a single copy: a batch never takes the sheet and tray past it.
  checkRoom(layout, static_cast<std::size_t>(count));
  const PartRecord source = *found;
  std::set<std::string> reserved;
  std::vector<std::string> ids;
  for (int i = 1; i <= count; ++i) {
    PartRecord copy = source;
    copy.id = nextPartId(layout, &reserved);
    // Copies count on from the source at cell 0: with 3 columns, copies 1 and 2 finish its row and
    // copy 3 lands at column 0 of the next.
    copy.transform.dx = source.transform.dx + (i % columns) * o.stepX;
    copy.transform.dy = source.transform.dy + (i / columns) * o.stepY;
    if (!std::isfinite(copy.transform.dx) || !std::isfinite(copy.transform.dy))
      throw UserError("Batch position is outside the valid numeric range");
    // Unlike duplicateUp, a batch keeps the link to a set, so each copy gets its own component
    // instance, registered before the part that refers to it.
    if (copy.source) {
      copy.source->componentInstanceId = newInstanceId();
      ComponentInstance c;
      c.componentInstanceId = copy.source->componentInstanceId;
      c.componentSnapshotId = copy.source->componentSnapshotId;
      c.workgroupId = copy.source->workgroupId;
      c.requiredPieceCount = copy.source->requiredPieceCount;
      c.copyIndex = copy.source->copyIndex;
      layout.addComponentInstance(c);
    }
    ids.push_back(layout.addPart(std::move(copy)).id);
  }
  return ids;
}

} // namespace pf::nest
