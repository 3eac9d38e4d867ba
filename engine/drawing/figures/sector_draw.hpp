#pragma once
// Pieces shared by the sector figures (reducers, cones, cone courses, dome gores): the cut outline over
// its net outline, the piece rolled into its cone, and which side of a line faces away from a point.
#include "catalog/figure_hook.hpp"
#include "drawing/drawing_frame.hpp"
#include "drawing/dwg.hpp"
#include "drawing/mesh.hpp"
#include "drawing/style.hpp"
#include "kernel/sector_piece.hpp"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pf::drawing {

using Rows = std::vector<std::pair<std::string, std::string>>;
using NumText = std::function<std::string(double)>;

// The style drawn on screen but never exported (a line along an edge already cut, or one for people).
inline Style drawnOnly(Style st) {
  st.exportLayer = std::nullopt;
  return st;
}

// The cut outline in `net`, the net arcs and seams as reference lines (never exported) and a hot spot on
// the cut outline with its title and rows.
void sectorDraw(Dwg& d, double sp, const SectorPiece& spc, const std::string& title, const Rows& rows);

// The piece rolled into its cone: three rings per column (lo, mean, hi), laps included. phiFull is the
// angle of the whole development, span that of the piece shown (<= 0: phiFull); the columns at thinPhis
// are drawn as element lines.
Drawing sectorSolid(const SectorPiece& spc, double phiFull, const FigureView& v, double span = 0,
                    const std::vector<double>& thinPhis = {});
// The grid sectorSolid rolls: rows lo, mean and hi, one column per column of the piece.
Grid sectorRings(const SectorPiece& spc, double phiFull, double tau, double span = 0);

// +1 when the midpoint of a -> b lies on the side of its left normal (-dy, dx) as seen from c, else -1.
double awayS(P2 a, P2 b, P2 c);

// The segments of a polyline, for a hot spot.
std::vector<std::array<double, 4>> segsOf(const std::vector<P2>& pts, bool closed = false);

} // namespace pf::drawing
