#pragma once
// The tee family: the 90° tee (concentric and eccentric branch), the universal angle lateral tee and the
// pipe mitered to a flat plane. Pure functions in whatever length unit the dimensions are in.
#include "kernel/draw_prim.hpp"
#include "kernel/p2.hpp"

#include <optional>
#include <string>
#include <vector>

namespace pf {

struct TeeStation {
  double deg = 0; // angle of the station's element line
  double h = 0;   // its cutoff (tees) or ordinate (miter)
};

// Stations of a development strip and the cutoff as a continuous, periodic function of the development
// angle psi (radians from the start edge of the flat pattern; position x is psi = 2 pi x / C).
struct StationModel {
  enum class Kind { Concentric, Eccentric, Lateral, Miter };
  Kind kind = Kind::Concentric;
  std::vector<TeeStation> st;
  double pitch = 0;
  std::vector<int> seq;

  // Dimensions the cutoff function and the 3D mapping need (R, r, F, T and s of the formulas).
  double headerRadius = 0; // R (lateral: run radius)
  double branchRadius = 0; // r (lateral: rho, half the jacket diameter; miter: the pipe radius)
  double axisOffset = 0;   // F, eccentric: branch axis offset from the header axis
  double base = 0;         // concentric base, eccentric ref, lateral F(0)
  double rise = 0;     // T, lateral: axial height difference across the jacket diameter; miter: max drop H
  double slope = 0;    // s, lateral: T / G
  double angleDeg = 0; // lateral: reference angle between branch and run

  double cutAt(double psi) const;
};

struct TeeInput {
  double Cm = 0, Cb = 0;
  int n = 12;
  std::optional<double> e; // outer offset; absent = concentric
};
StationModel calcTee(const TeeInput& in);

struct TeeUniInput {
  double Cm = 0, Cb = 0, spine = 0, crotch = 0, d = 0;
};
StationModel calcTeeUni(const TeeUniInput& in);

struct MiterInput {
  double C = 0, H = 0;
};
StationModel calcMiter(const MiterInput& in);

struct MiterPlate {
  double minor = 0, major = 0; // ellipse axes of the hole
  double margin = 0;
  double W = 0, height = 0; // plate size
};
MiterPlate miterPlane(double C, double H, double margin);
// The plate rectangle and the elliptical hole (48 points, closed), both cut outlines.
std::vector<DrawPrim> miterPlaneFlatGeometry(const MiterPlate& plate);

struct PieceStation {
  double deg = 0, cut = 0, ht = 0;
};

// A whole tee branch or pipe miter strip: cutoffs trimmed from the top edge of a strip of stock.
struct TeePiece {
  StationModel model;
  bool miter = false;
  double C = 0, L = 0, lap = 0;
  // The largest and smallest cutoff of the continuous cut curve, and the station angles (degrees) where
  // they lie; between stations the curve can reach past every station's cutoff.
  double cMax = 0, cMin = 0;
  double cMaxDeg = 0, cMinDeg = 0;
  int cMaxStation = 0;      // index of the station with the largest cutoff
  bool cMaxBetween = false; // the curve's largest cutoff lies between stations, above every station's
  double W = 0;             // strip width (laps included)
  double sheetH = 0;        // stock height
  std::vector<PieceStation> st;

  double cut(double x) const;
  double ht(double x) const;
};

TeePiece teePiece(const StationModel& model, double C, double L, double lap);
TeePiece miterPiece(const StationModel& model, double C, double L);
// The closed cut outline of a piece: straight bottom edge, the cut curve on top (continued over the laps).
DrawPrim teePieceFlatGeometry(const TeePiece& piece, int n);

// The rolled branch in space for the 3D preview: a flat point (psi, y down from the free end) -> (x, y, z).
struct TeeSurf {
  enum class Kind { Con, Ecc, Uni, Cylinder };
  Kind kind = Kind::Con;
  double headerRadius = 0, branchRadius = 0, axisOffset = 0; // R, r, F of the station model
  double L = 0, slope = 0, cMax = 0;
  double base = 0; // the station model's base (concentric) or ref (eccentric)
  P3 at(double psi, double y) const;
};
// kind "con", "ecc", "uni"; anything else (the miter) is the plain cylinder.
TeeSurf teeSurf(const std::string& kind, const StationModel& model, const TeePiece& piece);

} // namespace pf
