/*
 * Condenses a parsed document into one JSON object in a single pass over the entities, counting
 * them by layer and by type, then adds bounds, annotations and the merged warnings.
 */
#include "geometry/dxf_reader.hpp"
#include "geometry/primitives.hpp"

namespace pf::geo {

Json dxfSummaryJson(const DxfDocument& doc) {
  Json layers = Json::object();
  Json types = Json::object();
  for (const auto& e : doc.entities) {
    const char* t = typeName(e.type);
    // Indexing a new layer inserts null, on which value() would throw; it therefore becomes an
    // object first.
    Json& perLayer = layers[e.layer];
    if (perLayer.is_null()) perLayer = Json::object();
    // An absent count reads as 0, so two lines and an arc on one layer end as 2 and 1 there.
    perLayer[t] = perLayer.value(t, 0) + 1;
    types[t] = types.value(t, 0) + 1;
  }
  // bounds() is also the final check that every entity forms a path.
  const Bounds b = bounds(doc.entities);
  Json annotations = Json::array();
  for (const auto& a : doc.annotations)
    annotations.push_back({{"x", a.x},
                           {"y", a.y},
                           {"height", a.height},
                           {"text", a.text},
                           {"angle", a.angle},
                           {"anchor", a.anchor}});
  return Json{{"unit", doc.unit},
              {"declaredUnits", doc.declaredUnits},
              {"unitsDeclared", doc.unitsDeclared},
              {"entities", doc.entities.size()},
              {"layers", layers},
              {"types", types},
              {"bounds",
               {{"minX", b.minX},
                {"minY", b.minY},
                {"maxX", b.maxX},
                {"maxY", b.maxY},
                {"width", b.width},
                {"height", b.height}}},
              {"annotations", annotations},
              {"warnings", distinctWarnings(doc.warnings)}};
}

} // namespace pf::geo
