#include "kernel/elbow_sheet.hpp"

#include <algorithm>
#include <utility>

namespace pf {

ElbowSheet elbowSheetPattern(ElbowSheetInput in) {
  const ElbowModel& m = *in.model;
  ElbowSheet out;
  out.profile.pos.reserve(static_cast<size_t>(std::max(0, m.n + 1)));
  for (int k = 0; k <= m.n; ++k)
    out.profile.pos.push_back(k * m.pitch);
  out.profile.idx = m.seq;
  out.profile.hi = std::move(in.half);
  out.profile.endLap = in.seam;
  out.cutWidth = profileCutWidth(out.profile);

  const ElbowSetInput s{
      std::move(in.top), std::move(in.bot),  m.n, in.P, m.pitch, in.edge, in.whole ? in.gap : 0,
      m.seamPos,         std::move(in.names)};
  out.set = elbowSet(s);
  if (in.whole) {
    out.outlines = elbowSetFlatGeometry(out.set, m.n, in.seam);
    out.machine = out.outlines;
    for (auto& b : elbowSetBendGeometry(out.set, in.seam))
      out.machine.push_back(std::move(b));
  }
  // Each page in its own coordinates: the strip's gap does not change a page cut on its own. The full set
  // is cut as the one strip.
  if (!in.whole) out.pages = elbowSetCutPieces(out.set, m.n, in.seam);
  return out;
}

} // namespace pf
