/*
 * Prepares the shapes a packing run works with. Items with the same outline and mirror flags share
 * one shape, and each shape gets one orientation per requested rotation. An orientation passes
 * through a fixed chain: the outline is transformed, turned into properly wound loops, reduced to
 * fewer vertices as an obstacle, and then grown by the spacing as the moving shape. Reductions go
 * outward, so simplified shapes may waste a little room but do not hide an overlap beyond grid
 * rounding.
 */
#include "nesting/pack_problem.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

namespace pf::nest {
namespace {

std::size_t vertexCount(const Polygons& p) {
  std::size_t n = 0;
  for (const auto& r : p)
    n += r.size();
  return n;
}

// Squared distance of p from the segment a–b, in grid units².
double segmentDistance2(GridPoint p, GridPoint a, GridPoint b) {
  const double vx = static_cast<double>(b.X - a.X), vy = static_cast<double>(b.Y - a.Y);
  const double wx = static_cast<double>(p.X - a.X), wy = static_cast<double>(p.Y - a.Y);
  const double len2 = vx * vx + vy * vy;
  double t = len2 > 0 ? (wx * vx + wy * vy) / len2 : 0;
  // Clamping measures a point beyond an end to that end: for a = (0,0), b = (10,0), p = (13,4), t
  // drops from 1.3 to 1 and the result is 9 + 16 = 25.
  t = std::clamp(t, 0.0, 1.0);
  const double dx = wx - t * vx, dy = wy - t * vy;
  return dx * dx + dy * dy;
}

// Keeps the vertices of a closed ring that a Douglas–Peucker pass with this tolerance (grid units) needs.
Polygon reduceRing(const Polygon& ring, double tol) {
  const std::size_t n = ring.size();
  if (n <= 4) return ring;
  // Split the ring at its first vertex and the vertex farthest from it.
  std::size_t far = 0;
  // Starting below zero makes the first candidate win even if the vertices coincide, so far is at
  // least 1 and both halves are valid spans.
  double best = -1;
  for (std::size_t i = 1; i < n; ++i) {
    const double dx = static_cast<double>(ring[i].X - ring[0].X),
                 dy = static_cast<double>(ring[i].Y - ring[0].Y);
    if (dx * dx + dy * dy > best) {
      best = dx * dx + dy * dy;
      far = i;
    }
  }
  std::vector<char> keep(n, 0);
  keep[0] = keep[far] = 1;
  const double tol2 = tol * tol;
  // The second span ends at n, which stands for vertex 0 again; b % n fetches the point while the
  // loop below still counts up to n.
  std::vector<std::pair<std::size_t, std::size_t>> stack{{0, far}, {far, n}};
  while (!stack.empty()) {
    const auto [a, b] = stack.back();
    stack.pop_back();
    const GridPoint pa = ring[a], pb = ring[b % n];
    // A span without inner vertices keeps -1 and is not split further, which ends the work on it.
    double worst = -1;
    std::size_t at = a;
    for (std::size_t i = a + 1; i < b; ++i) {
      const double d = segmentDistance2(ring[i], pa, pb);
      if (d > worst) {
        worst = d;
        at = i;
      }
    }
    if (worst > tol2) {
      keep[at] = 1;
      stack.push_back({a, at});
      stack.push_back({at, b});
    }
  }
  Polygon out;
  for (std::size_t i = 0; i < n; ++i) {
    if (keep[i]) out.push_back(ring[i]);
  }
  // A ring thinner than the tolerance can shrink to its two split points, which is no polygon, so
  // the original is kept.
  return out.size() >= 3 ? out : ring;
}

// Even-odd input may have holes wound like outer contours. The union rewinds them, outer loops
// counterclockwise and holes clockwise, which the offsets, outerLoops and the non-zero fills rely
// on.
Polygons properOf(const Polygons& evenOdd) {
  ClipperLib::Clipper c;
  c.AddPaths(evenOdd, ClipperLib::ptSubject, true);
  Polygons out;
  c.Execute(ClipperLib::ctUnion, out, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  return out;
}

Polygons outerLoops(const Polygons& p) {
  Polygons out;
  for (const auto& r : p) {
    if (ClipperLib::Orientation(r)) out.push_back(r);
  }
  return out;
}

// The result is in square grid units, not mm², so it can be compared with a vertex count.
double uncoveredArea(const Polygons& inner, const Polygons& outer) {
  ClipperLib::Clipper c;
  c.AddPaths(inner, ClipperLib::ptSubject, true);
  c.AddPaths(outer, ClipperLib::ptClip, true);
  Polygons rest;
  c.Execute(ClipperLib::ctDifference, rest, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  double a = 0;
  for (const auto& r : rest)
    a += std::fabs(ClipperLib::Area(r));
  return a;
}

// Compares vertex by vertex: the same contour started at another vertex counts as different, which
// costs a second shape but gives no wrong result.
bool samePolys(const Polygons& a, const Polygons& b) {
  return a == b;
}

// 0–3 for an angle (degrees) that is a whole number of quarter turns, else -1.
int quarterTurnsOf(double angle) {
  const double turns = std::round(angle / 90);
  // The size limit keeps the cast below in range. Adding 4 handles negative turns: -90 gives -1,
  // then 3, and 450 gives 5, then 1.
  if (std::fabs(angle - 90 * turns) > 1e-9 || std::fabs(turns) > 1e9) return -1;
  return static_cast<int>(((static_cast<long long>(turns) % 4) + 4) % 4);
}

} // namespace

// Grows the shape by the tolerance first and then removes vertices, so that the reduced boundary
// stays outside the original. If the check at the end finds too much of the original uncovered,
// the original is returned.
Polygons coarseShape(const Polygons& proper, double tolerance) {
  // Every point of a mitred offset lies at least `tolerance` outside the shape; a reduction that moves the
  // boundary by at most that much therefore never cuts into it.
  const double tol = tolerance * NEST_SCALE;
  ClipperLib::ClipperOffset off(2);
  off.AddPaths(proper, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
  Polygons grown;
  off.Execute(grown, tol);
  Polygons reduced;
  for (const auto& r : grown)
    reduced.push_back(reduceRing(r, tol));
  // Removing vertices can make loops cross; the union resolves that before the coverage check.
  Polygons clean;
  ClipperLib::SimplifyPolygons(reduced, clean, ClipperLib::pftNonZero);
  // One grid cell per vertex is rounding; anything more means the reduction cut into the shape.
  if (clean.empty() || uncoveredArea(proper, clean) > static_cast<double>(vertexCount(proper))) return proper;
  return clean;
}

Polygons smallShape(const Polygons& proper) {
  if (vertexCount(proper) <= SHAPE_VERTEX_LIMIT) return proper;
  const GridBox b = boxOf(proper);
  const double diagonal = std::hypot(toMm(b.width()), toMm(b.height()));
  // The cap is 0.4 % of the diagonal but at most 1 mm, unless the starting tolerance is larger: a
  // 100 mm diagonal allows 0.4 mm, and from 250 mm on it is 1 mm.
  const double most = std::max(COARSE_TOLERANCE, std::min(1.0, 0.004 * diagonal));
  Polygons best = proper;
  // Every try starts from the full shape, so errors do not add up. From 0.05 with a cap of 0.3 the
  // steps would be 0.05, 0.1, 0.2, 0.3. At the cap the result is accepted even if it is still over
  // the vertex limit.
  for (double tol = COARSE_TOLERANCE;; tol *= 2) {
    const double t = std::min(tol, most);
    best = coarseShape(proper, t);
    if (vertexCount(best) <= SHAPE_VERTEX_LIMIT || t >= most) break;
  }
  return best;
}

// The outline grown by the spacing with squared corners: it contains the round-cornered growth, so the
// spacing holds everywhere, and a corner costs two vertices instead of an arc.
Polygons grownShape(const Polygons& outer, double spacing) {
  ClipperLib::ClipperOffset off(2);
  off.AddPaths(outer, ClipperLib::jtSquare, ClipperLib::etClosedPolygon);
  Polygons grown;
  off.Execute(grown, spacing * NEST_SCALE);
  Polygons merged;
  ClipperLib::SimplifyPolygons(grown, merged, ClipperLib::pftNonZero);
  return merged;
}

// seen and pb.shapes grow together, so an index into one is valid for the other, and itemShape
// maps each input item to that index. Orientation ids run on across shapes: with 4 rotations,
// shape 2 at rotation 1 has id 9.
PackProblem makePackProblem(const std::vector<PackInput>& items, const std::vector<double>& rotations,
                            double spacing, double margin, double width, double height) {
  PackProblem pb;
  pb.rotationCount = rotations.size();
  pb.sheetWidth = toGrid(width);
  pb.sheetHeight = toGrid(height);
  const Coord edge = toGrid(margin + spacing);
  const double grow = spacing;
  std::vector<PackInput> seen;
  int nextId = 0;
  for (const auto& item : items) {
    int found = -1;
    for (std::size_t s = 0; s < seen.size(); ++s) {
      if (seen[s].mirrorX == item.mirrorX && seen[s].mirrorY == item.mirrorY &&
          samePolys(seen[s].outline->polys, item.outline->polys)) {
        found = static_cast<int>(s);
        break;
      }
    }
    if (found >= 0) {
      pb.itemShape.push_back(found);
      continue;
    }
    PartShape ps;
    ps.area = item.outline->area;
    // Here holes subtract, unlike in area: a 100 x 100 plate with a 20 x 20 hole has 9600 net
    // against 10400.
    ps.netArea = std::fabs(signedAreaMm2(properOf(item.outline->polys)));
    ps.maxSide = std::max(item.outline->box.width(), item.outline->box.height());
    const auto at = [&](double angle) {
      OrientedShape o;
      o.angle = angle;
      geo::Transform t;
      t.angle = angle;
      t.mirrorX = item.mirrorX;
      t.mirrorY = item.mirrorY;
      o.raw = transformPolys(item.outline->polys, t);
      // The obstacle keeps its holes so that other parts can lie in them. The spacing goes on the
      // moving shape alone; growing both would double the gap between two parts.
      o.obstacle = smallShape(properOf(o.raw));
      o.moving = outerLoops(o.obstacle);
      if (grow > 0) o.moving = outerLoops(grownShape(outerLoops(o.obstacle), grow));
      // Growth and reduction can close a notch into a hole, and noFitPolygon accepts outer loops
      // only for the moving shape.
      o.moving = outerLoops(smallShape(o.moving));
      return o;
    };
    std::optional<OrientedShape> upright;
    for (const double angle : rotations) {
      const int turns = quarterTurnsOf(angle);
      OrientedShape o;
      if (turns >= 0) {
        // Built at the first quarter turn and reused, so rotations of 0, 90, 180 and 270 run the
        // costly offsets once.
        if (!upright) upright = at(0);
        o.raw = quarterTurned(upright->raw, turns);
        o.obstacle = quarterTurned(upright->obstacle, turns);
        o.moving = quarterTurned(upright->moving, turns);
        o.angle = angle;
        o.quarterTurns = turns;
      } else {
        o = at(angle);
      }
      o.id = nextId++;
      o.shape = static_cast<int>(pb.shapes.size());
      o.rawBox = boxOf(o.raw);
      o.obstacleBox = boxOf(o.obstacle);
      o.movingBox = boxOf(o.moving);
      // Limits for the reference point, taken from the unsimplified box so that simplification
      // costs no room at the sheet edge. With a sheet width of 1000, an edge of 8 and a box from
      // -20 to 80, x runs from 28 to 912.
      o.loX = edge - o.rawBox.minX;
      o.hiX = pb.sheetWidth - edge - o.rawBox.maxX;
      o.loY = edge - o.rawBox.minY;
      o.hiY = pb.sheetHeight - edge - o.rawBox.maxY;
      // Equal limits still fit, with one position on that axis. Orientations that do not fit are
      // stored too, so their order matches the rotations.
      o.fits = o.loX <= o.hiX && o.loY <= o.hiY;
      ps.orientations.push_back(std::move(o));
    }
    // Moved out only after the loop, because each quarter turn reads from it.
    if (upright) {
      ps.uprightObstacle = std::move(upright->obstacle);
      ps.uprightMoving = std::move(upright->moving);
    }
    seen.push_back(item);
    pb.itemShape.push_back(static_cast<int>(pb.shapes.size()));
    pb.shapes.push_back(std::move(ps));
  }
  return pb;
}

} // namespace pf::nest
