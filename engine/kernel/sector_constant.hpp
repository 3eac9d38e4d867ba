#pragma once
// The sector piece of constant radii: a right cone's fan, a course panel, a dome gore. The same piece the
// general builder makes from constant radii, point for point to rounding, without asking for the radii
// column by column: both seams share their lap offsets, the second half of the piece reflects the first
// across the bisector, the samples turn by one step, and a piece that is only cut leaves out what only its
// figure reads.
#include "kernel/sector_piece.hpp"

namespace pf {

struct ConstantSector {
  double A = 0;             // development angle of the piece (radians)
  double rout = 0, rin = 0; // net large- and small-end radii from the apex
  Allowances al;
  int samples = 1; // equal steps over [0, A]
};

// What of the piece is built: everything, or the cut outline with its arcs, box and checks (ok,
// overlapsItself) alone, for a piece that is cut but not drawn.
enum class SectorParts { All, Cut };

SectorPiece constantSectorPiece(const ConstantSector& s, SectorParts parts = SectorParts::All);

} // namespace pf
