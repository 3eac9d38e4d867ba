// export.drawingInfo and export.drawing: the single-fitting drawing panel's facts and its DXF / SVG files.
#include "app/app.hpp"
#include "app/command_table.hpp"
#include "app/engine_commands.hpp"

#include "base/error.hpp"
#include "base/js_number.hpp"
#include "base/number_format.hpp"
#include "base/units.hpp"
#include "catalog/pages.hpp"
#include "drawing/render_figure.hpp"
#include "drawing/sheet_drawing_adapter.hpp"
#include "geometry/dxf_reader.hpp"
#include "geometry/dxf_writer.hpp"
#include "geometry/primitives.hpp"
#include "geometry/svg_writer.hpp"

#include <map>
#include <optional>

namespace pf::app {

namespace {

namespace adapter = drawing::adapter;

const char* const NOT_EXPORTABLE = "This drawing can't be exported. Fix the parameters as prompted first";
const char* const NO_CUT = "No cut outlines to export";

struct Source {
  std::string name, caption;
  int unit = 0;
  bool automatic = false;
  geo::SheetGeometry full;
};

bool onCut(const geo::Entity& e) {
  return e.layer == "CUT";
}

// The geometry of the panel: the machine geometry in CNC mode, the composed figure in manual mode.
Source sourceOf(App& app, const std::string& key) {
  const PageInfo* page = pageOf(key);
  if (!page) throw UserError("Select a component first");
  const AppState& s = app.state();
  const CalcInput in{&s.vals, s.unit, s.manufacturingMode};
  const Result r = drawing::computeWithFigures(key, in);
  const bool automatic = s.manufacturingMode == "AUTO";
  std::optional<geo::SheetGeometry> g;
  if (r.ok()) {
    try {
      if (automatic)
        g = adapter::autoSourceGeometry(r, mmScale(s.unit), page->nestCutOnly);
      else if (auto fig = drawing::figGeo(r, s.unit))
        g = std::move(fig->geometry);
    } catch (const UserError&) {
      g.reset();
    }
  }
  if (!g) throw UserError(NOT_EXPORTABLE);
  return Source{page->name, r.figName, s.unit, automatic, std::move(*g)};
}

geo::SheetGeometry cutOnlyOf(const geo::SheetGeometry& g) {
  geo::SheetGeometryInit init;
  for (const auto& e : g.entities())
    if (onCut(e)) init.entities.push_back(e);
  if (init.entities.empty()) throw UserError(NO_CUT);
  return geo::SheetGeometry(std::move(init));
}

std::string dxfOf(const geo::SheetGeometry& g, bool automatic, const std::string& dxfUnit) {
  geo::DxfWriterOptions w;
  w.dxfUnit = dxfUnit;
  return geo::sheetDxf(g, automatic ? "auto" : "manual", w);
}

// Entities per drawing layer of a written DXF, read back as an import reads it.
Json layerCounts(const geo::DxfDocument& doc) {
  std::map<std::string, int> byLayer;
  for (const auto& e : doc.entities)
    byLayer[e.layer] += 1;
  Json out = Json::object();
  for (const auto& l : adapter::LAYERS)
    out[std::string(l.key)] = byLayer[std::string(l.dxf)];
  return out;
}

} // namespace

void registerExportCommands(CommandTable& t, App& app) {
  t.add("export.drawingInfo", [&app](const Json& a) {
    const Source src = sourceOf(app, argText(a, "key"));
    const geo::SheetGeometry cut = cutOnlyOf(src.full);
    const auto fullDoc = geo::parseDxfR12(geo::decodeDxfBytes(dxfOf(src.full, src.automatic, "mm")));
    const auto cutDoc = geo::parseDxfR12(geo::decodeDxfBytes(dxfOf(cut, true, "mm")));
    std::vector<geo::Entity> cutEntities;
    for (const auto& e : fullDoc.entities)
      if (onCut(e)) cutEntities.push_back(e);
    if (cutEntities.empty()) throw UserError(NO_CUT);
    const geo::Bounds b = geo::bounds(cutEntities);
    const int dp = src.unit == UNIT_MM ? 1 : 0;
    size_t holes = 0;
    for (const auto& e : src.full.entities())
      if (onCut(e) && e.type == geo::EntityType::Circle) ++holes;
    const size_t pieces = src.full.outerContour().empty() ? 1 : src.full.outerContour().size();
    Json layers = Json::array();
    for (const auto& l : adapter::LAYERS)
      layers.push_back(Json{{"key", l.key}, {"name", l.dxf}, {"desc", l.description}, {"color", l.colour}});
    return Json{{"name", src.name},
                {"caption", src.caption},
                {"exporter", src.automatic ? "auto" : "manual"},
                {"facts", Json{{"width", fmt(b.width, dp)},
                               {"height", fmt(b.height, dp)},
                               {"pieces", pieces},
                               {"holes", holes}}},
                {"counts", Json{{"full", layerCounts(fullDoc)}, {"cut", layerCounts(cutDoc)}}},
                {"layers", std::move(layers)},
                {"mmPerUnit", jsNumber(unitToMm(src.unit))}};
  });

  // One file of the panel: `exporter` "auto" or "manual", `variant` "full" or "cut" (CUT only, always for
  // machines), `format` "dxf" (with `dxfUnit` "in" or "mm") or "svg".
  t.add("export.drawing", [&app](const Json& a) {
    const Source src = sourceOf(app, argText(a, "key"));
    const std::string format = argText(a, "format");
    const std::string variant = optText(a, "variant").value_or("full");
    if (variant != "full" && variant != "cut")
      throw UserError("Choose the full drawing or the CUT layer only.");
    const bool cutOnly = variant == "cut";
    const bool automatic =
        cutOnly || optText(a, "exporter").value_or(src.automatic ? "auto" : "manual") == "auto";
    const geo::SheetGeometry sheet = cutOnly ? cutOnlyOf(src.full) : src.full;
    if (format == "dxf") {
      const std::string unit = optText(a, "dxfUnit").value_or(src.unit == UNIT_IN ? "in" : "mm");
      if (unit != "in" && unit != "mm") throw UserError("DXF units are in or mm.");
      return Json{{"data", dxfOf(sheet, automatic, unit)}};
    }
    if (format == "svg") return Json{{"data", geo::sheetSvg(sheet, automatic ? "auto" : "manual")}};
    throw UserError("\"" + format + "\" is not an export format of the drawing; choose dxf or svg.");
  });
}

} // namespace pf::app
