#pragma once
// The valve and flange box family: the square-top round-bottom valve box (two half-ring socket bands and
// four hemmed half cap plates) and the circular flange box (n band pieces and 2n ring or disc segments
// with a straight-cut fold and a bevel at each split). Also the two plate builders other boxes reuse: the
// band plate with its corner bevel notches and V marks, and the layout of a band with its end plate.
// Pure functions in the display unit; the pieces' own points are y up, the laid-out primitives y down.
#include "kernel/draw_prim.hpp"
#include "kernel/p2.hpp"

#include <array>
#include <optional>
#include <vector>

namespace pf {

// Rise over run of a butt-joint bevel; a corner notch's bevel is lap × this high.
inline constexpr double BEVEL_SLOPE = 12.0 / 25.0;

// ---- band plate ----

struct BandPlateInput {
  double Ln = 0, Wb = 0;     // net length and width
  double lap = 0;            // at both ends
  double sk = 0;             // socket on both long edges
  double B = 0;              // corner notch length along the net end line
  std::vector<double> marks; // V mark positions from the net start
  double md = 0, ma = 10;    // mark depth and opening angle (degrees); depth 0 cuts no marks
};

struct BandPlate {
  double X = 0, Y = 0; // length with laps, width with sockets
  double lap = 0, sk = 0, B = 0;
  double g = 0;              // the corner notch's bevel, lap × BEVEL_SLOPE
  bool notched = false;      // corner notches are cut
  std::vector<P2> outline;   // counter-clockwise, x along the length, y across, y up
  std::vector<double> markX; // mark positions from the plate's start (laps included)
  double hw = 0;             // half width of a mark at the edge
};

// Throws UserError(…, ErrorCode::MarkNotch) when a mark or the corner notches do not fit.
BandPlate bandPlate(const BandPlateInput& in);

// ---- half cap plate ----

struct HalfPlateInput {
  double w0 = 0;             // net half width, the net circle radius
  std::optional<double> top; // square-top plate: the net top height; none for a round plate
  double yc = 0;             // circle centre height
  double a = 0;              // hem allowance
  double lap = 0;            // split seam lap
  int N = 40;
  double groove = 0; // butt-joint bevel length along the seam edge
};

struct HalfPlate {
  std::vector<P2> outline;   // split line at x = 0, lap to the left, y up
  std::vector<ArcSpan> arcs; // the hem circle's runs of outline
  std::vector<P2> mirrored;  // the other half: (-x, y) in reverse order
  std::vector<ArcSpan> mirroredArcs;
  double bot = 0; // lowest point of the outline
  double Ra = 0;  // hem circle radius
  double u = 0;   // where the 45° line through the net top or bottom point meets the hem circle
  double groove = 0;
};

// Throws UserError for a bevel that is not a length or that would meet its twin at the seam edge.
HalfPlate halfPlate(const HalfPlateInput& in);

// ---- ring segment ----

struct FlangeSectorInput {
  double ro = 0, ri = 0;       // net outer radius and net hole radius (0: a disc)
  double outer = 0, inner = 0; // hem allowances
  int n = 4;
  int N = 24;
  double seam = 0, fold = 0, bevel = 0; // split lap, straight-cut fold length, bevel length
};

struct FlangeSector {
  std::vector<P2> outline; // centre at the origin, bisector along +x, y up
  std::vector<ArcSpan> arcs;
  std::vector<P2> netOuter, netInner;
  std::vector<std::array<P2, 2>> seamLines; // the mating lands of both split lines
  double rO = 0, rI = 0;                    // cut radii
  double angle = 0;                         // 2π/n
  double seam = 0, fold = 0, bevel = 0;
  double chord = 0; // the outline's span across the segment
  double landOut = 0, landIn = 0;
  bool disc = false, outerNotched = false, innerNotched = false;
};

// Throws UserError for a fold, bevel or lap the segment cannot take.
FlangeSector flangeSector(const FlangeSectorInput& in);

// ---- valve box ----

struct ValveSqInput {
  double C = 0, tb = 0, H = 0, ts = 0, a = 0;
};

struct ValveSq {
  double D = 0, capH = 0, capHa = 0, capR = 0, capRa = 0;
  double corner = 0, yc = 0, top = 0, quarter = 0, band = 0;
};

ValveSq calcValveSq(const ValveSqInput& in);

struct ValveBoxInput {
  ValveSq m;
  double a = 0, L = 0, lap = 0, sk = 0, B = 0;
  double md = 0, ma = 10; // the V marks; depth 0 cuts none
  double groove = 0;
};

struct ValveBoxParts {
  double w0 = 0, arc2 = 0; // bend mark from the net start, arc start mark from the net start
  BandPlate band;
  HalfPlate plate;
  std::vector<P2> plateNet; // the net half outline, y up
};

ValveBoxParts valveBoxParts(const ValveBoxInput& in);

// ---- flange box ----

struct FlangeModel {
  double r = 0, ra = 0, half = 0;
};

FlangeModel calcFlange(double C, double t, double a);

struct FlangeBoxInput {
  double C = 0, Ci = 0, t = 0, a = 0, ai = 0;
  int n = 4;
  double L = 0, lap = 0, sk = 0, B = 0, fold = 0, bevel = 0;
};

struct FlangeBoxParts {
  FlangeModel m;
  double ri = 0;
  FlangeSector sector;
  BandPlate band;
};

FlangeBoxParts flangeBoxParts(const FlangeBoxInput& in);

// ---- layout ----

// The end plate as the layout takes it: a half cap plate or a ring segment.
struct PlateShape {
  std::vector<P2> outline; // y up
  std::vector<ArcSpan> arcs;
  std::vector<P2> mirrored;
  std::vector<ArcSpan> mirroredArcs;
  std::vector<std::array<P2, 2>> seamLines;
};

PlateShape plateShape(const HalfPlate& p);
PlateShape plateShape(const FlangeSector& s);

struct PlatesLayoutOptions {
  bool bends = false;
  std::vector<double> bendAt; // bend lines across the band, from the net start
};

// Where the layout puts the plate: drawing point = (x + dx, y0 - y) for a plate point (x, y), and the
// mirrored half likewise with its own dx.
struct PlatesPlacement {
  double gap = 0, plateW = 0, plateH = 0;
  double dx = 0, mirrorDx = 0, y0 = 0;
};

PlatesPlacement platesPlacement(const BandPlate& band, const PlateShape& plate);

// The band above the base line (0 ≤ x ≤ X, −Y ≤ y ≤ 0, y down) and the plate below it: closed cut
// outlines (band, plate, mirrored plate), then with options the bend lines.
std::vector<DrawPrim> boxPlatesFlatGeometry(const BandPlate& band, const PlateShape& plate,
                                            const PlatesLayoutOptions& options = {});

} // namespace pf
