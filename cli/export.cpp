// `plyforge export KEY [--mode M] [--unit in|mm|cm] [--manufacturing manual|auto] [--set ID=TEXT ...]
// --format dxf|svg [--dxf-unit in|mm] [--cut-only] --out FILE`: writes a fitting's flat pattern at 1:1 as
// DXF R12 or SVG, whole or not at all, and prints the path and the entities per layer. Exit 0 when written,
// 1 when the fitting cannot be exported (the reason on stderr), 2 for a usage error.
#include "base/error.hpp"
#include "base/units.hpp"
#include "catalog/compute.hpp"
#include "cli_common.hpp"
#include "command_registry.hpp"
#include "documents/sheet_export.hpp"
#include "drawing/sheet_drawing_adapter.hpp"
#include "whole_file.hpp"

#include <charconv>
#include <iostream>

namespace pf::cli {
namespace {

struct ExportOptions {
  std::string key, mode, unit = "in", manufacturing = "manual";
  std::vector<std::string> sets;
  std::string format, dxfUnit, out;
  bool cutOnly = false;
};

std::string num1(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
  return std::string(buf, r.ptr);
}

int runExport(const ExportOptions& o) {
  const PageInfo* page = pageOrUsage(o.key);
  if (!page) return EXIT_USAGE;
  Values vals;
  const int unit = unitIndexOf(o.unit);
  const CalcInput in{vals, unitAt(unit),
                     fabModeNamed(fabricationMode(o.manufacturing)).value_or(FabMode::Manual)};
  if (!applyModeAndSets(*page, o.mode, o.sets, in, vals)) return EXIT_USAGE;

  const Result r = calcOutput(page->key, in);
  if (r.err) {
    std::cerr << r.err->title << ": " << r.err->message << "\n";
    return EXIT_ERROR_RESULT;
  }
  documents::SheetExportRequest request;
  request.format = o.format;
  request.cutOnly = o.cutOnly;
  if (!o.dxfUnit.empty()) request.dxfUnit = o.dxfUnit;
  documents::SheetExportFacts facts;
  documents::SheetFile file;
  try {
    // CNC use takes the machine geometry; a drawing for people the composed figure.
    const documents::ExportSource source =
        documents::exportSource(r, unit, o.manufacturing == "auto", page->nestCutOnly);
    facts = documents::exportFacts(source);
    file = documents::exportSheet(source, request);
  } catch (const UserError& e) {
    std::cerr << (r.note ? r.note->title + ": " + r.note->message + "\n" : "") << e.what() << "\n";
    return EXIT_ERROR_RESULT;
  }
  writeFileWhole(o.out, file.data);

  std::cout << "Saved: " << o.out << "\n";
  std::cout << "Size: " << num1(facts.cut.width) << " x " << num1(facts.cut.height)
            << " mm (CUT bounding box)";
  if (o.format == "dxf") std::cout << ", file units " << file.dxfUnit;
  std::cout << "\n";
  // Holes here are the contours inside a piece, whatever their shape.
  std::cout << "Pieces: " << facts.pieces << ", holes: " << facts.innerContours << "\n";
  auto entities = [](int n) { return std::to_string(n) + (n == 1 ? " entity" : " entities"); };
  for (const auto& l : drawing::adapter::LAYERS) {
    const std::string layer(l.dxf);
    std::cout << "  " << layer << ": " << entities(file.counts[layer]) << "\n";
  }
  if (file.counts.count("TEXT")) std::cout << "  TEXT: " << entities(file.counts["TEXT"]) << "\n";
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
