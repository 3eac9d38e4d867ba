/*
 * Supplies nesting with entity lists from two sources: a DXF file, or a fitting computed from its
 * catalog page. The DXF route decodes and parses the bytes, settles on one cut layer, then hands a
 * role for each layer to geo::mapDxfLayers. The fitting route applies the mode and set values,
 * computes the result and converts its cut pieces to sheet geometry in millimetres. The two routes
 * share no state.
 */
#include "nest_parts.hpp"

#include "base/error.hpp"
#include "base/units.hpp"
#include "catalog/compute.hpp"
#include "cli_common.hpp"
#include "drawing/sheet_drawing_adapter.hpp"
#include "geometry/dxf_reader.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace pf::cli {
namespace {

std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw UserError("Cannot read " + path + ": " + std::strerror(errno) + ".");
  std::ostringstream s;
  s << in.rdbuf();
  return std::move(s).str();
}

std::string upper(std::string s) {
  // The lambda takes unsigned char because std::toupper is undefined for negative values, which
  // bytes above 127 become where char is signed.
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

} // namespace

std::vector<geo::Entity> dxfPartEntities(const std::string& path, const DxfPartOptions& options) {
  const geo::DxfDocument doc = geo::parseDxfR12(geo::decodeDxfBytes(readBytes(path)));
  if (!doc.unitsDeclared && !options.assumeMm)
    throw UserError(path +
                    " does not declare its units; measure a known dimension and pass --assume-mm to read "
                    "1 drawing unit as 1 mm.");
  std::vector<std::string> layers;
  for (const auto& e : doc.entities) {
    // Keeps distinct names in order of first appearance, which is also the order the error message
    // lists them in.
    if (std::find(layers.begin(), layers.end(), e.layer) == layers.end()) layers.push_back(e.layer);
  }
  std::string cut = options.cutLayer;
  if (cut.empty()) {
    for (const auto& l : layers) {
      // Without a break the last match wins: with layers "Cut" and then "CUT", "CUT" is chosen and
      // "Cut" is mapped to IGNORE below.
      if (upper(l) == "CUT") cut = l;
    }
    if (cut.empty() && layers.size() == 1) cut = layers[0];
  }
  // A name given as an option must match exactly, case included: "cut" is refused when the file
  // only has "CUT".
  if (cut.empty() || std::find(layers.begin(), layers.end(), cut) == layers.end()) {
    std::string list;
    for (const auto& l : layers)
      list += (list.empty() ? "" : ", ") + l;
    throw UserError(path + ": choose the cut layer with --cut-layer NAME (layers in the file: " +
                    (list.empty() ? "none" : list) + ").");
  }
  Json mapping = Json::object();
  for (const auto& l : layers) {
    const std::string u = upper(l);
    // The test for the chosen layer comes first, so a chosen layer named "Bend" becomes CUT.
    // Otherwise "bend" maps to BEND and "Notes" to IGNORE.
    mapping[l] = l == cut ? "CUT" : (u == "BEND" || u == "CENTER" || u == "MARK" ? u : "IGNORE");
  }
  return geo::mapDxfLayers(doc, mapping).entities;
}

std::optional<std::vector<ComponentPiece>> componentPieces(const ComponentRequest& request) {
  const PageInfo* page = pageOrUsage(request.key);
  if (!page) return std::nullopt;
  Values vals;
  const int unit = unitIndexOf(request.unit);
  const CalcInput in{vals, unitAt(unit), FabMode::Auto};
  if (!applyModeAndSets(*page, request.mode, request.sets, in, vals)) return std::nullopt;
  const Result r = calcOutput(page->key, in);
  if (r.err) throw UserError(r.err->title + ": " + r.err->message);
  const double scale = mmScale(unit);
  std::vector<ComponentPiece> out;
  for (const auto& piece : r.cutPieces) {
    const geo::SheetGeometry g = drawing::adapter::toSheet(piece.geo, scale);
    out.push_back(
        ComponentPiece{piece.id, page->name + " — " + piece.label, g.entities(), piece.perComponent});
  }
  // A result without cut pieces falls back to one derived outline, with the fixed id "piece" and a
  // count of 1. If that gives nothing either, the throw below reports it.
  if (out.empty()) {
    if (auto g = drawing::adapter::autoSourceGeometry(r, scale, page->nestCutOnly))
      out.push_back(ComponentPiece{"piece", page->name, g->entities(), 1});
  }
  if (out.empty()) throw UserError(page->key + " has no cut pieces to nest with these values.");
  return out;
}

} // namespace pf::cli
