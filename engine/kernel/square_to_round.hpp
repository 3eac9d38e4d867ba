#pragma once
// The square-to-round family: the concentric and the eccentric transition from a rectangular duct end to a
// round end, with the hand-layout true lines and the exact cut pieces. The surface is triangulated (four
// flat side triangles and four corner fans), split into 1, 2, 4 or 8 pieces along fixed seam lines and each
// piece is developed triangle by triangle with true lengths. Pure functions in whatever length unit the
// dimensions are in; the pieces' own flat points are y up, the laid-out outlines y down.
#include "kernel/draw_prim.hpp"
#include "kernel/geometry_helpers.hpp"
#include "kernel/p2.hpp"

#include <optional>
#include <string>
#include <vector>

namespace pf {

// ---- hand-layout numbers ----

// One true line from the corner (L/2, W/2) to the round point at angle phi (degrees from +y towards +x).
struct Sq2rLine {
  double phi = 0, dx = 0, dy = 0, len = 0;
};

struct Sq2rInput {
  double L = 0, W = 0, H = 0, C = 0;
  int n = 20; // divisions of the round end, a multiple of 4
};

struct Sq2rModel {
  double r = 0;
  std::vector<Sq2rLine> pts;       // the quarter's lines, phi = 0 .. 90
  std::vector<Sq2rLine> longLines; // phi < 45, in order (the long side's)
  std::vector<Sq2rLine> wideLines; // phi >= 45, from 90 down (the wide side's)
  double hLong = 0, hWide = 0;     // heights of the long-side and wide-side triangles
  double pitch = 0;                // C / n
};

Sq2rModel calcSq2r(const Sq2rInput& in);

struct Sq2rOffInput {
  double L = 0, W = 0, H = 0, C = 0;
  double e = 0; // round end's outer edge to the near short side, negative when it overhangs
};

struct Sq2rOffModel {
  double r = 0;
  double a = 0, b = 0; // round centre to the near and to the far short side
  // Five lines each, k = 0..4: long lines at 10k degrees, wide lines at 90 - 10k degrees.
  std::vector<double> nearLong, nearWide, farLong, farWide;
  double triLong = 0, triNear = 0, triFar = 0;
  double pitch = 0; // C / 36
};

Sq2rOffModel calcSq2rOff(const Sq2rOffInput& in);

// ---- piece set ----

struct SqVertex {
  P3 p;
  char kind = 'C';  // 'Q' square corner, 'M' seam point of a square side, 'C' round-end point
  int q = 0;        // corner number 1..4 (kind Q)
  double phi = 0;   // kind C: degrees
  bool div = false; // kind C: lies on a division
};

// A boundary edge of a piece's net: 's' square end, 'r' round end, 'j' seam.
struct SqEdge {
  int a = 0, b = 0; // indices into the net boundary
  char type = 's';
  double off = 0; // its allowance
  P2 normal;      // outward unit normal
  int tri = 0;    // the piece triangle that owns it
};

// A point of the cut outline.
struct SqOutlinePoint {
  P2 p;
  int tri = 0; // owning triangle of the piece (its flat-to-3D map carries the point)
  bool notch = false;
  bool mark = false;
};

struct SqQuad {
  P2 p[4]; // net start, net end, offset end, offset start
  int tri = 0;
  char type = 's';
};

// One division line for marking by hand.
struct SqLine {
  int q = 0;
  double phi = 0;
  P2 a, b; // flat corner and round point
  double len = 0;
};

struct SqPiece {
  std::vector<std::array<int, 3>> tl; // triangles as vertex indices of the set
  std::vector<int> ids;               // the piece's vertices, first occurrence
  std::vector<P2> fp;                 // flat position of each of ids (y up)
  std::vector<int> sq, ci;            // square-end and round-end vertices, in order
  std::vector<int> net;               // net boundary as vertex indices (square end, then round end back)
  std::vector<P2> netPts;             // its flat points
  std::vector<SqEdge> E;
  std::vector<SqOutlinePoint> outline; // the cut boundary, closed
  std::vector<SqQuad> quads;
  int marks = 0;
  BBox box;
  std::vector<SqLine> lines;

  std::vector<int> slot; // per set vertex: its index in ids, or -1

  // The flat point of a set vertex (it must be one of ids).
  P2 flat(int v) const;
};

struct SqCornerNotch {
  int piece = 0;
  P2 at;
  int q = 0;
  double deg = 0;
  bool overlap = false; // the material angle is 180 degrees or more: no notch, mitred allowances
};

struct SqMark {
  double d = 0, ang = 0; // depth, opening angle in degrees
};

struct SqPiecesInput {
  double x0 = 0, x1 = 0, W = 0, H = 0, r = 0;
  int n = 20;
  int parts = 1;
  double aSq = 0, aRd = 0, lap = 0;
  std::optional<SqMark> mark; // only in CNC mode
};

struct SqPieceSet {
  SqPiecesInput in;
  std::vector<SqVertex> V;
  std::vector<SqPiece> pieces;
  std::vector<SqCornerNotch> cornerNotch;
  double sqBox = 0; // the larger side of the rectangle
};

// The seam points' x on the long sides: 0 when the round centre lies over the rectangle, else its middle.
double sqSeamX(double x0, double x1);

// Throws UserError(SQ_MARK_FAILURE, ErrorCode::MarkNotch) when a V mark does not fit its edge.
SqPieceSet sqPieces(const SqPiecesInput& in);

// The flat-to-3D map of a piece triangle (affine, extended beyond the triangle).
P3 sqMap3(const SqPieceSet& set, const SqPiece& piece, int tri, P2 flat);

// The grid layout of all pieces: drawing coordinates, y down.
struct SqFlatLayout {
  double mw = 0, mh = 0, g = 0;
  int cols = 1, rows = 1;
  std::vector<P2> off;          // per piece: drawing point = (p.x + off.x, -(p.y + off.y))
  std::vector<DrawPrim> cutGeo; // one closed cut outline per piece, laid out
};

SqFlatLayout sqPieceFlatGeometry(const SqPieceSet& set);

// The largest piece width and the largest piece height (allowances and laps included): one blank of this
// size holds any piece of the set.
std::pair<double, double> sqMaterialPerPiece(const SqPieceSet& set);

inline const char* const SQ_MARK_FAILURE =
    "Mark notch is wider than the edge it sits on; reduce the depth or angle";

} // namespace pf
