#include "nesting/nest_search.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <numeric>
#include <random>
#include <sched.h>
#include <thread>

namespace pf::nest {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t PRECOMPUTED_PAIRS = 20000;
// A budgeted search counts as stalled when its best has not improved for twice as many steps as were tried
// before it was found, and for at least STALL_STEPS_PER_ITEM steps per item and STALL_MIN_STEPS in all.
// Counted in steps, not time, so that a busy machine does not end a search that has had little CPU, and a
// search whose passes are cheap ends as soon as it has tried enough of them; a better pass often comes
// after a plateau as long as the way to the last one.
constexpr std::uint64_t STALL_STEPS_PER_ITEM = 10;
constexpr std::uint64_t STALL_MIN_STEPS = 500;

// The cores this process may run on (a pinned process gets fewer than the machine has).
unsigned usableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return static_cast<unsigned>(CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

const PartShape& shapeOf(const PackProblem& pb, int item) {
  return pb.shapes[static_cast<std::size_t>(pb.itemShape[static_cast<std::size_t>(item)])];
}

std::vector<int> sortedItems(const PackProblem& pb, bool sideFirst) {
  std::vector<int> order(pb.itemShape.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const PartShape &sa = shapeOf(pb, a), &sb = shapeOf(pb, b);
    if (sideFirst && sa.maxSide != sb.maxSide) return sa.maxSide > sb.maxSide;
    if (sa.area != sb.area) return sa.area > sb.area;
    return sa.maxSide > sb.maxSide;
  });
  return order;
}

class Mutator {
public:
  Mutator(const PackProblem& pb, std::uint64_t seed) : pb_(pb), rng_(seed) {}

  Genome operator()(const Genome& g) {
    Genome m = g;
    const std::size_t n = m.order.size();
    if (m.orientation.empty()) m.orientation.assign(n, -1);
    const int changes = 1 + static_cast<int>(pick(3) == 0) + static_cast<int>(pick(6) == 0);
    for (int c = 0; c < changes; ++c) {
      const std::size_t kind = pick(20);
      if (kind < 8 && n >= 2) {
        const std::size_t i = pick(n), j = near(i, n);
        std::swap(m.order[i], m.order[j]);
      } else if (kind < 13 && n >= 2) {
        const std::size_t i = pick(n), j = near(i, n);
        const int item = m.order[i];
        m.order.erase(m.order.begin() + static_cast<std::ptrdiff_t>(i));
        m.order.insert(m.order.begin() + static_cast<std::ptrdiff_t>(std::min(j, n - 1)), item);
      } else if (kind < 19) {
        const std::size_t item = pick(n);
        const auto& orientations = shapeOf(pb_, static_cast<int>(item)).orientations;
        const std::size_t k = pick(orientations.size() + 1);
        m.orientation[item] = k == orientations.size() ? -1 : static_cast<int>(k);
      } else {
        m.rule = m.rule == PlaceRule::BottomLeft ? PlaceRule::LowestTop : PlaceRule::BottomLeft;
      }
    }
    return m;
  }

private:
  std::size_t pick(std::size_t n) {
    return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_);
  }
  // Mostly a close neighbour in the order, sometimes anywhere.
  std::size_t near(std::size_t i, std::size_t n) {
    if (pick(2) == 0) return pick(n);
    const std::size_t d = 1 + pick(4);
    return pick(2) == 0 ? (i >= d ? i - d : 0) : std::min(n - 1, i + d);
  }

  const PackProblem& pb_;
  std::mt19937_64 rng_;
};

struct WorkerResult {
  PassResult best;
  bool haveComplete = false;
  PassResult first; // the worker's first pass, kept even when the deadline cut it short
  std::uint64_t steps = 0;
};

// What all workers of a budgeted run share to end it early: the best pass so far (area and used height
// only) and how many steps had been tried when it was found.
class Progress {
public:
  explicit Progress(std::uint64_t stallMinSteps) : stallMinSteps_(stallMinSteps) {}

  void tried() { steps_.fetch_add(1, std::memory_order_relaxed); }

