#pragma once
// Gore (segmented) elbows: the half-gore height of every station of a jacket over a steel elbow, for the
// 90° elbow measured by its heel arc or throat chord and for any angle measured by heel and throat arcs.
// Pure functions in whatever length unit the dimensions are in.
#include <optional>
#include <string>
#include <vector>

namespace pf {

// Station j (0 = inner arc, n/4 = side, n/2 = outer arc) of a jacket of n divisions.
struct ElbowStation {
  double deg = 0;   // 360 j / n from the inner arc
  double x = 0;     // distance of its element line from the inner arc across the jacket
  double h = 0;     // half-gore height
  double lower = 0; // with the anti-bulge split: the lower gore's and the upper gore's height
  double upper = 0;
  double cut = 0; // after the uniform trim (custom-angle elbow)
};

struct ElbowModel {
  int n = 12;
  double D = 0, rho = 0; // jacket diameter and radius
  double pitch = 0;      // C / n
  std::string seamPos = "side";
  std::vector<int> seq; // stations met along the strip
  std::vector<ElbowStation> st;
  double R = 0;  // centre-line bend radius
  double th = 0; // half-gore angle, radians
  // 90° elbow
  double arcOut = 0, arcInsOut = 0, arcInsIn = 0, heartsW = 0, chordIn = 0;
  // any angle
  double bendDeg = 0, insOut = 0, insIn = 0;
  double seamAllowance = 0; // girth seam lap, mm
};

struct ElbowCoreInput {
  double C = 0, R = 0, th = 0;
  int n = 12;
  double a = 0; // seam bite
  double k = 0; // inner-arc reduction, full at the inner arc
  double f = 0; // anti-bulge factor, 0 = off
  std::string seamPos = "side";
};
ElbowModel elbowCore(const ElbowCoreInput& in);

struct Elbow90Input {
  int P = 2; // gores, the two end half gores counted as one each
  double C = 0, d = 0, a = 0;
  int n = 12;
  std::optional<double> arc;   // measured heel arc of the steel elbow
  std::optional<double> chord; // or the throat chord
  double k = 0, f = 0, edge = 0;
  int hearts = 0; // centre-only gore count
  double chordDeg = 45;
  std::string seamPos = "side";
};
ElbowModel calcElbow90(const Elbow90Input& in);

struct ElbowAnyInput {
  int P = 2;
  double C = 0, d = 0, arcO = 0, arcI = 0, a = 0, k = 0, cut = 0;
  int n = 12;
  std::string seamPos = "side";
};
ElbowModel calcElbowAny(const ElbowAnyInput& in);

// The model with seamAllowance = lap x unitToMm; heights and circumference unchanged. Throws pf::UserError
// "Girth seam lap must be a non-negative number" or "Invalid unit conversion factor".
ElbowModel applySeamAllowance(ElbowModel model, double lap, double unitToMm);

} // namespace pf
