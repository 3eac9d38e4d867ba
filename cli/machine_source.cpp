/*
 * Finds the cut geometry a machine job works on. The ending of the input text decides the route: a
 * project file is deserialized into a layout, a DXF is reduced to its cut and bend entities, and
 * anything else is looked up as a fitting key and computed. Callers test for a project first,
 * since machineInputGeometry would take a ".json" name for a fitting key.
 */
#include "machine_source.hpp"

#include "base/error.hpp"
#include "base/units.hpp"
#include "catalog/compute.hpp"
#include "cli_common.hpp"
#include "documents/sheet_export.hpp"
#include "geometry/dxf_reader.hpp"

#include "nesting/project_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace pf::cli {

namespace {

// Only the tail of s is lowered, so the suffix must be given in lower case: "PLATE.DXF" matches
// ".dxf". The length test keeps the subtraction from wrapping.
bool endsWith(const std::string& s, const std::string& suffix) {
  if (s.size() < suffix.size()) return false;
  std::string tail = s.substr(s.size() - suffix.size());
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
  return tail == suffix;
}

bool endsWithDxf(const std::string& s) {
  return endsWith(s, ".dxf");
}

geo::SheetGeometry dxfGeometry(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw UserError("Cannot read " + path + ".");
  std::ostringstream bytes;
  bytes << in.rdbuf();
  geo::DxfDocument doc = geo::parseDxfR12(geo::decodeDxfBytes(bytes.str()));
  geo::SheetGeometryInit init;
  // Entities on other layers are dropped. The layer names are compared exactly, including case.
  for (auto& e : doc.entities)
    if (e.layer == "CUT" || e.layer == "BEND") init.entities.push_back(std::move(e));
  // Bend lines alone are refused, and so is an empty selection, as none_of is true for it.
  if (std::none_of(init.entities.begin(), init.entities.end(),
                   [](const auto& e) { return e.layer == "CUT"; }))
    throw UserError("The drawing has nothing on its CUT layer to cut.");
  return geo::SheetGeometry(std::move(init));
}

} // namespace

bool isProjectFile(const std::string& input) {
  return endsWith(input, ".json");
}

nest::NestingLayout readProjectLayout(const std::string& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  // The size is checked before the file is read into memory. If the size cannot be found, opening
  // the file below gives the error.
  if (!ec && size > nest::PROJECT_BYTES_LIMIT) throw UserError("Nesting project file is larger than 20 MB");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw UserError("Cannot read " + path + ": " + std::strerror(errno) + ".");
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return nest::NestingLayout::deserialize(bytes.str());
}

std::optional<geo::SheetGeometry> machineInputGeometry(const MachineInput& m) {
  // The ending is tested before the catalog, so mode, unit and field settings play no part for a
  // DXF.
  if (endsWithDxf(m.input)) return dxfGeometry(m.input);
  const PageInfo* page = pageOrUsage(m.input);
  if (!page) return std::nullopt;
  Values vals;
  const int unit = unitIndexOf(m.unit);
  const CalcInput in{vals, unitAt(unit), fabModeNamed(fabricationMode("auto")).value_or(FabMode::Manual)};
  if (!applyModeAndSets(*page, m.mode, m.sets, in, vals)) return std::nullopt;
  const Result r = calcOutput(page->key, in);
  if (r.err) throw UserError(r.err->title + ": " + r.err->message);
  // The machine geometry is always asked for here, whereas the export command chooses by its
  // manufacturing option.
  return documents::exportSource(r, unit, true, page->nestCutOnly).sheet;
}

} // namespace pf::cli
