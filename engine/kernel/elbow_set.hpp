#pragma once
// A whole gore set on one strip, from end gore 1 to end gore 2: the pages stacked bottom to top, adjacent
// pages sharing one cut line where their edges coincide; the strip's outlines, its separate pages as cut
// pieces, and its bend lines. Display unit, y down in the outlines.
#include "kernel/draw_prim.hpp"

#include <functional>
#include <string>
#include <vector>

namespace pf {

struct ElbowSetPage {
  int i = 0;
  int ph = 0; // sequence shift in divisions
  std::string seamPos, name;
  std::vector<double> T, B;     // top and bottom half heights per element line
  double c = 0;                 // centre-line position on the strip
  std::vector<double> top, bot; // absolute edges per element line
};

struct ElbowJoint {
  bool shared = false;
  double gap = 0;
};

struct ElbowPageMeasure {
  std::string name, seamPos;
  bool alternateSeam = false;
  double maxHeight = 0, minHeight = 0, offset = 0;
};

struct ElbowSet {
  std::vector<ElbowSetPage> pages;
  std::vector<ElbowJoint> joints;
  std::vector<ElbowPageMeasure> measurements;
  std::string seamPos;
  bool allShared = true;
  double pageGap = 0;
  std::vector<double> xs; // element positions k x pitch
  double y0 = 0, y1 = 0, len = 0, W = 0;
};

using PageNames = std::function<std::string(int i, int P)>;

struct ElbowSetInput {
  std::vector<double> top, bot; // per station
  int n = 12, P = 2;
  double pitch = 0, edge = 0, gap = 0;
  std::string seamPos = "side";
  PageNames names; // default "End 1", "Center i", "End 2"
};

// Throws pf::UserError "Nesting gap between gores in the set must be a non-negative number".
ElbowSet elbowSet(const ElbowSetInput& in);

// The strip's cut outlines: one rectangle with open shared cut lines, or every page closed on its own.
std::vector<DrawPrim> elbowSetFlatGeometry(const ElbowSet& set, int n, double lap);
// Every page as its own cut piece "page-1" ... named by its page name, in its own coordinates.
std::vector<CutPiece> elbowSetCutPieces(const ElbowSet& set, int n, double lap);
// The net end lines of every page (only with a lap).
std::vector<DrawPrim> elbowSetBendGeometry(const ElbowSet& set, double lap);

} // namespace pf
