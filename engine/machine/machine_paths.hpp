#pragma once
// The machine path stage between a layout and a program: the checks that a layout can be cut safely, kerf
// compensation, the fragments common-edge cutting leaves, the sheet bounds and the final orientation. The
// program, the cut-order numbers on the preview and the trial run all take these paths, so what the user
// sees is what the machine cuts.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "geometry/cut_order.hpp"
#include "geometry/layout.hpp"
#include "geometry/types.hpp"
#include "machine/machine_config.hpp"

namespace pf {

// One finding of the overlap report of a set of paths (parts overlapping, or an open line running into
// another part). The report itself lives with the placement checks above this layer; callers that have it
// hand it in.
struct OverlapFinding {
  std::string partA, partB;
  bool open = false;
};
using OverlapReport =
    std::function<std::vector<OverlapFinding>(const std::vector<geo::Path>& paths, bool allowSharedEdges)>;

struct SheetSize {
  double width = 0;
  double height = 0;
};

// A configuration with what the layout adds to it.
struct MachineJob {
  MachineConfig machine;
  bool commonEdge = false;
  geo::CutOrder cutOrder;
  std::optional<SheetSize> sheet; // none, or 0 x 0: geometry without a sheet
  OverlapReport overlapReport;    // empty: no overlap report available to the caller
};

inline constexpr double SHEET_SLACK = 0.001;     // mm, every sheet-bounds test
inline constexpr double MIN_KERF = 0.002;        // mm
inline constexpr double MAX_KERF = 1000000;      // mm
inline constexpr double MIN_FRAGMENT = 0.002;    // mm, shortest segment kept after common-edge cutting
inline constexpr double MAX_CHORD_ERROR = 0.002; // mm, arc sampling for compensation

void validateCutLayout(const geo::Layout& layout, const MachineJob& job);
std::vector<geo::Path> compensatedPaths(const geo::Layout& layout, const MachineJob& job);
std::vector<geo::Path> cleanCutPaths(std::vector<geo::Path> paths, double minLength = MIN_FRAGMENT);
std::vector<geo::Path> machinePaths(const geo::Layout& layout, const MachineJob& job);
// Box of the CUT segments, arcs by their true extent; nothing when there are none.
std::optional<geo::Bounds> pathBounds(const std::vector<geo::Path>& paths);

} // namespace pf
