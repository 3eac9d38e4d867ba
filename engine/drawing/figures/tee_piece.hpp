#pragma once
// The tee and mitre figures: the whole cut strip (flat, with station lines, trimmed stock and numbered
// dimensions, or rolled into the branch resting on the header in 3D) and the plate with its elliptical hole.
#include "catalog/figure_hook.hpp"
#include "drawing/drawing_frame.hpp"
#include "drawing/mesh.hpp"
#include "kernel/p2.hpp"

#include <functional>
#include <string>
#include <vector>

namespace pf::drawing {

using NumText = std::function<std::string(double)>;

struct TeePieceInput {
  double C = 0;                               // circumference (net strip length)
  double lap = 0;                             // girth seam lap at each end
  double W = 0;                               // cut width, laps included
  double sheetH = 0;                          // stock height
  std::vector<double> stHt, stCut;            // per station: cut height and cutoff
  std::function<double(double)> ht, cut;      // per position x along the strip
  std::function<P3(double psi, double y)> pt; // the rolled surface
  double surfR = 0;
  std::vector<int> seq; // station met at each element line
  double pitch = 0;
  std::function<std::string(int)> lab;
  bool showCut = false; // tees: the trimmed stock and the cutoffs are shown
  double mainR = 0;     // tees: header radius of the 3D sketch
  std::string pieceName = "Cut piece";
  std::string hName = "Cut height";
  std::string lowName = "Tee length";
  std::vector<P2> outline; // closed cut outline, y down (heights negative)
  std::vector<double> xs;  // its sample positions along the strip, first to last
  NumText fmt;             // the application's length text
};

// Vertical stretch of a long thin strip so that it stays legible (1 = none).
int teeStretch(double W, double sheetH);

// The five rows of the strip (free end to cut curve) morphed by tau from flat to rolled.
Grid teeRollRows(const TeePieceInput& o, double tau);

// Flat figure for tau ≤ 0.001, else the rolled piece in the given view.
Drawing teePiece(const TeePieceInput& o, const FigureView& view);

struct MiterPlaneInput {
  double W = 0, H = 0; // plate length and width
  double major = 0, minor = 0, margin = 0;
  std::vector<P2> box, hole; // closed outlines, y down
  NumText fmt;
};

Drawing miterPlane(const MiterPlaneInput& p, const DrawingFrame& frame = {});

} // namespace pf::drawing
