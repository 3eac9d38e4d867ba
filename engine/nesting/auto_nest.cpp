/*
 * Nests the layout's parts on the sheet: it checks the options, splits sets to the stock, then
 * either keeps the shelf rows this produced or searches for a packing and stores the transforms
 * found. Items, placements and new transforms are matched by index throughout. Parts the search
 * could not place go to the tray, and the result is completed last.
 */
#include "base/error.hpp"
#include "nesting/nest_search.hpp"
#include "nesting/nesting_layout.hpp"
#include "nesting/pack_problem.hpp"

#include <chrono>
#include <cmath>

namespace pf::nest {

NestResult NestingLayout::autoNest(const NestOptions& options) {
  const auto started = std::chrono::steady_clock::now();
  // Every option is checked before anything changes.
  const double spacing = options.gap ? *options.gap : gap_;
  if (!std::isfinite(spacing) || spacing < 0)
    throw UserError("Part spacing must be a non-negative number in mm");
  const std::vector<double> rotations = options.rotations ? *options.rotations : DEFAULT_ROTATIONS;
  if (rotations.empty() ||
      !std::all_of(rotations.begin(), rotations.end(), [](double a) { return std::isfinite(a); }))
    throw UserError("Rotation angles must be a list of numbers");
  // The negated comparison also refuses NaN; infinity needs the finite check.
  if (!(stock_.width > 0) || !(stock_.height > 0) || !std::isfinite(stock_.width) ||
      !std::isfinite(stock_.height))
    throw UserError("Enter the sheet size (width and height) first");
  const double margin = options.margin ? *options.margin : 0;
  if (!std::isfinite(margin) || margin < 0)
    throw UserError("Sheet margin must be a non-negative number in mm");
  // Infinity, zero and negative budgets pass; only NaN is refused.
  if (std::isnan(options.maxMs)) throw UserError("The time budget must be a number of milliseconds");

  SplitOptions split;
  split.gap = spacing;
  // Passes the caller's own optional, not the default list, because the split treats a missing
  // list as a case of its own.
  split.rotations = options.rotations;
  const SplitReport sets = splitSetsToStock(split);
  NestResult result;
  result.setsSplit = sets.splits;
  result.setRanges = sets.ranges;
  result.oversize = sets.oversize;
  result.touching = sets.touching;
  // Reads the parts as they stand when called, so it has to run after the unplaced ones have left
  // for the tray.
  const auto finish = [&] {
    result.placed = static_cast<int>(parts_.size());
    result.utilization = utilization();
    result.elapsedMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    return result;
  };
  // Finished shelf rows make the search unnecessary, but only without a margin; any margin sends
  // the parts through the search.
  if (sets.shelfPlaced && margin == 0) {
    gap_ = spacing;
    for (const auto& p : placed())
      result.usedHeight = std::max(result.usedHeight, geo::partBox(p).maxY);
    return finish();
  }

  const std::vector<PackItem> items = packItems();
  if (items.empty()) throw UserError("No parts to nest yet");
  std::vector<PackInput> inputs;
  inputs.reserve(items.size());
  // The inputs borrow the outlines held by items, and take only the mirroring from the current
  // transform, not its angle or position.
  for (const auto& it : items)
    inputs.push_back(PackInput{it.outline.get(), it.part->transform.mirrorX, it.part->transform.mirrorY});
  const PackProblem problem =
      makePackProblem(inputs, rotations, spacing, margin, stock_.width, stock_.height);

  SearchOptions so;
  so.maxMs = options.maxMs;
  so.threads = options.threads;
  so.seed = options.seed;
  so.maxSteps = options.maxSteps;
  so.stop = options.stop;
  if (options.progress) {
    const double sheetArea = stock_.width * stock_.height;
    // Runs on the search's threads, so the caller's progress function must cope with that.
    so.onBest = [&options, sheetArea](const PassResult& best) {
      int placed = 0;
      for (const auto& p : best.placements)
        placed += p.has_value();
      options.progress(placed, sheetArea > 0 ? best.placedArea / sheetArea : 0);
    };
  }
  const SearchResult found = searchBest(problem, so);
  // Tested before any found placement is stored.
  if (found.stopped) throw UserError("Automatic nesting was cancelled");

  // New transforms are all checked before the first is stored, so a failure changes nothing.
  std::vector<std::optional<geo::Transform>> next(items.size());
  Coord top = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto& pl = found.best.placements[i];
    if (!pl) continue;
    const PartShape& shape = problem.shapes[static_cast<std::size_t>(problem.itemShape[i])];
    const OrientedShape& o = shape.orientations[static_cast<std::size_t>(pl->orientation)];
    // Starting from the current transform keeps its mirroring; only angle and offset are replaced.
    geo::Transform t = items[i].part->transform;
    t.angle = o.angle;
    t.dx = toMm(pl->ox);
    t.dy = toMm(pl->oy);
    next[i] = checkedTransform(items[i].part->entities, t);
    // Stays in the problem's own units until toMm converts it for the result.
    top = std::max(top, pl->oy + o.rawBox.maxY);
    if (items[i].outline->approx) result.approx.push_back(items[i].part->id);
  }
  std::vector<std::string> failed;
  for (const int item : found.best.unplaced)
    failed.push_back(items[static_cast<std::size_t>(item)].part->id);
  // Relies on packItems listing the parts in the order of parts_. Storing comes before the tray
  // moves so that the indices still match.
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (next[i]) parts_[i].transform = *next[i];
  }
  // Parts without a place wait in the tray: nothing is ever left beside or partly off the sheet.
  for (const auto& id : failed)
    moveToTray(id);
  gap_ = spacing;

  result.unplaced = failed;
  result.usedHeight = std::max(0.0, toMm(top));
  result.steps = found.steps;
  return finish();
}

} // namespace pf::nest
