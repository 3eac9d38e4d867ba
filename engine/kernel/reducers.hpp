#pragma once
// The reducer family: the universal reducer developed as an oblique cone by integration (flat-on-side
// eccentric, concentric, dual-taper and oblique with one formula) and the eccentric reducer laid out by
// 24-division triangulation. Pure functions in whatever length unit the dimensions are in, y down.
#include "kernel/draw_prim.hpp"
#include "kernel/p2.hpp"
#include "kernel/sector_piece.hpp"

#include <vector>

namespace pf {

// ---- universal reducer ----

struct ReducerInput {
  double Cb = 0, Cs = 0; // large and small circumference, Cb > Cs
  double h = 0;          // vertical height between the end planes
  double e = 0;          // outer offset on the reference side (0 = that side vertical, dR = concentric)
  int n = 16;            // divisions
};

struct ReducerStation {
  int i = 0;
  double deg = 0; // angle around the ends
  double Lb = 0;  // apex to the large-end point
  double Ls = 0;  // apex to the small-end point
  double Lu = 0;  // net element length Lb - Ls
};

struct DevPoint {
  double phi = 0; // development angle at the apex (radians)
  double Lb = 0, Ls = 0;
};

struct ReducerModel {
  double R = 0, r = 0;   // end radii
  double Hb = 0, Hs = 0; // apex heights above the large- and small-end planes
  double Pb = 0, Ps = 0; // horizontal apex offsets from the reference-side points
  int n = 0;
  std::vector<ReducerStation> st; // n + 1 stations, the last repeating the first
  std::vector<DevPoint> dev;      // n + 1 development points
  double totalAngle = 0;
  // Straight 3D distance between adjacent stations on the round large and small ends (not the step
  // along the flat arc, which is slightly longer).
  double stepB = 0, stepS = 0;
  double eCon = 0; // the offset that makes the reducer concentric

  // The shortest element from the apex to the small end: what a small-end collar and lap must stay under.
  double shortestLs() const;
};

ReducerModel calcReducer(const ReducerInput& in);

// The net radii at a development angle, interpolated linearly between development points; the angle is
// taken round the full development, so a piece's lap beyond a seam meets the neighbouring piece's edges.
DevPoint reducerAtPhi(const ReducerModel& m, double phi);
// The development point at circumference angle t (radians from the reference side).
DevPoint reducerDevAt(const ReducerModel& m, double t);
// The whole development as one piece.
SectorPiece reducerPiece(const ReducerModel& m, const Allowances& al);
// The piece between two development angles, its laps following the neighbouring pieces.
SectorPiece reducerPieceRange(const ReducerModel& m, double phi0, double phi1, const Allowances& al);
// count pieces with seams at the circumference angles 2 pi k / count from the lowest point; count <= 1 is
// the whole piece.
std::vector<SectorPiece> reducerPieces(const ReducerModel& m, const Allowances& al, int count);

// The allowance-free development handed to the figure: its arcs, box and the station points on both ends.
struct ReducerShape {
  double A = 0;                 // the whole development angle
  std::vector<P2> outer, inner; // the net arcs
  std::vector<P2> outline;      // the net outline: outer arc, then the inner arc back
  BBox box;
  std::vector<P2> out, inn; // (Lb, phi) and (Ls, phi) of every development point
};
ReducerShape reducerShape(const ReducerModel& m);
// The same from the whole piece already built (its net arcs are the shape's).
ReducerShape reducerShape(const ReducerModel& m, const SectorPiece& whole);

// ---- triangulated eccentric reducer ----

struct TriInput {
  double h = 0, Cb = 0, Cs = 0;
  double e = 0; // outer offset; positive moves the small end outward past the vertical side
};

struct TriModel {
  double R = 0, r = 0;
  double X = 0; // distance between the end centres in plan
  double h = 0;
  std::vector<double> lines; // 13 true lengths, No. 1 at 0° (slanted side) to No. 13 at 180° (vertical)
  std::vector<double> diag;  // 12 diagonals, large No. k + 1 to small No. k + 2
  double arcB = 0, arcS = 0; // the 24th parts of the circumferences: the triangle bases
};

TriModel calcTri(const TriInput& in);
// The true length between the large-end point at tb and the small-end point at ts (degrees).
double triLength(const TriModel& m, double tbDeg, double tsDeg);

struct TriLayout {
  // The half laid out first: index 0 is No. 13, index 12 is No. 1.
  std::vector<P2> big, small;
  // The full edges, 25 points each: index 0 and 24 are the No. 13 seam lines, 12 is No. 1; the far half is
  // the first half reflected across line No. 1.
  std::vector<P2> B, S;
  std::vector<P2> Be, Se; // with the collars along each true-length line
  int Lz = 24;            // the last index
  P2 n0, nL;              // outward normals of the two end seams
  Allowances al;
  DrawPrim outline; // closed cut outline of the whole layout
  // Every triangle could be built from its three lengths (a very flat reducer cannot close).
  bool closes = true;
};

TriLayout triFlatGeometry(const TriModel& m, const Allowances& al);
// count <= 1 gives the whole outline; otherwise one outline per piece over indices round(24 k / count) to
// round(24 (k + 1) / count), each with laps on both seam lines.
std::vector<DrawPrim> triFlatPieces(const TriModel& m, const Allowances& al, int count);
std::vector<DrawPrim> triFlatPieces(const TriLayout& layout, int count);

} // namespace pf
