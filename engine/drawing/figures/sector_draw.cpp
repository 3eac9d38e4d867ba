/*
 * Turns one developed sector into either a flat drawing or a solid rolled into its cone. The flat
 * path strokes the cut outline with its net arcs and seams and hangs the title and rows on the
 * outline's segments. The solid path makes three grid rows from the piece's columns, lets coneMesh
 * bend them, and picks element lines by comparing column angles.
 */
#include "drawing/figures/sector_draw.hpp"

#include "drawing/mesh.hpp"
#include "drawing/solid.hpp"
#include "drawing/style.hpp"

#include <cmath>

namespace pf::drawing {

std::vector<std::array<double, 4>> segsOf(const std::vector<P2>& pts, bool closed) {
  std::vector<std::array<double, 4>> segs;
  if (pts.size() < 2) return segs;
  segs.reserve(pts.size());
  for (size_t i = 0; i + 1 < pts.size(); ++i)
    segs.push_back({pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y});
  // Two points with `closed` set give the same edge twice, once each way.
  if (closed) segs.push_back({pts.back().x, pts.back().y, pts.front().x, pts.front().y});
  return segs;
}

void sectorDraw(Dwg& d, double sp, const SectorPiece& spc, const std::string& title, const Rows& rows) {
  const Styles st = STY(sp);
  const Style ref = REF(sp);
  d.poly(spc.outline, st.net, true);
  d.poly(spc.netOuter, ref, false);
  d.poly(spc.netInner, ref, false);
  d.line(spc.seam0[0].x, spc.seam0[0].y, spc.seam0[1].x, spc.seam0[1].y, drawnOnly(ref));
  d.line(spc.seam1[0].x, spc.seam1[0].y, spc.seam1[1].x, spc.seam1[1].y, drawnOnly(ref));
  d.hot(segsOf(spc.outline, true), title, rows);
}

Grid sectorRings(const SectorPiece& spc, double phiFull, double tau, double span) {
  std::vector<std::vector<Polar>> rings(3);
  for (const auto& c : spc.cols) {
    rings[0].push_back({c.lo, c.phi});
    rings[1].push_back({(c.lo + c.hi) / 2, c.phi});
    rings[2].push_back({c.hi, c.phi});
  }
  return coneMesh(rings, phiFull, tau, span);
}

Drawing sectorSolid(const SectorPiece& spc, double phiFull, const FigureView& v, double span,
                    const std::vector<double>& thinPhis) {
  const Grid g = sectorRings(spc, phiFull, v.tau, span);
  SolidOpt so;
  so.yaw = v.yaw;
  so.el = v.el;
  // Column j of the grid comes from cols[j], so one index serves both; changing how sectorRings
  // fills its rows breaks this match.
  for (size_t j = 0; j < spc.cols.size(); ++j) {
    const auto& c = spc.cols[j];
    if (c.lap) continue;
    for (double t : thinPhis)
      if (std::fabs(c.phi - t) <= 1e-9) {
        so.thin.push_back({g[0][j], g[1][j], g[2][j]});
        break;
      }
  }
  return solid(g, so, v.frame);
}

// For a = (0, 0), b = (2, 0), c = (1, -1) the sum is 0 * 0 + 1 * 2 = 2, giving 1; a sum of zero
// gives -1.
double awayS(P2 a, P2 b, P2 c) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const P2 mid{(a.x + b.x) / 2 - c.x, (a.y + b.y) / 2 - c.y};
  return mid.x * -dy + mid.y * dx > 0 ? 1 : -1;
}

} // namespace pf::drawing