  void offer(const PassResult& r) {
    std::lock_guard lock(mutex_);
    if (have_ && !betterPass(r, best_)) return;
    const bool counts = !have_ || restartsStall(r, best_.placedArea, countedTop_);
    best_.placedArea = r.placedArea;
    best_.usedTop = r.usedTop;
    have_ = true;
    if (!counts) return;
    countedTop_ = r.usedTop;
    stepsAtFound_ = steps_.load(std::memory_order_relaxed);
  }

  bool stalled() const {
    std::lock_guard lock(mutex_);
    if (!have_) return false;
    const std::uint64_t stepsSince = steps_.load(std::memory_order_relaxed) - stepsAtFound_;
    return stepsSince >= std::max(2 * stepsAtFound_, stallMinSteps_);
  }

  void finish() { done_.store(true, std::memory_order_relaxed); }
  const std::atomic<bool>& done() const { return done_; }

private:
  std::uint64_t stallMinSteps_;
  mutable std::mutex mutex_;
  PassResult best_;
  Coord countedTop_ = 0; // the used height of the last gain that restarted the stall
  bool have_ = false;
  std::uint64_t stepsAtFound_ = 0;
  std::atomic<std::uint64_t> steps_{0};
  std::atomic<bool> done_{false};
};

} // namespace

bool restartsStall(const PassResult& better, double bestArea, Coord countedTop) {
  if (!better.unplaced.empty() || better.placedArea > bestArea + 1e-6) return true;
  return static_cast<double>(better.usedTop) <= (1 - STALL_HEIGHT_GAIN) * static_cast<double>(countedTop);
}

Coord heightFloor(const PackProblem& problem) {
  Coord tallest = 0;
  double area = 0;
  Coord edge = 0, usable = 0;
  for (const int s : problem.itemShape) {
    const PartShape& shape = problem.shapes[static_cast<std::size_t>(s)];
    std::optional<Coord> lowest;
    for (const auto& o : shape.orientations) {
      if (!o.fits) continue;
      const Coord top = o.loY + o.rawBox.maxY;
      if (!lowest || top < *lowest) lowest = top;
      edge = o.loY + o.rawBox.minY;
      usable = o.hiX + o.rawBox.maxX - edge; // the width between the edge gaps
    }
    if (!lowest) return std::numeric_limits<Coord>::max();
    tallest = std::max(tallest, *lowest);
    area += shape.netArea * NEST_SCALE * NEST_SCALE;
  }
  if (usable <= 0) return tallest;
  const auto spread = static_cast<Coord>(std::floor(area / static_cast<double>(usable)));
  return std::max(tallest, edge + spread);
}

std::vector<int> areaOrder(const PackProblem& problem) {
  return sortedItems(problem, false);
}

std::vector<int> sideOrder(const PackProblem& problem) {
  return sortedItems(problem, true);
}

