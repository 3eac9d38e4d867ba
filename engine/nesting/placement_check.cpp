/*
 * Tests whether a part may stand at a given pose, turns or mirrors parts about the centre of their
 * bounding box, and finds cutting segments that two placed parts share. The pose test works on
 * grid polygons from the nesting outline, while the in-place changes and the shared edges use the
 * parts' geometric entities. Both placement tests end in canPlacePose, which changes nothing and
 * returns the first conflict as text. The in-place changes run through poseInPlace, which works
 * out the offsets, and applyInPlace stores the result through apply. Unknown ids and invalid
 * numbers throw a UserError.
 */
#include "base/error.hpp"
#include "base/js_number.hpp"
#include "geometry/cutting_paths.hpp"
#include "geometry/primitives.hpp"
#include "nesting/nesting_layout.hpp"

#include <cmath>

namespace pf::nest {
namespace {

geo::Point boxCentre(const geo::Bounds& b) {
  return geo::Point{(b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2};
}

geo::Bounds placedBox(const std::vector<geo::Entity>& entities, const geo::Transform& t) {
  std::vector<geo::Entity> moved;
  moved.reserve(entities.size());
  for (const auto& e : entities)
    moved.push_back(geo::transformEntity(e, t));
  return geo::bounds(moved);
}

} // namespace

PlacementCheck NestingLayout::canPlace(const std::string& id, double dx, double dy,
                                       const PlaceOptions& options) const {
  const PartRecord* p = part(id);
  if (!p) throw UserError("Part not found: " + id);
  if (options.angle && !std::isfinite(*options.angle)) throw UserError("Angle must be a finite number");
  // Starting from the stored transform keeps the mirror flags, and the angle too when the options
  // give none.
  geo::Transform target = p->transform;
  target.dx = dx;
  target.dy = dy;
  if (options.angle) target.angle = *options.angle;
  return canPlacePose(id, target, options.gap);
}

PlacementCheck NestingLayout::canPlacePose(const std::string& id, const geo::Transform& target,
                                           std::optional<double> gap) const {
  const PartRecord* p = part(id);
  if (!p) throw UserError("Part not found: " + id);
  if (!std::isfinite(target.dx) || !std::isfinite(target.dy))
    throw UserError("Position must be a finite number");
  const double spacing = gap ? *gap : gap_;
  if (!std::isfinite(spacing) || spacing < 0)
    throw UserError("Part spacing must be a non-negative number in mm");
  if (!std::isfinite(target.angle)) throw UserError("Angle must be a finite number");

  const auto outline = outlineOf(*p);
  const Polygons raw = transformPolys(outline->polys, target);
  const GridBox box = boxOf(raw);

  // A sheet with a zero width or height has no boundary to test. The ungrown box is compared, so
  // the spacing does not apply to the sheet edges.
  if (stock_.width > 0 && stock_.height > 0) {
    // In grid units, not mm: it absorbs floating-point error in the scaled sheet size and is far
    // below one grid step.
    const double slack = 0.001;
    const double w = stock_.width * NEST_SCALE, h = stock_.height * NEST_SCALE;
    if (static_cast<double>(box.minX) < -slack || static_cast<double>(box.minY) < -slack ||
        static_cast<double>(box.maxX) > w + slack || static_cast<double>(box.maxY) > h + slack)
      return PlacementCheck{false, "Outside sheet boundary (sheet size " + jsNumber(stock_.width) + "×" +
                                       jsNumber(stock_.height) + " mm)"};
  }

  // The moving part alone grows, by the full spacing, and is tested against ungrown neighbours.
  // With 5 mm spacing and a 4 mm gap, the grown outline reaches 1 mm into the neighbour.
  const Polygons grown = spacing > 0 ? offsetPolys(raw, spacing) : raw;
  const GridBox grownBox = boxOf(grown);
  Polygons current, currentGrown;
  GridBox currentGrownBox;
  bool haveCurrent = false;

  for (const auto& other : parts_) {
    if (other.id == id) continue;
    const auto otherOutline = outlineOf(other);
    const Polygons otherRaw = transformPolys(otherOutline->polys, other.transform);
    const GridBox otherBox = boxOf(otherRaw);
    if (!boxesOverlap(grownBox, otherBox) || !collide(grown, grownBox, otherRaw, otherBox)) continue;
    const bool overlap = collide(raw, box, otherRaw, otherBox);
    // A pair already closer than the spacing, but not overlapping, does not block the move. With 5
    // mm spacing, a part now 3 mm from its neighbour may go to 2 mm, but not onto it. If the two
    // overlap now, ending 2 mm apart is still refused.
    if (!overlap && spacing > 0) {
      // The current pose is the same for every neighbour, so its polygons are built once, when
      // first needed.
      if (!haveCurrent) {
        current = transformPolys(outline->polys, p->transform);
        currentGrown = offsetPolys(current, spacing);
        currentGrownBox = boxOf(currentGrown);
        haveCurrent = true;
      }
      const bool wasClose = collide(currentGrown, currentGrownBox, otherRaw, otherBox);
      const bool wasOverlapping = collide(current, boxOf(current), otherRaw, otherBox);
      if (wasClose && !wasOverlapping) continue;
    }
    if (overlap) return PlacementCheck{false, "Align with " + other.id + " overlaps"};
    return PlacementCheck{false, "Align with " + other.id + " is too close; spacing less than " +
                                     jsNumber(spacing) + " mm"};
  }
  return PlacementCheck{};
}

namespace {

// The transform with the patch's angle and mirror flags whose placed box keeps the centre it had.
geo::Transform poseInPlace(const PartRecord& p, const TransformPatch& patch) {
  const geo::Point before = boxCentre(placedBox(p.entities, p.transform));
  geo::Transform t = p.transform;
  if (patch.angle) t.angle = *patch.angle;
  if (patch.mirrorX) t.mirrorX = *patch.mirrorX;
  if (patch.mirrorY) t.mirrorY = *patch.mirrorY;
  if (!std::isfinite(t.angle)) throw UserError("Transform parameters must be finite numbers");
  // With zero offsets the second box shows where angle and mirroring alone put the centre; the
  // difference is the offset needed. If the centre was at (5, 2) and now falls at (-2, 5), the
  // offsets become 7 and -3. Any dx or dy in the patch is ignored.
  t.dx = 0;
  t.dy = 0;
  const geo::Point after = boxCentre(placedBox(p.entities, t));
  t.dx = before.x - after.x;
  t.dy = before.y - after.y;
  return t;
}

} // namespace

// Computes the turned pose without storing it; the mirror flags stay as they are.
geo::Transform inPlacePose(const PartRecord& part, double angle) {
  TransformPatch patch;
  patch.angle = angle;
  return poseInPlace(part, patch);
}

const PartRecord& NestingLayout::applyInPlace(const std::string& id, const TransformPatch& patch) {
  const PartRecord* p = part(id);
  if (!p) throw UserError("Part not found: " + id);
  const geo::Transform t = poseInPlace(*p, patch);
  // The offsets must be stored together with the angle and flags, since they hold the centre for
  // that combination alone.
  TransformPatch full;
  full.angle = t.angle;
  full.mirrorX = t.mirrorX;
  full.mirrorY = t.mirrorY;
  full.dx = t.dx;
  full.dy = t.dy;
  return apply(id, full);
}

const PartRecord& NestingLayout::rotateInPlace(const std::string& id, double angle) {
  TransformPatch patch;
  patch.angle = angle;
  return applyInPlace(id, patch);
}

const PartRecord& NestingLayout::mirrorInPlace(const std::string& id, const std::string& axis) {
  if (axis != "x" && axis != "y") throw UserError("Mirror axis must be x or y");
  const PartRecord* p = part(id);
  if (!p) throw UserError("Part not found: " + id);
  TransformPatch patch;
  // The flag is toggled, not set, so mirroring twice on the same axis restores it.
  if (axis == "x")
    patch.mirrorX = !p->transform.mirrorX;
  else
    patch.mirrorY = !p->transform.mirrorY;
  return applyInPlace(id, patch);
}

std::vector<CommonEdge> NestingLayout::commonEdges(double tol) const {
  if (!std::isfinite(tol) || !(tol > 0)) throw UserError("Common-line tolerance must be a positive number");
  const auto all = placed();
  std::vector<std::vector<geo::Segment>> cut(all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    for (const auto& e : all[i].entities) {
      if (e.layer == "CUT") geo::appendSegments(e, cut[i]);
    }
  }
  std::vector<CommonEdge> out;
  for (std::size_t i = 0; i < all.size(); ++i) {
    // Starting at i + 1 visits each pair of parts once and never compares a part with itself.
    for (std::size_t j = i + 1; j < all.size(); ++j) {
      for (const auto& a : cut[i]) {
        for (const auto& b : cut[j]) {
          for (const auto& r : geo::overlappingRanges(a, b, tol)) {
            // Copying the segment of the first part keeps its other fields; the ends are then cut
            // back to the shared range. One pair of parts can yield several edges.
            geo::Segment s = a;
            s.start = geo::along(a, r[0]);
            s.end = geo::along(a, r[1]);
            out.push_back(CommonEdge{all[i].id, all[j].id, {s.start, s.end}, s});
          }
        }
      }
    }
  }
  return out;
}

} // namespace pf::nest
