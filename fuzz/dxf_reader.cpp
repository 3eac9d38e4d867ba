// libFuzzer target: any bytes through the DXF import path. Every input must end in a document or in a
// UserError; anything else (a crash, a sanitizer report, another exception, a hang) is a fault.
#include "geometry/dxf_reader.hpp"
#include "base/error.hpp"
#include "base/json.hpp"
#include "geometry/primitives.hpp"
#include "geometry/sheet_geometry.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pf::geo;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    const DxfDocument doc = parseDxfR12(decodeDxfBytes(bytes));
    // A document that reads must also survive everything an import does next: bounds, layer purposes,
    // and path assembly with joining and cut ordering.
    (void)bounds(doc.entities);
    pf::Json mapping = pf::Json::object();
    for (const auto& e : doc.entities)
      mapping[e.layer] = "CUT";
    const DxfDocument mapped = mapDxfLayers(doc, mapping);
    SheetGeometryInit g;
    g.entities = mapped.entities;
    const SheetGeometry sheet(std::move(g));
    OrderedPathsConfig cfg;
    cfg.commonEdge = true;
    cfg.startCorner = "top-right";
    (void)orderedPaths(sheet.layout("auto"), cfg);
  } catch (const pf::UserError&) {
    // A refused file: the expected outcome for most inputs.
  }
  return 0;
}
