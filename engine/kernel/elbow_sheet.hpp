#pragma once
// What a gore elbow cuts: the profile of one half gore, the gore set on one strip and, for the full-set
// view, the strip's outlines and machine geometry. Display unit, y down.
#include "kernel/elbow_profile.hpp"
#include "kernel/elbow_set.hpp"
#include "kernel/gore_elbows.hpp"

#include <vector>

namespace pf {

struct ElbowSheetInput {
  const ElbowModel* model = nullptr;
  int P = 2; // pages of the set
  double seam = 0, edge = 0, gap = 0;
  bool whole = false;                 // the full-set view
  std::vector<double> half, top, bot; // per station
  PageNames names;
};

struct ElbowSheet {
  ProfileRecord profile;          // one half gore (end lap = seam)
  ElbowSet set;                   // with the gap only in the full-set view
  std::vector<DrawPrim> outlines; // full set: the strip's cut outlines
  std::vector<DrawPrim> machine;  // full set: outlines and bend lines
  std::vector<CutPiece> pages;    // half gore: the set's pages cut separately, each in its own coordinates
  double cutWidth = 0;            // C + 2 x seam
};

// The input is taken over: its heights move into the set.
ElbowSheet elbowSheetPattern(ElbowSheetInput in);

} // namespace pf
