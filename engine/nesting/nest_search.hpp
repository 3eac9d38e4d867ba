#pragma once
// The improvement search: every worker starts from one of the two size orders and walks through part orders
// and orientations, keeping each change that packs no worse; the best pass of all workers wins.
#include "nesting/placer.hpp"

#include <cstdint>
#include <functional>
#include <stop_token>

namespace pf::nest {

struct SearchOptions {
  double maxMs = 3500;  // 0 or less: no budget (only the two size orders, plus maxSteps steps)
  unsigned threads = 0; // 0: one per core
  std::uint64_t seed = 1;
  std::uint64_t maxSteps = 0; // per worker; 0: until the budget is spent
  std::stop_token stop;
  // Hears each better pass a worker finds (from the workers' threads): the page's progress.
  std::function<void(const PassResult&)> onBest;
};

struct SearchResult {
  PassResult best;
  std::uint64_t steps = 0;
  bool stopped = false; // a stop was requested
};

// Items by area, largest first (ties: larger box side), and by larger box side first (ties: area).
std::vector<int> areaOrder(const PackProblem& problem);
std::vector<int> sideOrder(const PackProblem& problem);

// The lowest used height (grid units) that a pass placing every item could reach: the tallest item in its
// lowest orientation, and the net area of all items spread over the usable width. The largest Coord when
// an item fits in no orientation.
Coord heightFloor(const PackProblem& problem);

// Once a pass places every item, only the used height can still improve: a gain smaller than this share of
// the height at the last gain that counted does not restart a stalling search, so that a search creeping
// down by fractions of a millimetre ends instead of spending the whole budget on them.
inline constexpr double STALL_HEIGHT_GAIN = 0.01;

// Whether `better`, a pass better than the best so far (placed net area `bestArea`), restarts the count of
// steps without a gain: it places more, or it leaves parts unplaced, or it lowers the used height by at
// least STALL_HEIGHT_GAIN of `countedTop`, the height of the last pass that restarted it.
bool restartsStall(const PassResult& better, double bestArea, Coord countedTop);

// Ends early when a pass places every item at the floor height, or (with a time budget and no step limit)
// when the best pass has not improved for a while.
SearchResult searchBest(const PackProblem& problem, const SearchOptions& options);

} // namespace pf::nest
