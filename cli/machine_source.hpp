#pragma once
// Where a machine job's cut geometry comes from on the command line: a fitting computed in CNC mode, or a
// DXF file's CUT and BEND layers. This is the one place the machine commands touch the catalog and the
// export service.
#include "geometry/sheet_geometry.hpp"

#include <optional>
#include <string>
#include <vector>

namespace pf::cli {

struct MachineInput {
  std::string input; // a fitting key or a .dxf file
  std::string mode, unit = "in";
  std::vector<std::string> sets;
};

// The piece in millimetres. Nothing (after a usage message on stderr) for an unknown key, mode or field;
// pf::UserError when the input cannot be cut.
std::optional<geo::SheetGeometry> machineInputGeometry(const MachineInput& in);

} // namespace pf::cli
