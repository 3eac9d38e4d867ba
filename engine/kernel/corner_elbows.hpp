#pragma once
// Corner and cold-insulation elbows: 90° elbows over a zero or tiny inside radius whose end gores are
// mitered straight pipe and whose centre gores have a racetrack (stadium) section, wider than the end by
// the centre widening. The sharp-throat corner elbow derives its arcs from the end's outer height; the
// 12- and 16-division cold-insulation elbows take measured centre arcs. Every page is a profile record.
#include "kernel/draw_prim.hpp"
#include "kernel/elbow_profile.hpp"

#include <string>
#include <vector>

namespace pf {

// Element lines of a centre page: it starts in the middle of one straight part (station m).
struct StadiumSeq {
  std::vector<int> idx;
  std::vector<double> pos;
};
StadiumSeq stadiumSeq(int nSt, int s, int m, int b, double pitch, double ext);

// Distances of the n/2 + 1 end stations from the throat across a jacket of radius r.
std::vector<double> endDistances(double r, int n);
// Distances of the n/2 + 4 centre stations: the end's up to the side, then the straight part's middle and
// end, then the rest of the end's, each widened by ext.
std::vector<double> stadiumDistances(double r, double ext, int n);

struct DoorInput {
  double Cb = 0, Ch = 0, He = 0;
  int nh = 3;
  double a = 0, ea = 0;
};
struct DoorModel {
  double D = 0, r = 0, diag = 0, edgeDeg = 0, heartDeg = 0, ext = 0, Rh = 0, full = 0;
  double c11 = 0, p12 = 0, c9 = 0, c10 = 0, F8 = 0, F9 = 0;
  std::vector<double> edge; // 9 end heights
  double edgeAdd = 0;
  std::vector<double> halfEdge, halfCenter; // 11 centre half heights each
  double pitch = 0;
  std::vector<int> seqEdge;
  StadiumSeq heart;
  double seamAllowance = 0;
};
DoorModel calcDoor(const DoorInput& in);

struct Cold12Input {
  double Cp = 0, Ch = 0, Dd = 0, hi = 0, ao = 0, ai = 0;
  int nh = 2;
  double a = 0;
};
struct Cold12Model {
  double De = 0, ext = 0, ho = 0, N6 = 0, O6 = 0, turnInsideR = 0, turnCenterR = 0;
  std::vector<double> edge;  // 7
  std::vector<double> heart; // 9
  double pitch = 0;
  std::vector<int> seqEdge;
  StadiumSeq heartSeq;
  double seamAllowance = 0;
};
Cold12Model calcCold12(const Cold12Input& in);

struct Cold16Input {
  double Cp = 0, ho = 0, hi = 0;
  int ne = 2;
  double a = 0, Cc = 0, ao = 0;
  int nh = 3;
  double ai = 0, he = 0, hc = 0;
};
struct Cold16Model {
  double D = 0, Dc = 0, ext = 0, turnInsideR = 0, turnCenterR = 0;
  std::vector<double> edge;                         // 9
  std::vector<double> center, linkEdge, linkCenter; // 11 each
  double pitch = 0;
  std::vector<int> seqEdge;
  StadiumSeq heartSeq;
  double refEdgeDeg = 0, refHeartDeg = 0, refArc = 0;
  double seamAllowance = 0;
};
Cold16Model calcCold16(const Cold16Input& in);

// One page of a variant elbow: an end page rolls into a round pipe end ("elbow"), a centre page into a
// racetrack tube ("stadium").
struct VariantPage {
  bool stadium = false;
  ProfileRecord profile;
  double r = 0;   // end page: jacket radius
  double C = 0;   // the round part's circumference
  double ext = 0; // centre page: the straight parts' length
  double cutWidth = 0;
};

enum class VariantMode { Edge, Link, Center };

VariantPage elbowVariantPattern(const DoorModel& m, VariantMode mode, double seam);
VariantPage elbowVariantPattern(const Cold12Model& m, VariantMode mode, double seam);
VariantPage elbowVariantPattern(const Cold16Model& m, VariantMode mode, double seam);

// The page's cut outlines (laps included) as closed cut primitives.
std::vector<DrawPrim> elbowVariantCutPiece(const VariantPage& page);

} // namespace pf
