#pragma once
// SheetGeometry: the one millimetre representation of a flat piece that every drawing, export, work order
// and nesting part is built from, and orderedPaths, the assembly of a layout's cutting paths.
#include "geometry/cut_order.hpp"
#include "geometry/layout.hpp"
#include "geometry/types.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pf::geo {

struct OrderedPathsConfig {
  bool commonEdge = false;
  std::optional<double> commonEdgeTolerance;
  std::optional<std::string> startCorner;
  CutOrder cutOrder;
};

// Part order, path assembly (with common-edge removal), contour joining, closure and area, cut order and
// orientation: the cutting paths of a layout in the order they are cut.
std::vector<Path> orderedPaths(const Layout& layout, const OrderedPathsConfig& config = {});

// What a SheetGeometry is made from; the contours, bend lines and marks are derived unless supplied.
struct SheetGeometryInit {
  std::string unit = "mm";
  std::vector<Entity> entities;
  std::vector<Annotation> annotations;
  std::optional<std::vector<Path>> outerContour;
  std::optional<std::vector<Path>> holes;
  std::optional<std::vector<Entity>> bendLines;
  std::optional<std::vector<Entity>> marks;
};

class SheetGeometry {
public:
  // Fails with "SheetGeometry accepts millimeters only; convert to mm first" for any other unit.
  explicit SheetGeometry(SheetGeometryInit g);
  // The file's entities and annotations with their layers as they are in the file.
  static SheetGeometry fromDxf(std::string_view text);

  const std::string& unit() const { return unit_; }
  const std::vector<Entity>& entities() const { return entities_; }
  const std::vector<Annotation>& annotations() const { return annotations_; }
  const std::vector<Path>& outerContour() const { return outerContour_; }
  const std::vector<Path>& holes() const { return holes_; }
  const std::vector<Entity>& bendLines() const { return bendLines_; }
  const std::vector<Entity>& marks() const { return marks_; }

  // The drawing adapter sets the texts right after construction; nothing else changes a SheetGeometry.
  void setAnnotations(std::vector<Annotation> a) { annotations_ = std::move(a); }

  // One placed part, id "sheet", with the entities that DXFProfile(profile) keeps ("manual" by default).
  PartsLayout layout(const std::string& profile = "manual") const;

private:
  std::string unit_;
  std::vector<Entity> entities_;
  std::vector<Annotation> annotations_;
  std::vector<Path> outerContour_;
  std::vector<Path> holes_;
  std::vector<Entity> bendLines_;
  std::vector<Entity> marks_;
};

SheetGeometry createSheetGeometry(SheetGeometryInit g);

} // namespace pf::geo
