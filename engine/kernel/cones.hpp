#pragma once
// Cones that develop into annular sectors about an apex: the concentric cone reducer (with its press-brake
// fold division and sub-section circumference), the multi-course cone cut into courses and panels, and
// the spherical dome cap cut into rings of gores, each ring developed as a cone frustum. Pure functions in
// whatever length unit the dimensions are in, y down.
#include "kernel/sector_constant.hpp"
#include "kernel/sector_piece.hpp"

#include <optional>
#include <vector>

namespace pf {

// ---- concentric cone reducer ----

struct ConeInput {
  double Cb = 0, Cs = 0; // large and small circumference, Cb > Cs
  double L = 0;          // slant length
  int parts = 1;         // press-brake facets
  double cut = 0;        // sub-section slant from the small end
};

struct ConeModel {
  double rs = 0, rb = 0;      // apex to the small and large edge along the slant
  double ang = 0, angDeg = 0; // development angle
  double chordB = 0, chordS = 0;
  double height = 0;                      // height of the net sector's bounding box
  double trapB = 0, trapS = 0, trapH = 0; // facet half widths at both ends and facet length
  double cutC = 0;                        // circumference at the sub-section slant
};

// The slant must exceed the difference of the end radii, or the sector would not close into a cone.
double coneRadiusDifference(double Cb, double Cs);
ConeModel calcCone(const ConeInput& in);
SectorPiece coneFlatPiece(const ConeModel& c, const Allowances& al);
// count equal pieces of angle ang / count (count <= 1: the whole piece).
std::vector<SectorPiece> coneFlatPieces(const ConeModel& c, const Allowances& al, int count);

// ---- multi-course cone ----

struct CourseRow {
  int m = 0;                   // course number from the large end
  double c = 0;                // slant length
  double rin = 0, rout = 0;    // apex distances of its small and large edge
  double Clo = 0, Chi = 0;     // its large- and small-end circumference
  double arcLo = 0, arcHi = 0; // per-panel arcs
  double W = 0;                // net panel height (its bounding box)
  double chordLo = 0, chordHi = 0;
};

struct BandsInput {
  double Cb = 0, Cs = 0, L = 0;
  std::vector<double> cs; // course slant lengths from the large end
  int n = 1;              // panels per course
};

struct BandsModel {
  double rs = 0, rb = 0, kk = 0; // kk: development angle of the whole cone
  int n = 1;
  std::vector<CourseRow> rows;
  int total = 0;   // courses x panels
  double rest = 0; // slant left over after the last course
};

BandsModel calcBands(const BandsInput& in);
// The panel angle of a course: arcHi / rin.
double panelAngle(const CourseRow& row);
SectorPiece bandFlatPiece(const CourseRow& row, const Allowances& al, SectorParts parts = SectorParts::All);

// ---- dome cap ----

struct CapInput {
  double C = 0;    // tank circumference
  double rise = 0; // crown rise
  double cap = 0;  // pole cap diameter
  int gores = 3;
  int segs = 1; // rings
};

struct CapNode {
  int m = 0;
  double deg = 0;    // polar angle
  double rad = 0;    // radius of the parallel circle
  double circ = 0;   // its circumference
  double arcOne = 0; // gore width there
};

struct CapRing {
  int m = 0;
  double bw = 0, sw = 0; // gore widths at the large and small end
  double ds = 0;
  double rin = 0, rout = 0; // developed radii
  double chordB = 0, chordS = 0;
  bool pole = false; // the ring closes at the pole (its small end is a point)
};

struct CapModel {
  double a = 0, Rs = 0;
  double phi = 0; // rim polar angle, degrees
  double arc = 0, ds = 0, dphiDeg = 0, bigC = 0;
  int gores = 3;
  std::vector<CapNode> nodes; // from the rim to the pole
  std::vector<CapRing> rings;
  double capR = 0; // pole cap radius
};

CapModel calcCap(const CapInput& in);
// The ring's gore angle at the apex: bw / rout.
double goreAngle(const CapRing& ring);
// A gore's piece, or nothing when the small-end collar and lap do not fit (a ring at the pole takes no
// small-end collar).
std::optional<SectorPiece> capFlatPiece(const CapRing& ring, const Allowances& al,
                                        SectorParts parts = SectorParts::All);

} // namespace pf
