/*
 * Produces the file for a machine job: a DXF for the CypCut postprocessor, a text program for the
 * others, or a sheet DXF on request. The export functions first wrap the source in a
 * MachineLayout, so only CUT and BEND entities go further. For a program the cutting paths are
 * computed first, and their bounds then become the stock box in the settings.
 */
#include "machine/machine_export.hpp"

#include "base/error.hpp"
#include "geometry/cut_order.hpp"

namespace pf {

// Filters the list returned by the source layout; a part that loses all its entities still stays
// in it.
std::vector<geo::PlacedPart> MachineLayout::placed() const {
  std::vector<geo::PlacedPart> parts = source_.placed();
  for (auto& p : parts)
    std::erase_if(p.entities, [](const geo::Entity& e) { return e.layer != "CUT" && e.layer != "BEND"; });
  return parts;
}

ProgramSettings programSettings(const MachineConfig& m, const std::optional<geo::Bounds>& box) {
  ProgramSettings s;
  s.postprocessor = m.postprocessor;
  s.machineType = m.machineType;
  s.speed = m.speed;
  // The configured kerf is not passed on: the program writer gets zero whatever m.kerf holds.
  s.kerf = 0;
  // Without a box, stock stays unset and camStdProgram falls back to a default ReferenceBox.
  if (box) s.stock = ReferenceBox::of(*box);
  s.startCorner = m.startCorner;
  s.arcCenterMode = m.arcCenterMode;
  s.programUnit = m.programUnit;
  s.power = m.power;
  s.powerMaximum = m.powerMaximum;
  if (m.customProfile) s.customProfile = toJson(*m.customProfile);
  return s;
}

std::string machineProgram(const geo::Layout& layout, const MachineJob& job) {
  const std::vector<geo::Path> paths = machinePaths(layout, job);
  return program(paths, programSettings(job.machine, pathBounds(paths)));
}

MachineFile machineExport(const geo::Layout& source, const MachineJob& job) {
  const MachineLayout layout(source);
  if (job.machine.postprocessor == "laser-cypcut") {
    if (job.machine.kerf != 0)
      throw UserError(
          "CypCut DXF is a net outline; set the app kerf to 0 and set kerf compensation in CypCut");
    // Validation runs on the layout while it still has its BEND entities; they are removed only
    // from the parts that are written.
    validateCutLayout(layout, job);
    std::vector<geo::PlacedPart> parts = layout.placed();
    for (auto& p : parts)
      std::erase_if(p.entities, [](const geo::Entity& e) { return e.layer != "CUT"; });
    geo::DxfWriterOptions o;
    o.dxfUnit = job.machine.dxfUnit.value_or("mm");
    o.paths.commonEdge = job.commonEdge;
    return {geo::layoutDxf(geo::PartsLayout(std::move(parts)), o), "dxf", "application/dxf"};
  }
  return {machineProgram(layout, job), job.machine.fileExtension, "text/plain"};
}

MachineFile machineExport(const geo::SheetGeometry& sheet, const MachineJob& job) {
  return machineExport(sheet.layout("auto"), job);
}

std::string machineSheetDxf(const geo::Layout& source, const MachineJob& job, geo::DxfWriterOptions options) {
  const MachineLayout layout(source);
  // With an overlap report at hand, overlapping parts are refused as the program refuses them.
  if (job.commonEdge || job.overlapReport) validateCutLayout(layout, job);
  // The machine's unit wins over the caller's, which serves only when the machine has none. BEND
  // entities stay in this DXF, unlike in the CypCut export.
  options.dxfUnit = job.machine.dxfUnit.value_or(options.dxfUnit);
  options.paths.commonEdge = job.commonEdge;
  return geo::layoutDxf(layout, options);
}

} // namespace pf
