#include "nesting/placer.hpp"

#include "nesting/outline.hpp"

#include <algorithm>
#include <tuple>

namespace pf::nest {
namespace {

bool lowerLeft(GridPoint a, GridPoint b) {
  return a.Y != b.Y ? a.Y < b.Y : a.X < b.X;
}

bool boxesMeet(const GridBox& a, const GridBox& b) {
  return !a.empty && !b.empty && a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

// Snapshots of a pass's state kept for the passes after it, at most about this many.
constexpr std::size_t SNAPSHOTS = 64;

std::uint64_t orientedCount(const PackProblem& pb) {
  std::uint64_t n = 0;
  for (const auto& s : pb.shapes)
    n += s.orientations.size();
  return n;
}

} // namespace

std::shared_ptr<const NoFit> sharedNoFit(const PackProblem& problem, const OrientedShape& obstacle,
                                         const OrientedShape& moving, NoFitCache& cache) {
  const std::uint64_t count = orientedCount(problem);
  const std::uint64_t key = noFitKey(obstacle, moving, count);
  if (auto found = cache.find(key)) return found;
  if (obstacle.quarterTurns < 0 || moving.quarterTurns < 0)
    return cache.insert(key, std::make_shared<const NoFit>(noFitPolygon(obstacle.obstacle, moving.moving)));
  // Turning both shapes turns their no-fit polygon alike.
  const int relative = (moving.quarterTurns - obstacle.quarterTurns) & 3;
  const std::uint64_t uprightKey = count * count +
                                   (static_cast<std::uint64_t>(obstacle.shape) * problem.shapes.size() +
                                    static_cast<std::uint64_t>(moving.shape)) *
                                       4 +
                                   static_cast<std::uint64_t>(relative);
  auto upright = cache.find(uprightKey);
  if (!upright) {
    const PartShape& a = problem.shapes[static_cast<std::size_t>(obstacle.shape)];
    const PartShape& b = problem.shapes[static_cast<std::size_t>(moving.shape)];
    upright = cache.insert(uprightKey, std::make_shared<const NoFit>(noFitPolygon(
                                           a.uprightObstacle, quarterTurned(b.uprightMoving, relative))));
  }
  if (obstacle.quarterTurns == 0) return cache.insert(key, upright);
  auto turned = std::make_shared<NoFit>();
  turned->polys = quarterTurned(upright->polys, obstacle.quarterTurns);
  turned->box = quarterTurned(upright->box, obstacle.quarterTurns);
  turned->winding = upright->winding;
  return cache.insert(key, std::move(turned));
}

bool betterPass(const PassResult& a, const PassResult& b) {
  if (a.placedArea > b.placedArea + 1e-6) return true;
  if (a.placedArea < b.placedArea - 1e-6) return false;
  return a.usedTop < b.usedTop;
}

Placer::Placer(const PackProblem& problem, NoFitCache& shared)
    : problem_(problem), shared_(shared), shapeCount_(orientedCount(problem)) {}

const NoFit& Placer::noFit(const OrientedShape& obstacle, const OrientedShape& moving) {
  const std::uint64_t key = noFitKey(obstacle, moving, shapeCount_);
  auto it = local_.find(key);
  if (it != local_.end()) return *it->second;
  return *local_.emplace(key, sharedNoFit(problem_, obstacle, moving, shared_)).first->second;
}

bool Placer::clear(const OrientedShape& o, GridPoint at, const std::vector<Placed>& placed) {
  const GridBox box = shifted(o.movingBox, at.X, at.Y);
  // A position strictly inside the no-fit polygon of a neighbour overlaps it, which a point test tells
  // far quicker than an intersection; most positions tried next to a corner are such. The rest, on an
  // edge of one or outside all, are settled by the exact test.
  neighbours_.clear();
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const Placed& p = placed[i];
    if (!boxesOverlap(box, shifted(p.shape->obstacleBox, p.ox, p.oy))) continue;
    if (strictlyInside(noFit(*p.shape, o), GridPoint(at.X - p.ox, at.Y - p.oy))) return false;
    neighbours_.push_back(i);
  }
  std::optional<Polygons> moved;
  for (const std::size_t i : neighbours_) {
    const Placed& p = placed[i];
    if (!moved) moved = shifted(o.moving, at.X, at.Y);
    if (collide(*moved, box, shifted(p.shape->obstacle, p.ox, p.oy),
                shifted(p.shape->obstacleBox, p.ox, p.oy)))
      return false;
  }
  return true;
}

void Placer::update(const OrientedShape& o, Region& region, const std::vector<Placed>& placed) {
  if (!region.ready) {
    // A part that fits the usable width (or height) exactly has a free region of zero width; one grid unit
    // more keeps it a polygon, and every position found is clamped back.
    const GridBox ifr{o.loX, o.loY, std::max(o.hiX, o.loX + 1), std::max(o.hiY, o.loY + 1), false};
    region.polys = {boxPolygon(ifr)};
    region.ready = true;
    region.lowest = GridPoint(ifr.minX, ifr.minY);
  }
  if (region.accounted < placed.size() && !region.polys.empty()) {
    const GridBox rb = boxOf(region.polys);
    ClipperLib::Clipper c;
    bool any = false;
    for (std::size_t i = region.accounted; i < placed.size(); ++i) {
      const NoFit& nf = noFit(*placed[i].shape, o);
      if (!boxesMeet(shifted(nf.box, placed[i].ox, placed[i].oy), rb)) continue;
      c.AddPaths(shifted(nf.polys, placed[i].ox, placed[i].oy), ClipperLib::ptClip, true);
      any = true;
    }
    if (any) {
      c.AddPaths(region.polys, ClipperLib::ptSubject, true);
      Polygons rest;
      c.Execute(ClipperLib::ctDifference, rest, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
      region.polys = std::move(rest);
      region.lowest.reset();
      for (const auto& ring : region.polys) {
        for (const auto& v : ring) {
          if (!region.lowest || lowerLeft(v, *region.lowest)) region.lowest = v;
        }
      }
    }
  }
  region.accounted = placed.size();
  if (region.polys.empty()) region.lowest.reset();
}

std::optional<GridPoint> Placer::position(const OrientedShape& o, const Region& region,
                                          const std::vector<Placed>& placed) {
  const auto clamp = [&](GridPoint p) {
    return GridPoint(std::clamp(p.X, o.loX, o.hiX), std::clamp(p.Y, o.loY, o.hiY));
  };
  std::vector<GridPoint> tried;
  for (int attempt = 0; attempt < 6; ++attempt) {
    std::optional<GridPoint> best;
    for (const auto& ring : region.polys) {
      for (const auto& v : ring) {
        if (best && !lowerLeft(v, *best)) continue;
        if (std::find(tried.begin(), tried.end(), v) != tried.end()) continue;
        best = v;
      }
    }
    if (!best) break;
    tried.push_back(*best);
    // The vertex may be an intersection rounded onto the grid, a unit inside a neighbour: try around it.
    std::vector<GridPoint> around{clamp(*best)};
    for (Coord dy = -1; dy <= 1; ++dy) {
      for (Coord dx = -1; dx <= 1; ++dx) {
        if (dx != 0 || dy != 0) around.push_back(clamp(GridPoint(best->X + dx, best->Y + dy)));
      }
    }
    std::stable_sort(around.begin() + 1, around.end(), lowerLeft);
    for (const auto& p : around) {
      if (clear(o, p, placed)) return p;
    }
  }
  return std::nullopt;
}

void Placer::keep() {
  base_ = last_;
  baseGenome_ = lastGenome_;
}

PassResult Placer::run(const Genome& genome, const Deadline& deadline) {
  const std::size_t n = problem_.itemShape.size();
  PassResult r;
  r.placements.assign(n, std::nullopt);
  std::vector<Placed> placed;
  std::vector<Region> regions(shapeCount_);
  // A pass that begins like the kept one takes over its state where they part, from the last snapshot
  // before that (one every `every` items, so that they stay few on large layouts). The state is the same
  // as if the pass had run from the start, so results do not depend on it.
  const std::size_t every = std::max<std::size_t>(1, n / SNAPSHOTS);
  std::size_t snapshot = 0;
  if (!base_.empty() && baseGenome_.rule == genome.rule && baseGenome_.order.size() == genome.order.size()) {
    const auto orientation = [](const Genome& g, int item) {
      return g.orientation.empty() ? -1 : g.orientation[static_cast<std::size_t>(item)];
    };
    std::size_t same = 0;
    while (same < genome.order.size() && genome.order[same] == baseGenome_.order[same] &&
           orientation(genome, genome.order[same]) == orientation(baseGenome_, genome.order[same]))
      ++same;
    snapshot = std::min(same / every, base_.size() - 1);
  }
  last_.assign(base_.begin(), base_.begin() + static_cast<std::ptrdiff_t>(snapshot));
  if (snapshot > 0) {
    const Snapshot& taken = *base_[snapshot];
    placed = taken.placed;
    regions = taken.regions;
    r = taken.r;
  }
  const std::size_t from = snapshot * every;
  lastGenome_ = genome;
  // Per orientation the lowest corner of its free region is a bound on where it can go: a region only
  // shrinks as parts are placed, and a position is one of its corners. The orientation with the best bound
  // is brought up to date (or checked) first, so orientations that cannot win are never worked on.
  struct Candidate {
    std::tuple<Coord, Coord> key;
    std::size_t orientation;
    enum { Bound, Current, Checked } stage;
    GridPoint at;
  };
  std::vector<Candidate> candidates;
  for (std::size_t k = from; k < genome.order.size(); ++k) {
    const int item = genome.order[k];
    if (k % every == 0) last_.push_back(std::make_shared<const Snapshot>(Snapshot{placed, regions, r}));
    if (deadline.passed()) {
      r.complete = false;
      for (std::size_t rest = k; rest < genome.order.size(); ++rest)
        r.unplaced.push_back(genome.order[rest]);
      break;
    }
    const PartShape& shape =
        problem_.shapes[static_cast<std::size_t>(problem_.itemShape[static_cast<std::size_t>(item)])];
    int only = genome.orientation.empty() ? -1 : genome.orientation[static_cast<std::size_t>(item)];
    if (only >= 0 && (static_cast<std::size_t>(only) >= shape.orientations.size() ||
                      !shape.orientations[static_cast<std::size_t>(only)].fits))
      only = -1;
    const auto keyOf = [&](const OrientedShape& o, GridPoint at) {
      const Coord bottom = genome.rule == PlaceRule::LowestTop ? at.Y + o.rawBox.maxY : at.Y + o.rawBox.minY;
      return std::tuple<Coord, Coord>{bottom, at.X + o.rawBox.minX};
    };
    candidates.clear();
    for (std::size_t oi = 0; oi < shape.orientations.size(); ++oi) {
      if (only >= 0 && static_cast<int>(oi) != only) continue;
      const OrientedShape& o = shape.orientations[oi];
      if (!o.fits) continue;
      Region& region = regions[static_cast<std::size_t>(o.id)];
      if (!region.ready) update(o, region, {});
      if (!region.lowest) continue;
      candidates.push_back(Candidate{
          keyOf(o, *region.lowest), oi,
          region.accounted == placed.size() ? Candidate::Current : Candidate::Bound, *region.lowest});
    }
    std::optional<Placement> best;
    while (!candidates.empty()) {
      const auto c = std::min_element(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
        return std::tie(a.key, a.orientation) < std::tie(b.key, b.orientation);
      });
      const OrientedShape& o = shape.orientations[c->orientation];
      Region& region = regions[static_cast<std::size_t>(o.id)];
      if (c->stage == Candidate::Checked) {
        best = Placement{static_cast<int>(c->orientation), c->at.X, c->at.Y};
        break;
      }
      std::optional<GridPoint> at;
      if (c->stage == Candidate::Bound) {
        update(o, region, placed);
        at = region.lowest;
        c->stage = Candidate::Current;
      } else {
        at = position(o, region, placed);
        c->stage = Candidate::Checked;
      }
      if (!at) {
        candidates.erase(c);
        continue;
      }
      c->key = keyOf(o, *at);
      c->at = *at;
    }
    if (!best) {
      r.unplaced.push_back(item);
      continue;
    }
    const OrientedShape& o = shape.orientations[static_cast<std::size_t>(best->orientation)];
    placed.push_back(Placed{&o, best->ox, best->oy});
    r.placements[static_cast<std::size_t>(item)] = best;
    r.placedArea += shape.netArea;
    r.usedTop = std::max(r.usedTop, best->oy + o.rawBox.maxY);
  }
  return r;
}

} // namespace pf::nest
