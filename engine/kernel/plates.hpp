#pragma once
// Flat pieces with no development: the duct or box wrapper (one sheet folded along its length into four,
// three or two faces, laps at both seams and V notches at the bends of both ends) and the stepped plate
// (up to three rectangles side by side, cut as one outline). Pure; lengths in whatever unit the dimensions
// are in. The records are y up; their flat geometry is y down.
#include "kernel/draw_prim.hpp"
#include "kernel/p2.hpp"

#include <array>
#include <string>
#include <vector>

namespace pf {

// The points with y negated: a y-up record's outline in drawing coordinates (y down).
std::vector<P2> flippedY(const std::vector<P2>& pts);

// ---- box wrapper ----

struct BoxNotch {
  double d = 0; // depth
  double a = 0; // opening angle, degrees
};

// The half width of a notch at the edge.
double notchHalfWidth(const BoxNotch& n);

struct BoxSheetInput {
  double len = 0;                // bucket length (the sheet's extent across the bends)
  std::array<double, 4> sides{}; // face widths, in folding order
  double lapW = 0, lapL = 0;     // start and end seam laps
  BoxNotch m1, m2;               // mouth-end notch (at y = len) and other-end notch (at y = 0)
  bool cutEnds = false;          // the ends are cut (else they are the sheet's own edges)
};

struct BoxFace {
  std::string name;
  double width = 0;
};

struct BoxCut {
  std::vector<P2> pts;
  bool closed = false;
};

struct BoxSheet {
  double X = 0, Y = 0;      // flat length and bucket length
  std::vector<double> xs;   // face boundaries from 0
  std::vector<double> J;    // the bend lines (inner boundaries)
  std::vector<P2> outline;  // closed, with every notch
  std::vector<BoxCut> cuts; // what is cut: the outline, or the side edges and each notch
  bool cutEnds = false;
  std::vector<BoxFace> faces;
  int sides = 0; // faces that are sides (not laps)
};

BoxSheet boxSheet(const BoxSheetInput& in);
// The cut lines, y down.
std::vector<DrawPrim> boxSheetCutGeometry(const BoxSheet& s);
// The cut lines and a bend line over the full length at every bend, y down (the machine geometry).
std::vector<DrawPrim> boxSheetFlatGeometry(const BoxSheet& s);

// ---- stepped plate ----

struct PlateSize {
  double w = 0, l = 0;
};

struct VariablePlateInput {
  std::array<PlateSize, 3> plates{};
  bool flushEnd = false; // all plates start at y = 0 (else each is centred on the longest)
};

struct VariablePlate {
  std::vector<P2> outline; // y up
  double W = 0, H = 0;
  int parts = 0;
};

VariablePlate variablePlate(const VariablePlateInput& in);
// One closed cut entity, y down.
std::vector<DrawPrim> variablePlateFlatGeometry(const VariablePlate& p);

} // namespace pf
