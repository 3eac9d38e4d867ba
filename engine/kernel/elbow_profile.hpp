#pragma once
// The station profile of one elbow page (a half gore, an end gore or a centre gore) and its cut outline:
// element lines at positions along the strip, heights above (and for centre gores below) the centre line,
// girth seam laps that follow the cut curve of the other end. Display unit, y down.
#include "kernel/draw_prim.hpp"
#include "kernel/p2.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pf {

struct ProfileRecord {
  std::vector<double> pos;               // element line positions from the start edge (0 .. L)
  std::vector<int> idx;                  // the station of each element line
  std::vector<double> hi;                // height above the centre line, per station
  std::optional<std::vector<double>> lo; // height below it, per station; none: a straight bottom edge
  double endLap = 0;                     // girth seam lap beyond each end
  double botDrop = 0;                    // extra material below a straight bottom edge
  // What the figure names: the value of `hi` and of `lo`, the title and optional tag of each station, the
  // first step and more rows per station.
  std::string name, nameLo, firstName;
  std::vector<std::string> labels;
  std::vector<std::string> tags;
  std::vector<std::vector<std::pair<std::string, double>>> extra;
};

// The cut outlines (closed, y down) and the bend lines at the net ends of a strip, and its lap ends.
struct StripOutline {
  std::vector<std::vector<P2>> cuts;
  std::vector<std::vector<P2>> bends;
  double left = 0, right = 0;
};

// values[] at position x, the strip repeated with period xs.back() (a lap continues the other end).
double lapWrapValue(const std::vector<double>& values, const std::vector<double>& xs, double x);

// The heights of the element lines of a profile (hi or lo taken per station).
std::vector<double> lineHeights(const std::vector<double>& perStation, const std::vector<int>& idx);

// Closed outlines of a strip from its top and bottom edges (drawing y per element line): one outline, or
// separate ones where the edges meet at an inner element line (a cut through a point cannot be cut).
// The ends are continued into the laps periodically; `straightBottom` keeps the bottom level instead.
std::vector<std::vector<P2>> stripOutlines(const std::vector<double>& xs, const std::vector<double>& topY,
                                           const std::vector<double>& botY, double lap, bool straightBottom);
// The same outlines appended to `out` as closed cut primitives.
void appendStripCuts(std::vector<DrawPrim>& out, const std::vector<double>& xs,
                     const std::vector<double>& topY, const std::vector<double>& botY, double lap,
                     bool straightBottom);

// Throws pf::UserError when the record cannot describe a strip (sizes disagree, a station index is out of
// range, a value is not finite).
StripOutline profileFlatGeometry(const ProfileRecord& profile);
// right - left of its cut outline, laps included, without drawing the outline.
double profileCutWidth(const ProfileRecord& profile);
// Its cut outlines as closed cut primitives.
std::vector<DrawPrim> profileCutPrims(const ProfileRecord& profile);

} // namespace pf