SearchResult searchBest(const PackProblem& problem, const SearchOptions& options) {
  const auto started = Clock::now();
  Deadline deadline;
  deadline.stop = options.stop;
  const bool budget = options.maxMs > 0;
  if (budget) deadline.at = started + std::chrono::microseconds(static_cast<long long>(options.maxMs * 1000));
  const bool search = budget || options.maxSteps > 0;
  const unsigned cores = usableCores();
  unsigned threads = options.threads ? options.threads : cores;
  threads = std::min(threads, 64u);
  if (!search) threads = 2;
  const std::vector<int> orders[2] = {areaOrder(problem), sideOrder(problem)};

  NoFitCache cache;
  // Every pass needs the no-fit polygons of all pairs of shapes that meet; computing them first on every
  // worker at once beats each worker finding them one by one during its first pass.
  std::vector<const OrientedShape*> all;
  for (const auto& s : problem.shapes) {
    for (const auto& o : s.orientations) {
      if (o.fits) all.push_back(&o);
    }
  }
  const std::size_t pairs = all.size() * all.size();
  // The first passes need time of their own: the shared work stops at half the budget, and what is missing
  // then is computed when it is needed.
  Deadline fillUntil = deadline;
  if (budget) fillUntil.at = started + std::chrono::microseconds(static_cast<long long>(options.maxMs * 500));
  if (pairs <= PRECOMPUTED_PAIRS) {
    const unsigned helpers = std::max(threads, cores);
    const unsigned team = options.threads ? threads : helpers;
    // Upright obstacles first: the pairs turned from them then only turn what is there.
    std::vector<std::size_t> jobs(pairs);
    std::iota(jobs.begin(), jobs.end(), std::size_t{0});
    std::stable_partition(jobs.begin(), jobs.end(), [&](std::size_t k) {
      const OrientedShape& a = *all[k / all.size()];
      return a.quarterTurns <= 0;
    });
    const auto fill = [&](std::size_t from, std::size_t to, unsigned w) {
      for (std::size_t k = from + w; k < to; k += team) {
        if (fillUntil.passed()) return;
        sharedNoFit(problem, *all[jobs[k] / all.size()], *all[jobs[k] % all.size()], cache);
      }
    };
    const auto firstTurned = static_cast<std::size_t>(
        std::find_if(jobs.begin(), jobs.end(),
                     [&](std::size_t k) { return all[k / all.size()]->quarterTurns > 0; }) -
        jobs.begin());
    for (const auto& [from, to] : {std::pair{std::size_t{0}, firstTurned}, std::pair{firstTurned, pairs}}) {
      std::vector<std::jthread> fillers;
      for (unsigned w = 1; w < team; ++w)
        fillers.emplace_back(fill, from, to, w);
      fill(from, to, 0);
    }
  }
  std::vector<WorkerResult> results(threads);
  // A pass that places every item at the floor height cannot be beaten. A budgeted run also ends when the
  // search has stalled; a run bounded by steps only goes its full length, so that it stays repeatable.
  const Coord floor = heightFloor(problem);
  const auto atFloor = [floor](const PassResult& r) { return r.unplaced.empty() && r.usedTop <= floor; };
  const bool early = budget && options.maxSteps == 0;
  Progress progress(std::max(STALL_MIN_STEPS, STALL_STEPS_PER_ITEM * problem.itemShape.size()));
  Deadline searchUntil = deadline;
  if (early) searchUntil.over = &progress.done();
  const auto work = [&](unsigned w) {
    Placer placer(problem, cache);
    Mutator mutate(problem, options.seed * 0x9E3779B97F4A7C15ull + w);
    Genome current;
    current.order = orders[w % 2];
    current.rule = (w / 2) % 2 == 0 ? PlaceRule::BottomLeft : PlaceRule::LowestTop;
    if (w >= 4) current = mutate(current);
    WorkerResult& out = results[w];
    // The first pass of the first worker is the result when nothing better comes: on a machine too busy
    // to finish it within the budget it may take up to twice the budget, never longer.
    Deadline first = deadline;
    if (w == 0 && budget)
      first.at = started + std::chrono::microseconds(static_cast<long long>(options.maxMs * 2000));
    PassResult now = placer.run(current, first);
    placer.keep();
    out.first = now;
    if (!now.complete) return;
    out.best = now;
    out.haveComplete = true;
    if (options.onBest) options.onBest(out.best);
    if (!search) return;
    if (early) progress.offer(now);
    while (!searchUntil.passed() && (options.maxSteps == 0 || out.steps < options.maxSteps)) {
      if (atFloor(out.best)) {
        progress.finish();
        break;
      }
      if (early && progress.stalled()) {
        progress.finish();
        break;
      }
      Genome next = mutate(current);
      PassResult r = placer.run(next, searchUntil);
      if (!r.complete) break;
      ++out.steps;
      if (early) progress.tried();
      if (!betterPass(now, r)) {
        placer.keep();
        current = std::move(next);
        now = r;
        if (betterPass(now, out.best)) {
          out.best = now;
          if (options.onBest) options.onBest(out.best);
          if (early) progress.offer(now);
        }
      }
    }
  };
  std::vector<std::jthread> pool;
  for (unsigned w = 1; w < threads; ++w)
    pool.emplace_back(work, w);
  work(0);
  pool.clear();

  SearchResult s;
  s.stopped = options.stop.stop_requested();
  std::optional<std::size_t> chosen;
  for (std::size_t w = 0; w < results.size(); ++w) {
    s.steps += results[w].steps;
    if (results[w].haveComplete && (!chosen || betterPass(results[w].best, results[*chosen].best)))
      chosen = w;
  }
  s.best = chosen ? results[*chosen].best : results[0].first;
  return s;
}

} // namespace pf::nest
