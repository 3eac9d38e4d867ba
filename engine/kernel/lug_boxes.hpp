#pragma once
// The lifting-lug (trunnion) box: a flat top and two splayed walls set over an insulated pipe, made of a
// belt (the body wrapped over top and walls), a sock (the wrap plate inside it, a band plate with end tabs,
// sockets, corner notches and V marks) and two end caps with a bottom arc on the pipe and hems folded up.
// Pure functions in the display unit; section coordinates have the origin at the pipe centre, y up; the
// pieces' primitives are drawing coordinates, y down.
#include "kernel/draw_prim.hpp"
#include "kernel/p2.hpp"
#include "kernel/valve_boxes.hpp"

#include <string_view>
#include <vector>

namespace pf {

struct EarBoxInput {
  double C = 0, topW = 0, length = 0, H = 0, flare = 0;
  double kFold = 0, kSock = 0, kComp = 0, kEnds = 0;
};

struct EarBelt {
  double w = 0, l = 0, wall = 0, top = 0, box = 0, end = 0;
};

struct EarSock {
  double l = 0, w = 0, tabL = 0, tabH = 0, off = 0, box = 0, wall = 0;
};

struct EarCap {
  int n = 2;
  double arcR = 0, arcDeg = 0, topW = 0, topY = 0, cutX = 0, fold = 0;
  P2 foldEnd, jogIn, stepIn, arcEnd;
  double h = 0, w = 0, faceR = 0;
  P2 faceEnd;
  double tuck = 0;
  P2 foldFoot; // the fold's outer edge at the pipe (ox, oy)
};

struct EarBox {
  double r = 0, yTop = 0, ht = 0, hb = 0, wall = 0;
  double ux = 0, uy = 0, nx = 0, ny = 0;
  double tPipe = 0;
  P2 W1; // the right wall's foot on the pipe
  bool wallHit = false, capHit = false;
  EarBelt belt;
  EarSock sock;
  EarCap cap;
};

EarBox calcEarBox(const EarBoxInput& in);

// The cap's cut outline (closed, section coordinates) and its run on the bottom arc.
struct EarCapShape {
  std::vector<P2> points;
  ArcSpan arc;
};
EarCapShape earCapOutline(const EarBox& m, int N = 24);
// The cap's fold line: the box section with the bottom pressed in by the compensation (closed).
EarCapShape earCapFace(const EarBox& m, int N = 16);

// The sock plate: a band plate with the end tabs as laps, the top and bottom tabs as sockets and the V
// marks at the wall/top corners. Throws what bandPlate throws.
BandPlate earSockPlate(const EarBox& m, double B, double md, double ma);

// One piece ("belt", "sock" or "cap") in its own drawing coordinates: its closed cut outline, then its
// bend or fold lines.
std::vector<DrawPrim> earBoxNestingGeometry(const EarBox& m, std::string_view piece, const BandPlate& sock);

// Where the cap's section point lands in the cap's drawing coordinates (top edge at y = 0, y down).
P2 earCapDrawing(const EarBox& m, P2 p);

} // namespace pf
