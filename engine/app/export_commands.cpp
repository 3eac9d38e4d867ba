// export.drawingInfo and export.drawing: the single-fitting drawing panel's facts and its DXF / SVG files.
#include "app/app.hpp"
#include "app/command_table.hpp"
#include "app/engine_commands.hpp"

#include "base/error.hpp"
#include "base/js_number.hpp"
#include "base/number_format.hpp"
#include "base/units.hpp"
#include "catalog/pages.hpp"
#include "documents/sheet_export.hpp"
#include "drawing/render_figure.hpp"
#include "drawing/sheet_drawing_adapter.hpp"

namespace pf::app {

namespace {

namespace adapter = drawing::adapter;

struct Source {
  std::string name, caption;
  documents::ExportSource sheet;
};

// The geometry of the panel: the machine geometry in CNC mode, the composed figure in manual mode.
Source sourceOf(App& app, const std::string& key) {
  const PageInfo* page = pageOf(key);
  if (!page) throw UserError("Select a component first");
  const AppState& s = app.state();
  const CalcInput in = calcInputOf(s);
  const Result r = drawing::computeWithFigures(key, in);
  return Source{page->name, r.figName,
                documents::exportSource(r, s.unit, s.manufacturingMode == FabMode::Auto, page->nestCutOnly)};
}

// Entities per drawing layer, by the layer's key.
Json layerCounts(const std::map<std::string, int>& byLayer) {
  Json out = Json::object();
  for (const auto& l : adapter::LAYERS) {
    auto it = byLayer.find(std::string(l.dxf));
    out[std::string(l.key)] = it == byLayer.end() ? 0 : it->second;
  }
  return out;
}

} // namespace

void registerExportCommands(CommandTable& t, App& app) {
  t.add("export.drawingInfo", [&app](const Json& a) {
    const Source src = sourceOf(app, argText(a, "key"));
    const documents::SheetExportFacts facts = documents::exportFacts(src.sheet);
    const int dp = src.sheet.unit == UNIT_MM ? 1 : 0;
    Json layers = Json::array();
    for (const auto& l : adapter::LAYERS)
      layers.push_back(Json{{"key", l.key}, {"name", l.dxf}, {"desc", l.description}, {"color", l.colour}});
    return Json{
        {"name", src.name},
        {"caption", src.caption},
        {"exporter", src.sheet.automatic ? "auto" : "manual"},
        {"facts", Json{{"width", fmt(facts.cut.width, dp)},
                       {"height", fmt(facts.cut.height, dp)},
                       // The panel shows the box in the unit the file is written in.
                       {"widthIn", fmt(facts.cut.width / unitToMm("in"), 2)},
                       {"heightIn", fmt(facts.cut.height / unitToMm("in"), 2)},
                       {"pieces", facts.pieces},
                       {"holes", facts.holes}}},
        {"counts", Json{{"full", layerCounts(facts.fullCounts)}, {"cut", layerCounts(facts.cutCounts)}}},
        {"layers", std::move(layers)},
        {"mmPerUnit", jsNumber(unitToMm(src.sheet.unit))}};
  });

  // One file of the panel: `exporter` "auto" or "manual", `variant` "full" or "cut" (CUT only, always for
  // machines), `format` "dxf" (with `dxfUnit` "in" or "mm") or "svg".
  t.add("export.drawing", [&app](const Json& a) {
    const Source src = sourceOf(app, argText(a, "key"));
    documents::SheetExportRequest request;
    request.format = argText(a, "format");
    const std::string variant = optText(a, "variant").value_or("full");
    if (variant != "full" && variant != "cut")
      throw UserError("Choose the full drawing or the CUT layer only.");
    request.cutOnly = variant == "cut";
    if (auto exporter = optText(a, "exporter")) request.automatic = *exporter == "auto";
    request.dxfUnit = optText(a, "dxfUnit");
    return Json{{"data", documents::exportSheet(src.sheet, request).data}};
  });
}

} // namespace pf::app
