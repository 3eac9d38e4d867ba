#pragma once
// Where a machine job's cut geometry comes from on the command line: a fitting computed in CNC mode, a DXF
// file's CUT and BEND layers, or the placed parts of a nesting project file. This is the one place the
// machine commands touch the catalog and the export service.
#include "geometry/sheet_geometry.hpp"
#include "nesting/nesting_layout.hpp"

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

// Whether the input names a nesting project file (".json", any case).
bool isProjectFile(const std::string& input);
// The project read exactly as the page imports it; pf::UserError with the reader's sentence.
nest::NestingLayout readProjectLayout(const std::string& path);

} // namespace pf::cli
