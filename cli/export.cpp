// `plyforge export KEY [--mode M] [--unit in|mm|cm] [--manufacturing manual|auto] [--set ID=TEXT ...]
// --format dxf|svg [--dxf-unit in|mm] [--cut-only] --out FILE`: writes a fitting's flat pattern at 1:1 as
// DXF R12 or SVG, whole or not at all, and prints the path and the entities per layer. Exit 0 when written,
// 1 when the fitting cannot be exported (the reason on stderr), 2 for a usage error.
#include "base/error.hpp"
#include "base/units.hpp"
#include "catalog/compute.hpp"
#include "cli_common.hpp"
#include "command_registry.hpp"
#include "drawing/render_figure.hpp"
#include "drawing/sheet_drawing_adapter.hpp"
#include "geometry/dxf_profile.hpp"
#include "geometry/dxf_reader.hpp"
#include "geometry/dxf_writer.hpp"
#include "geometry/primitives.hpp"
#include "geometry/svg_writer.hpp"
#include "whole_file.hpp"

#include <charconv>
#include <iostream>
#include <map>

namespace pf::cli {
namespace {

namespace adapter = drawing::adapter;

struct ExportOptions {
  std::string key, mode, unit = "in", manufacturing = "manual";
  std::vector<std::string> sets;
  std::string format, dxfUnit, out;
  bool cutOnly = false;
};

const char* const NOT_EXPORTABLE = "This drawing can't be exported. Fix the parameters as prompted first.";
const char* const NO_CUT = "No cut outlines to export.";

std::string num1(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
  return std::string(buf, r.ptr);
}

geo::SheetGeometry cutOnlyOf(const geo::SheetGeometry& g) {
  geo::SheetGeometryInit init;
  for (const auto& e : g.entities()) {
    if (e.layer == "CUT") init.entities.push_back(e);
  }
  return geo::SheetGeometry(std::move(init));
}

bool hasCut(const geo::SheetGeometry& g) {
  for (const auto& e : g.entities()) {
    if (e.layer == "CUT") return true;
  }
  return false;
}

int runExport(const ExportOptions& o) {
  const PageInfo* page = pageOrUsage(o.key);
  if (!page) return EXIT_USAGE;
  Values vals;
  const int unit = unitIndexOf(o.unit);
  const bool automatic = o.manufacturing == "auto";
  const CalcInput in{&vals, unit, fabricationMode(o.manufacturing)};
  if (!applyModeAndSets(*page, o.mode, o.sets, in, vals)) return EXIT_USAGE;

  const Result r = calcOutput(page->key, in);
  if (r.err) {
    std::cerr << r.err->title << ": " << r.err->message << "\n";
    return EXIT_ERROR_RESULT;
  }
  const double scale = mmScale(unit);
  // CNC use takes the machine geometry; a drawing for people the composed figure: every drawing layer and
  // its texts, with the kernel's exact cut outline in place of the drawn one.
  std::optional<geo::SheetGeometry> full;
  if (automatic) {
    full = adapter::autoSourceGeometry(r, scale, page->nestCutOnly);
  } else if (auto fig = drawing::figGeo(r, unit)) {
    full = std::move(fig->geometry);
  }
  if (!full) {
    std::cerr << (r.note ? r.note->title + ": " + r.note->message + "\n" : "") << NOT_EXPORTABLE << "\n";
    return EXIT_ERROR_RESULT;
  }
  if (!hasCut(*full)) {
    std::cerr << NO_CUT << "\n";
    return EXIT_ERROR_RESULT;
  }
  const geo::SheetGeometry sheet = o.cutOnly ? cutOnlyOf(*full) : *full;
  const std::string profile = automatic || o.cutOnly ? "auto" : "manual";
  const std::string dxfUnit = o.dxfUnit.empty() ? (unit == UNIT_IN ? "in" : "mm") : o.dxfUnit;

  std::string text;
  std::map<std::string, int> counts;
  if (o.format == "dxf") {
    geo::DxfWriterOptions w;
    w.dxfUnit = dxfUnit;
    text = geo::sheetDxf(sheet, profile, w);
    // Counted from the file itself, read back as an import would read it.
    const auto doc = geo::parseDxfR12(geo::decodeDxfBytes(text));
    for (const auto& e : doc.entities)
      counts[e.layer] += 1;
    if (!doc.annotations.empty()) counts["TEXT"] = static_cast<int>(doc.annotations.size());
  } else {
    text = geo::sheetSvg(sheet, profile);
    for (const auto& e : geo::DXFProfile(profile).filter(sheet.entities()))
      counts[e.layer] += 1;
    if (geo::DXFProfile(profile).includeText() && !sheet.annotations().empty())
      counts["TEXT"] = static_cast<int>(sheet.annotations().size());
  }
  writeFileWhole(o.out, text);

  std::vector<geo::Entity> cut;
  for (const auto& e : sheet.entities()) {
    if (e.layer == "CUT") cut.push_back(e);
  }
  const geo::Bounds b = geo::bounds(cut);
  std::cout << "Saved: " << o.out << "\n";
  std::cout << "Size: " << num1(b.width) << " x " << num1(b.height) << " mm (CUT bounding box)";
  if (o.format == "dxf") std::cout << ", file units " << dxfUnit;
  std::cout << "\n";
  // Pieces are the closed outer contours (an open outline still makes one piece), holes the contours inside.
  const std::size_t pieces = sheet.outerContour().empty() ? 1 : sheet.outerContour().size();
  std::cout << "Pieces: " << pieces << ", holes: " << sheet.holes().size() << "\n";
  for (const auto& l : adapter::LAYERS) {
    const std::string layer(l.dxf);
    std::cout << "  " << layer << ": " << counts[layer] << " entities\n";
  }
  if (counts.count("TEXT")) std::cout << "  TEXT: " << counts["TEXT"] << " entities\n";
  return EXIT_RESULT;
}

const CliCommand cmd{
    "export", "Write a fitting's flat pattern at 1:1 as DXF R12 or SVG", [](CLI::App& sub) {
      auto o = std::make_shared<ExportOptions>();
      addFittingOptions(sub, o->key, o->mode, o->unit);
      addManufacturingOption(sub, o->manufacturing,
                             "Fabrication mode (default manual): manual writes the drawing for people, "
                             "auto the machine geometry");
      addSetOption(sub, o->sets);
      sub.add_option("--format", o->format, "File format")->required()->check(CLI::IsMember({"dxf", "svg"}));
      sub.add_option("--dxf-unit", o->dxfUnit,
                     "Units declared in the DXF ($INSUNITS); default in for inch values, else mm")
          ->check(CLI::IsMember({"in", "mm"}));
      sub.add_flag("--cut-only", o->cutOnly, "Only the CUT layer (for CNC / plasma software)");
      sub.add_option("--out", o->out, "The file to write")->required();
      return std::function<int()>([o] { return runExport(*o); });
    }};
const RegisterCommand reg{cmd};

} // namespace
} // namespace pf::cli
