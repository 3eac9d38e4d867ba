#pragma once
// Dished vessel heads jacketed with gores (petals) laid out along the head's meridian, their cut gore
// (trimmed at the apex hole, extended straight at the base, punched with rivet holes in pairs along both
// edges and one centred near the apex), and the full circle blank. Pure; lengths in whatever unit the
// dimensions are in, y down.
#include "kernel/draw_prim.hpp"
#include "kernel/p2.hpp"

#include <optional>
#include <vector>

namespace pf {

struct HeadInput {
  double C = 0;       // base circumference
  double rise = 0;    // crown rise
  int gores = 3;      // N
  int segs = 15;      // meridional segments
  double hole = 0;    // apex hole diameter
  double edge = 0;    // side seam lap
  double stretch = 0; // added to each stretched segment
  int sf = 0;         // segments stretched from the pole; 0 = all
  double narrow = 0;  // apex end taper trim
};

struct HeadModel {
  double R = 0, h = 0;
  std::vector<P2> pts;           // meridian nodes from the pole (x radius, y height)
  std::vector<double> seg;       // segment lengths, stretch included
  std::vector<double> acc;       // from node m to the base
  std::vector<double> fromS;     // from the pole to node m
  std::vector<double> w;         // gore half width at node m
  double total = 0;              // gore length
  std::optional<double> holeCut; // cut off at the pole for the hole; none when the hole is too large
  double bigW = 0, bigNet = 0, holeW = 0, smallW = 0;
  int gores = 3;
};

HeadModel calcHead(const HeadInput& in);

struct HeadCutInput {
  double ext = 0; // straight base extension
  double hd = 0;  // hole diameter
  int hn = 0;     // hole divisions
  double gap = 0; // hole edge inset
  double tip = 0; // centred hole from the apex cut line (0 = none)
};

struct HoleRow {
  int k = 0;        // numbered from 1
  double d = 0;     // from the base end
  double x = 0;     // from the pole
  double w = 0;     // half width there
  double y = 0;     // hole centre from the centre line
  bool mid = false; // the one centred hole near the apex
  bool ok = false;  // usable: the holes fit inside the piece
};

struct HeadCut {
  double tot = 0, cut = 0, Lrem = 0, s = 0;
  std::vector<HoleRow> rows;
  std::vector<HoleRow> holes; // the usable rows
  std::vector<P2> outline;    // from the pole's frame (x from the pole), closed
  double cutW = 0, bigW = 0, ext = 0, tip = 0;
  double hd = 0;
};

// The gore's half width at a distance x from the pole, the base half width beyond the gore.
double headWidthAt(const HeadModel& m, double x);
// Needs the model's holeCut.
HeadCut headCut(const HeadModel& m, const HeadCutInput& in);
// The number of holes in the usable rows: two per pair row, one for the centred row.
int headHoleCount(const HeadCut& c);

struct HeadFlatOptions {
  bool cutView = false;
  bool holes = false;
};

// The original gore (pole to base, with the apex cut line across it) or the cut gore from the apex cut
// line, with its holes as true circles.
std::vector<DrawPrim> headFlatGeometry(const HeadModel& m, const HeadCut& c, HeadFlatOptions o);

// The full circle blank: one closed cut entity that is a true circle about (0, 0).
DrawPrim circleBlank(double R);

} // namespace pf
