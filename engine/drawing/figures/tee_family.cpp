#include "drawing/figures/tee_family.hpp"

#include "base/number_format.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

namespace pf::drawing {

TeePieceInput teeFigureInput(const TeeFigure& f, int unit) {
  auto pc = std::make_shared<const TeePiece>(f.piece);
  TeePieceInput o;
  o.C = pc->C;
  o.lap = pc->lap;
  o.W = pc->W;
  o.sheetH = pc->sheetH;
  for (const auto& s : pc->st) {
    o.stHt.push_back(s.ht);
    o.stCut.push_back(s.cut);
  }
  o.ht = [pc](double x) { return pc->ht(x); };
  o.cut = [pc](double x) { return pc->cut(x); };
  // The kernel seats the free end at base + cMax + L above the header axis, so the cut edge rests on the
  // header also when a small axis offset moves the largest cutoff off the crotch.
  o.pt = [s = f.surf](double psi, double y) { return s.at(psi, y); };
  o.surfR = f.surf.branchRadius;
  o.seq = f.seq;
  o.pitch = f.pitch;
  auto labels = std::make_shared<const std::vector<std::string>>(f.labels);
  o.lab = [labels](int j) {
    return j >= 0 && static_cast<size_t>(j) < labels->size() ? (*labels)[static_cast<size_t>(j)]
                                                             : "Station " + std::to_string(j + 1);
  };
  o.showCut = f.showCuts;
  o.mainR = f.headerRadius;
  if (!f.pieceName.empty()) o.pieceName = f.pieceName;
  if (!f.highName.empty()) o.hName = f.highName;
  if (!f.lowName.empty()) o.lowName = f.lowName;
  const int n = std::max(1, static_cast<int>(f.seq.size()) - 1);
  DrawPrim outline = teePieceFlatGeometry(*pc, n);
  o.outline = outline.points;
  // The outline is the bottom edge's two ends, then the cut curve from the last sample back to the first.
  for (size_t i = o.outline.size(); i-- > 2;)
    o.xs.push_back(o.outline[i].x);
  o.fmt = [unit](double v) { return fmtLen(v, unit); };
  return o;
}

MiterPlaneInput miterPlaneInput(const MiterPlaneFigure& f, int unit) {
  const MiterPlate& p = f.plate;
  MiterPlaneInput o;
  o.W = p.W;
  o.H = p.height;
  o.major = p.major;
  o.minor = p.minor;
  o.margin = p.margin;
  // The plate rectangle, then the hole.
  auto outlines = miterPlaneFlatGeometry(p);
  if (!outlines.empty()) o.box = outlines[0].points;
  if (outlines.size() > 1) o.hole = outlines[1].points;
  o.fmt = [unit](double v) { return fmtLen(v, unit); };
  return o;
}

} // namespace pf::drawing
