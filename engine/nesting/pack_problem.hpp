#pragma once
// What one automatic nesting run packs: each distinct part geometry in each allowed orientation, as the
// integer shapes the placement works with, and the offsets that keep it on the sheet.
#include "nesting/grid.hpp"
#include "nesting/outline.hpp"

#include <memory>
#include <vector>

namespace pf::nest {

// Shapes with more vertices than this are replaced by a coarser shape that still contains them, so that
// the no-fit polygons of arc-rich parts stay small: the tolerance starts at COARSE_TOLERANCE and doubles up
// to 0.4 % of the shape's diagonal (at most 1 mm) until the shape is small enough. The coarse shape stands
// off the exact one by at most twice its tolerance.
inline constexpr std::size_t SHAPE_VERTEX_LIMIT = 48;
inline constexpr double COARSE_TOLERANCE = 0.03;

struct OrientedShape {
  int id = 0;    // unique within the problem: the key of its no-fit polygons
  int shape = 0; // its index in PackProblem::shapes
  double angle = 0;
  int quarterTurns = -1; // 0–3: `angle` is a whole number of quarter turns and the polygons below are the
                         // shape's `upright` ones turned exactly; -1: any other angle
  bool fits = false;     // the part fits the usable sheet in this orientation
  Polygons raw;          // the outline at this angle and the part's mirror flags, dx = dy = 0
  GridBox rawBox;
  Polygons obstacle; // what later parts keep clear of: the outline, holes oriented clockwise
  GridBox obstacleBox;
  Polygons moving; // the outline grown by the spacing, outer loops only: what keeps clear of obstacles
  GridBox movingBox;
  Coord loX = 0, hiX = 0, loY = 0, hiY = 0; // allowed offsets, inclusive
};

struct PartShape {
  std::vector<OrientedShape> orientations; // in the order of the rotation list
  // The shape at 0° (with the part's mirror flags) that the orientations at quarter turns are turned from;
  // empty when no angle of the rotation list is one.
  Polygons uprightObstacle, uprightMoving;
  double area = 0;    // mm², holes included (the ordering size)
  double netArea = 0; // mm², holes excluded (what the sheet gains)
  Coord maxSide = 0;  // larger side of the untransformed outline box
};

struct PackProblem {
  std::vector<PartShape> shapes; // distinct geometries
  std::vector<int> itemShape;    // per item: its index in `shapes`
  std::size_t rotationCount = 0;
  Coord sheetWidth = 0, sheetHeight = 0;
};

struct PackInput {
  const Outline* outline;
  bool mirrorX = false, mirrorY = false;
};

// Builds the shapes for the items (identical outlines with the same mirror flags share one), the rotation
// list, the spacing and margin (mm) and the sheet (mm).
PackProblem makePackProblem(const std::vector<PackInput>& items, const std::vector<double>& rotations,
                            double spacing, double margin, double width, double height);

// A polygon set whose rings are at most 2 × `tolerance` off those of `proper` and that contains it; the
// input when the result would not contain it. `proper`: outer loops counterclockwise, holes clockwise.
Polygons coarseShape(const Polygons& proper, double tolerance);
// The shape itself when it has at most SHAPE_VERTEX_LIMIT vertices, else the smallest coarse shape.
Polygons smallShape(const Polygons& proper);

} // namespace pf::nest
