#pragma once
// One packing pass: the items in a given order, each at the lowest, then leftmost position of the region
// its no-fit polygons leave free on the sheet, in the best of its allowed orientations.
#include "nesting/no_fit_polygon.hpp"
#include "nesting/pack_problem.hpp"

#include <atomic>
#include <chrono>
#include <optional>
#include <stop_token>
#include <vector>

namespace pf::nest {

enum class PlaceRule {
  BottomLeft, // lowest bottom edge, then leftmost
  LowestTop,  // lowest top edge, then leftmost
};

// What a pass is asked to do: the item order, per item the orientation (-1: try every one) and the rule
// that picks between orientations.
struct Genome {
  std::vector<int> order;
  std::vector<int> orientation;
  PlaceRule rule = PlaceRule::BottomLeft;
};

struct Placement {
  int orientation = -1;
  Coord ox = 0, oy = 0; // grid offset of the oriented shape
};

struct PassResult {
  std::vector<std::optional<Placement>> placements; // per item
  std::vector<int> unplaced;                        // in the order they failed
  double placedArea = 0;                            // mm², holes excluded
  Coord usedTop = 0;                                // highest top edge of the placed outlines
  bool complete = true;                             // false when the deadline or a stop ended it early
};

struct Deadline {
  std::optional<std::chrono::steady_clock::time_point> at;
  std::stop_token stop;
  const std::atomic<bool>* over = nullptr; // set when the search has ended on its own
  bool passed() const {
    return stop.stop_requested() || (over && over->load(std::memory_order_relaxed)) ||
           (at && std::chrono::steady_clock::now() >= *at);
  }
};

// The key of the no-fit polygon of `moving` around `obstacle` among `shapeCount` oriented shapes.
inline std::uint64_t noFitKey(const OrientedShape& obstacle, const OrientedShape& moving,
                              std::uint64_t shapeCount) {
  return static_cast<std::uint64_t>(obstacle.id) * shapeCount + static_cast<std::uint64_t>(moving.id);
}

// The no-fit polygon of `moving` around `obstacle`, from `cache` or computed and stored there. Two
// orientations at quarter turns share theirs with every pair turned alike: it is computed once for the
// obstacle upright and turned.
std::shared_ptr<const NoFit> sharedNoFit(const PackProblem& problem, const OrientedShape& obstacle,
                                         const OrientedShape& moving, NoFitCache& cache);

// Whether `a` is a better pass than `b`: more area on the sheet, then a lower used height.
bool betterPass(const PassResult& a, const PassResult& b);

// Runs passes over one problem; keeps its own no-fit polygons and shares them through `shared`.
class Placer {
public:
  Placer(const PackProblem& problem, NoFitCache& shared);
  PassResult run(const Genome& genome, const Deadline& deadline);
  // The last pass becomes the one whose unchanged beginning later passes take over.
  void keep();

private:
  struct Placed {
    const OrientedShape* shape;
    Coord ox, oy;
  };
  struct Region {
    bool ready = false;
    Polygons polys;
    std::size_t accounted = 0;       // the placed parts whose no-fit polygons are cut out
    std::optional<GridPoint> lowest; // its lowest, then leftmost corner
  };
  const NoFit& noFit(const OrientedShape& obstacle, const OrientedShape& moving);
  // Cuts the no-fit polygons of the parts placed since the last call out of the region.
  void update(const OrientedShape& o, Region& region, const std::vector<Placed>& placed);
  // The lowest, then leftmost corner of an up-to-date region where the shape is clear of every placed part.
  std::optional<GridPoint> position(const OrientedShape& o, const Region& region,
                                    const std::vector<Placed>& placed);
  bool clear(const OrientedShape& o, GridPoint at, const std::vector<Placed>& placed);

  const PackProblem& problem_;
  NoFitCache& shared_;
  std::unordered_map<std::uint64_t, std::shared_ptr<const NoFit>> local_;
  std::uint64_t shapeCount_ = 0;
  std::vector<std::size_t> neighbours_; // scratch of clear()
  // A pass's state before one of its items: what later passes that begin alike take over.
  struct Snapshot {
    std::vector<Placed> placed;
    std::vector<Region> regions;
    PassResult r;
  };
  std::vector<std::shared_ptr<const Snapshot>> base_, last_; // of the kept pass and of the last one
  Genome baseGenome_, lastGenome_;
};

} // namespace pf::nest
