#include "machine_source.hpp"

#include "base/error.hpp"
#include "base/units.hpp"
#include "catalog/compute.hpp"
#include "cli_common.hpp"
#include "documents/sheet_export.hpp"
#include "geometry/dxf_reader.hpp"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>

namespace pf::cli {

namespace {

bool endsWithDxf(const std::string& s) {
  if (s.size() < 4) return false;
  std::string tail = s.substr(s.size() - 4);
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
  return tail == ".dxf";
}

geo::SheetGeometry dxfGeometry(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw UserError("Cannot read " + path + ".");
  std::ostringstream bytes;
  bytes << in.rdbuf();
  geo::DxfDocument doc = geo::parseDxfR12(geo::decodeDxfBytes(bytes.str()));
  geo::SheetGeometryInit init;
  for (auto& e : doc.entities)
    if (e.layer == "CUT" || e.layer == "BEND") init.entities.push_back(std::move(e));
  if (std::none_of(init.entities.begin(), init.entities.end(),
                   [](const auto& e) { return e.layer == "CUT"; }))
    throw UserError("The drawing has nothing on its CUT layer to cut.");
  return geo::SheetGeometry(std::move(init));
}

} // namespace

std::optional<geo::SheetGeometry> machineInputGeometry(const MachineInput& m) {
  if (endsWithDxf(m.input)) return dxfGeometry(m.input);
  const PageInfo* page = pageOrUsage(m.input);
  if (!page) return std::nullopt;
  Values vals;
  const int unit = unitIndexOf(m.unit);
  const CalcInput in{vals, unitAt(unit), fabModeNamed(fabricationMode("auto")).value_or(FabMode::Manual)};
  if (!applyModeAndSets(*page, m.mode, m.sets, in, vals)) return std::nullopt;
  const Result r = calcOutput(page->key, in);
  if (r.err) throw UserError(r.err->title + ": " + r.err->message);
  return documents::exportSource(r, unit, true, page->nestCutOnly).sheet;
}

} // namespace pf::cli
