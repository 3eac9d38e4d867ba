#pragma once
// The sector-piece builder shared by every family that develops about an apex (reducers, cones, cone
// courses, dome gores): net radii as functions of the development angle, collars along the elements, a lap
// parallel to each seam edge, and the polar-to-drawing map that stands the piece's bisector up the drawing.
#include "kernel/draw_prim.hpp"
#include "kernel/geometry_helpers.hpp"
#include "kernel/p2.hpp"

#include <functional>
#include <utility>
#include <vector>

namespace pf {

// Collars at the large and small end (along the elements) and the lap on each seam edge.
struct Allowances {
  double ab = 0, as = 0, lap = 0;
};

// The net radii from the apex at one development angle.
struct SectorRadii {
  double b = 0; // large end
  double s = 0; // small end
};

struct SectorInput {
  double A = 0; // development angle of the piece (radians)
  // The net large- and small-end radii at angle phi.
  std::function<SectorRadii(double)> radii;
  Allowances al;
  std::vector<double> phis; // sample angles in [0, A], ascending
  // The net radii at each of phis, when the caller works them out in one pass of its own; when empty the
  // radii are asked sample by sample.
  std::vector<SectorRadii> sampleRadii;
  // When false the radii beyond the seams mirror the piece's own edges (right for a piece that closes on
  // itself symmetrically); when true the radii are asked beyond [0, A] as well, so a lap follows the
  // neighbouring piece it overlaps.
  bool continued = false;
  // When true the columns mirror each other about the bisector (phis[k] + phis[last - k] = A, and the laps
  // are cut alike on both seams), so the second half's directions are the first half's reflected.
  bool mirrored = false;
};

struct SectorColumn {
  double phi = 0, lo = 0, hi = 0;
  bool lap = false;
};

struct SectorPiece {
  double A = 0;
  Allowances al;
  std::vector<SectorColumn> cols;
  std::vector<P2> outline; // closed, cut; the large-end edge first, then the small-end edge back
  // Runs of the outline that lie on true circles about the apex: the large- and small-end edges of a piece
  // whose radii are the same at every angle (a right cone's sector, a course panel, a dome gore).
  std::vector<ArcSpan> arcs;
  BBox box; // of the cut piece, its arcs by their true extent
  // Every column has lo >= 0 and hi >= lo: the allowances leave a real piece.
  bool ok = false;
  // The columns, laps included, span a full turn or more: the piece would overlap itself when flat.
  bool overlapsItself = false;
  std::vector<P2> netOuter, netInner; // net arcs over the samples
  P2 seam0[2], seam1[2];              // net seam lines, small end first

  // Polar (rho from the apex, phi from the first seam) to drawing coordinates, bisector pointing up.
  P2 P(double rho, double phi) const;
  // The outline as the closed cut primitive; a piece no longer needed hands its outline over.
  DrawPrim cutGeo() const& { return DrawPrim{LayerKey::Cut, true, outline, {}, arcs}; }
  DrawPrim cutGeo() && { return DrawPrim{LayerKey::Cut, true, std::move(outline), {}, std::move(arcs)}; }
};

SectorPiece sectorPiece(const SectorInput& in);

// Whether the net radii are one pair at every sample, to the bit: the cut ends of such a piece are true arcs.
bool constantRadii(const std::vector<SectorRadii>& net);

// n + 1 equally spaced sample angles over [0, A].
std::vector<double> evenPhis(double A, int n);

// The true bounding box of the net annular sector between rin and rout over angle A, in the piece's drawing
// map. Beyond a half turn the seam ends drop below the apex, which the box follows.
BBox annularSectorBox(double rin, double rout, double A);

// Whether a small-end collar plus lap stays inside the shortest small-end radius (to the kernel tolerance,
// so an allowance equal to it is refused however the radius rounds).
bool smallEndFits(double as, double lap, double shortest);

} // namespace pf
