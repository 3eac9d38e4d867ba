#pragma once
// The manufacturing workflow: from a flat piece or a nested sheet to the file a cutting table takes — a
// machine program, or for the DXF-importing laser the sheet's cut outlines.
#include <string>

#include "geometry/dxf_writer.hpp"
#include "geometry/layout.hpp"
#include "geometry/sheet_geometry.hpp"
#include "machine/machine_paths.hpp"
#include "machine/program.hpp"

namespace pf {

struct MachineFile {
  std::string text;
  std::string extension; // "txt", "nc", "gcode" or "dxf"
  std::string mime;      // "text/plain" or "application/dxf"
};

// A layout as machines see it: every placed part reduced to its CUT and BEND entities, the part sources
// still answered by the original layout.
class MachineLayout : public geo::Layout {
public:
  explicit MachineLayout(const geo::Layout& source) : source_(source) {}
  std::vector<geo::PlacedPart> placed() const override;
  std::optional<geo::PartSource> partSource(const std::string& id) const override {
    return source_.partSource(id);
  }

private:
  const geo::Layout& source_;
};

// The writer's settings for machine paths: the configuration, no kerf (it is in the paths already) and the
// paths' own box as the frame of the origin corner.
ProgramSettings programSettings(const MachineConfig& machine, const std::optional<geo::Bounds>& box);

std::string machineProgram(const geo::Layout& layout, const MachineJob& job);

// The file for the configured machine. The layout is used as machines see it (MachineLayout).
MachineFile machineExport(const geo::Layout& layout, const MachineJob& job);
MachineFile machineExport(const geo::SheetGeometry& sheet, const MachineJob& job);

// The sheet DXF ("Nested Sheet DXF"): the layout in sheet coordinates, checked first when common-edge
// cutting removes shared stretches.
std::string machineSheetDxf(const geo::Layout& layout, const MachineJob& job,
                            geo::DxfWriterOptions options = {});

} // namespace pf
