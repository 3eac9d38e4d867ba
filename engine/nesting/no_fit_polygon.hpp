#pragma once
// No-fit polygons: where a moving shape's reference point may not go relative to an obstacle, as Clipper's
// Minkowski sum of the obstacle and the mirrored moving shape, shrunk by one grid unit. Positions on the
// boundary touch or lie one unit inside; positions in a hole of the result lie inside a hole of the obstacle.
#include "nesting/grid.hpp"

#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <unordered_map>

namespace pf::nest {

struct NoFit {
  Polygons polys; // outer loops counterclockwise, holes clockwise (fill with non-zero)
  GridBox box;
  std::vector<int> winding; // per loop: 1 outer, -1 hole
};

// `obstacle` with holes oriented clockwise; `moving` outer loops only.
NoFit noFitPolygon(const Polygons& obstacle, const Polygons& moving);

// Whether `p` lies inside the filled area of `nf`, not on one of its edges.
bool strictlyInside(const NoFit& nf, GridPoint p);

// No-fit polygons by the pair of shape ids, shared by the workers of one run.
class NoFitCache {
public:
  std::shared_ptr<const NoFit> find(std::uint64_t key) const;
  std::shared_ptr<const NoFit> insert(std::uint64_t key, std::shared_ptr<const NoFit> value);

private:
  mutable std::shared_mutex mutex_;
  std::unordered_map<std::uint64_t, std::shared_ptr<const NoFit>> map_;
};

} // namespace pf::nest
