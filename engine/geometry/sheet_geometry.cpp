/*
 * Assembles the cutting paths of a layout and derives the parts of a flat piece from its entities.
 * orderedPaths fixes the part order, joins the cutting paths and sorts the result; the
 * SheetGeometry constructor runs it on the CUT entities and divides the closed paths into outer
 * contours and holes by nesting depth. Bend lines and marks are picked by layer name, and layout()
 * offers the entities again as a single part for export.
 */
#include "geometry/sheet_geometry.hpp"

#include "base/error.hpp"
#include "geometry/contour_join.hpp"
#include "geometry/cutting_paths.hpp"
#include "geometry/dxf_profile.hpp"
#include "geometry/dxf_reader.hpp"
#include "geometry/primitives.hpp"

namespace pf::geo {

std::vector<Path> orderedPaths(const Layout& layout, const OrderedPathsConfig& config) {
  const std::vector<std::string> partOrder = cutPartOrder(layout, config.cutOrder, config.startCorner);
  CuttingConfig cutting;
  cutting.commonEdge = config.commonEdge;
  cutting.commonEdgeTolerance = config.commonEdgeTolerance;
  cutting.partOrder = partOrder;
  std::vector<Path> paths = joinPaths(cuttingPaths(layout, cutting));
  // Closure and area describe a whole contour, so they are set only after joining; the constructor
  // below relies on both.
  for (auto& p : paths) {
    p.closed = isClosedPath(p);
    p.area = pathArea(p);
  }
  return orderJoinedPaths(std::move(paths), layout, config.cutOrder, partOrder, config.startCorner);
}

namespace {

bool boxHolds(const Bounds& b, Point p) {
  return p.x >= b.minX && p.x <= b.maxX && p.y >= b.minY && p.y <= b.maxY;
}

} // namespace

SheetGeometry::SheetGeometry(SheetGeometryInit g)
    : unit_(std::move(g.unit)), entities_(std::move(g.entities)), annotations_(std::move(g.annotations)) {
  if (unit_ != "mm") throw UserError("SheetGeometry accepts millimeters only; convert to mm first");
  PlacedPart sheet;
  sheet.id = "sheet";
  for (const auto& e : entities_)
    if (e.layer == "CUT") sheet.entities.push_back(e);
  const std::vector<Path> paths = orderedPaths(PartsLayout({std::move(sheet)}));

  // These pointers refer into paths, which must stay unchanged until the loop ends; boxes runs
  // parallel to closed by index.
  std::vector<const Path*> closed;
  std::vector<Bounds> boxes;
  for (const auto& p : paths)
    if (p.closed) {
      closed.push_back(&p);
      boxes.push_back(pathBox(p));
    }
  std::vector<Path> outer, holes;
  for (std::size_t i = 0; i < closed.size(); ++i) {
    // Parity of nesting: a contour inside an odd number of larger contours is a hole.
    const Point probe = closed[i]->segments.front().start;
    // A plate with a hole and an island in the hole gives depths 0, 1 and 2, so the plate and the
    // island are outer contours.
    int depth = 0;
    for (std::size_t j = 0; j < closed.size(); ++j) {
      // Only a strictly larger contour can hold another, so two identical ones do not nest in each
      // other. The box test spares the costlier ray test.
      if (j == i || !(closed[j]->area > closed[i]->area) || !boxHolds(boxes[j], probe)) continue;
      if (insideContours(probe, std::span<const Path>(closed[j], 1))) ++depth;
    }
    (depth % 2 ? holes : outer).push_back(*closed[i]);
  }
  // Supplied contours replace the derived ones, even when the supplied list is empty. The
  // derivation has run by then, so its errors still surface.
  outerContour_ = g.outerContour ? std::move(*g.outerContour) : std::move(outer);
  holes_ = g.holes ? std::move(*g.holes) : std::move(holes);
  if (g.bendLines) {
    bendLines_ = std::move(*g.bendLines);
  } else {
    for (const auto& e : entities_)
      if (e.layer == "BEND") bendLines_.push_back(e);
  }
  if (g.marks) {
    marks_ = std::move(*g.marks);
  } else {
    for (const auto& e : entities_)
      if (e.layer == "MARK" || e.layer == "CENTER" || e.layer == "ROLL") marks_.push_back(e);
  }
}

SheetGeometry SheetGeometry::fromDxf(std::string_view text) {
  DxfDocument doc = parseDxfR12(text);
  SheetGeometryInit g;
  g.entities = std::move(doc.entities);
  // The unit keeps its "mm" default, which the constructor requires.
  g.annotations = std::move(doc.annotations);
  return SheetGeometry(std::move(g));
}

PartsLayout SheetGeometry::layout(const std::string& profile) const {
  PlacedPart part;
  part.id = "sheet";
  part.entities = DXFProfile(profile).filter(entities_);
  return PartsLayout({std::move(part)});
}

SheetGeometry createSheetGeometry(SheetGeometryInit g) {
  return SheetGeometry(std::move(g));
}

} // namespace pf::geo
