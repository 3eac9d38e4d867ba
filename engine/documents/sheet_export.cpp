#include "documents/sheet_export.hpp"

#include "base/error.hpp"
#include "base/units.hpp"
#include "documents/sheet_manual_workflow.hpp"
#include "drawing/render_figure.hpp"
#include "drawing/sheet_drawing_adapter.hpp"
#include "geometry/dxf_reader.hpp"
#include "geometry/dxf_writer.hpp"

namespace pf::documents {

namespace {

bool onCut(const geo::Entity& e) {
  return e.layer == "CUT";
}

geo::SheetGeometry cutOnlyOf(const geo::SheetGeometry& g) {
  geo::SheetGeometryInit init;
  for (const auto& e : g.entities())
    if (onCut(e)) init.entities.push_back(e);
  if (init.entities.empty()) throw UserError(NO_CUT);
  return geo::SheetGeometry(std::move(init));
}

// The exporter of each mode: the automatic one writes CUT and BEND for machines, the manual workflow every
// layer and the texts for people.
std::string dxfOf(const geo::SheetGeometry& g, bool automatic, const std::string& dxfUnit) {
  geo::DxfWriterOptions w;
  w.dxfUnit = dxfUnit;
  return automatic ? geo::sheetDxf(g, "auto", std::move(w)) : SheetManualWorkflow::dxf(g, std::move(w));
}

std::string svgOf(const geo::SheetGeometry& g, bool automatic, const geo::SvgOptions& options) {
  return automatic ? geo::sheetSvg(g, "auto", options) : SheetManualWorkflow::svg(g, options);
}

// Read back as an import reads it.
geo::DxfDocument readBack(const std::string& dxf) {
  return geo::parseDxfR12(geo::decodeDxfBytes(dxf));
}

std::map<std::string, int> layerCounts(const geo::DxfDocument& doc) {
  std::map<std::string, int> counts;
  for (const auto& e : doc.entities)
    counts[e.layer] += 1;
  if (!doc.annotations.empty()) counts["TEXT"] = static_cast<int>(doc.annotations.size());
  return counts;
}

} // namespace

ExportSource exportSource(const Result& result, int unit, bool automatic, bool nestCutOnly) {
  std::optional<geo::SheetGeometry> g;
  if (result.ok()) {
    try {
      if (automatic)
        g = drawing::adapter::autoSourceGeometry(result, mmScale(unit), nestCutOnly);
      else if (auto fig = drawing::figGeo(result, unit))
        g = std::move(fig->geometry);
    } catch (const UserError&) {
      g.reset(); // geometry that cannot be made is "nothing to export", not a second kind of failure
    }
  }
  if (!g) throw UserError(NOT_EXPORTABLE);
  return ExportSource{std::move(*g), automatic, unit};
}

SheetFile exportSheet(const ExportSource& source, const SheetExportRequest& request) {
  std::optional<geo::SheetGeometry> cut;
  if (request.cutOnly) cut = cutOnlyOf(source.sheet);
  const geo::SheetGeometry& sheet = cut ? *cut : source.sheet;
  const bool automatic = request.cutOnly || request.automatic.value_or(source.automatic);
  SheetFile file;
  file.profile = automatic ? "auto" : "manual";
  if (request.format == "dxf") {
    file.dxfUnit = request.dxfUnit.value_or(source.unit == UNIT_IN ? "in" : "mm");
    if (file.dxfUnit != "in" && file.dxfUnit != "mm") throw UserError("DXF units are in or mm.");
    file.data = dxfOf(sheet, automatic, file.dxfUnit);
    file.counts = layerCounts(readBack(file.data));
    file.extension = "dxf";
    file.mime = "application/dxf";
    return file;
  }
  if (request.format == "svg") {
    file.data = svgOf(sheet, automatic, request.svg);
    // One outline is one SVG path but many DXF entities: the summary counts what the DXF of the same
    // drawing holds, so the two formats never state different numbers for one drawing.
    file.counts = layerCounts(readBack(dxfOf(sheet, automatic, "mm")));
    file.extension = "svg";
    file.mime = "image/svg+xml";
    return file;
  }
  throw UserError("\"" + request.format + "\" is not an export format of the drawing; choose dxf or svg.");
}

DrawingSvg exportDrawing(ExportSource source) {
  // Only the drawing is needed, drawn again for each stroke width; the file's summary counts are not.
  return [s = std::move(source)](double strokeWidth) {
    geo::SvgOptions options;
    options.strokeWidth = strokeWidth;
    return svgOf(s.sheet, s.automatic, options);
  };
}

SheetExportFacts exportFacts(const ExportSource& source) {
  const geo::SheetGeometry cut = cutOnlyOf(source.sheet);
  const geo::DxfDocument fullDoc = readBack(dxfOf(source.sheet, source.automatic, "mm"));
  const geo::DxfDocument cutDoc = readBack(dxfOf(cut, true, "mm"));
  std::vector<geo::Entity> cutEntities;
  for (const auto& e : fullDoc.entities)
    if (onCut(e)) cutEntities.push_back(e);
  if (cutEntities.empty()) throw UserError(NO_CUT);
  SheetExportFacts facts;
  facts.cut = geo::bounds(cutEntities);
  for (const auto& e : source.sheet.entities())
    if (onCut(e) && e.type == geo::EntityType::Circle) ++facts.holes;
  facts.pieces = source.sheet.outerContour().empty() ? 1 : source.sheet.outerContour().size();
  facts.innerContours = source.sheet.holes().size();
  facts.fullCounts = layerCounts(fullDoc);
  facts.cutCounts = layerCounts(cutDoc);
  return facts;
}

} // namespace pf::documents
