/*
 * Builds error results and turns a Result, with its nested primitives, pieces and tables, into one
 * JSON object. The Result overload settles the state first: an error or a pending note is written
 * alone, and a computed result goes on to its rows, tables, figure facts and, on request,
 * geometry. Unset optionals and empty texts are mostly left out, so a reader has to test for such
 * a key before using it, while the key, list and tables arrays are written even when empty.
 */
#include "catalog/result.hpp"

#include "catalog/json_object.hpp"

namespace pf {

Result E(std::string title, std::string message) {
  // The empty braces select the overload with a field list, so both forms build their message in
  // one place.
  return E(std::move(title), std::move(message), {});
}

Result E(std::string title, std::string message, std::vector<std::string> fields) {
  Result r;
  r.err = Message{std::move(title), std::move(message), std::move(fields)};
  return r;
}

namespace {

Json msgJson(const Message& m) {
  Json j{{"title", m.title}, {"message", m.message}};
  // A message about no particular field has no "fields" key, not an empty array.
  if (!m.fields.empty()) j["fields"] = m.fields;
  return j;
}

Json cellJson(const Cell& c) {
  // The JSON type follows the cell's type: a text "2" stays a string and the number 2 stays a
  // number.
  if (const auto* s = std::get_if<std::string>(&c)) return *s;
  return std::get<double>(c);
}

Json primsJson(const std::vector<DrawPrim>& prims) {
  Json a = Json::array();
  for (const auto& p : prims)
    a.push_back(toJson(p));
  return a;
}

} // namespace

Json toJson(const DrawPrim& p) {
  Json j = jsonObjectFor(5);
  j["l"] = layerKeyName(p.layer);
  j["c"] = p.closed;
  Json pts = Json::array();
  for (const auto& q : p.points)
    pts.push_back(Json::array({q.x, q.y}));
  j["p"] = std::move(pts);
  if (p.circ) j["circ"] = Json{{"cx", p.circ->cx}, {"cy", p.circ->cy}, {"r", p.circ->r}};
  if (!p.arcs.empty()) {
    Json arcs = Json::array();
    for (const auto& a : p.arcs)
      arcs.push_back(Json{{"c", Json::array({a.c.x, a.c.y})},
                          {"r", a.r},
                          {"a0", a.a0},
                          {"a1", a.a1},
                          {"i0", a.i0},
                          {"i1", a.i1}});
    j["arcs"] = std::move(arcs);
  }
  return j;
}

Json toJson(const CutPiece& p) {
  return Json{{"id", p.id}, {"label", p.label}, {"geo", primsJson(p.geo)}, {"perComponent", p.perComponent}};
}

Json toJson(const Table& t) {
  Json j = jsonObjectFor(5);
  if (!t.title.empty()) j["title"] = t.title;
  j["head"] = t.head;
  Json rows = Json::array();
  for (const auto& row : t.rows) {
    Json r = Json::array();
    for (const auto& c : row)
      r.push_back(cellJson(c));
    rows.push_back(std::move(r));
  }
  j["rows"] = std::move(rows);
  j["open"] = t.open;
  if (!t.hl.empty()) j["hl"] = t.hl;
  return j;
}

Json toJson(const Result& r, ResultJsonParts parts) {
  // 24 is the number of different keys this function can write, err and note included; keep it in
  // step when adding one.
  Json j = jsonObjectFor(24);
  // If both err and note are set, only err is written.
  if (r.err) {
    j["err"] = msgJson(*r.err);
    return j;
  }
  if (r.note) {
    j["note"] = msgJson(*r.note);
    return j;
  }
  j["solid"] = r.solid;
  Json key = Json::array();
  for (const auto& k : r.key) {
    Json row{{"name", k.name}, {"desc", k.desc}, {"value", k.value}, {"hl", k.hl}};
    // A missing unit means the current length unit, whereas an empty one (NU) is still written and
    // means a pure number.
    if (k.unit) row["unit"] = *k.unit;
    key.push_back(std::move(row));
  }
  j["key"] = std::move(key);
  Json list = Json::array();
  for (const auto& l : r.list) {
    Json row{{"label", l.label}, {"detail", l.detail}, {"value", l.value}};
    if (l.value2) row["value2"] = *l.value2;
    list.push_back(std::move(row));
  }
  j["list"] = std::move(list);
  Json tables = Json::array();
  for (const auto& t : r.tables)
    tables.push_back(toJson(t));
  j["tables"] = std::move(tables);
  if (r.table) j["table"] = toJson(*r.table);
  if (!r.tip.empty()) j["tip"] = r.tip;
  j["hasFig"] = static_cast<bool>(r.fig);
  if (!r.figName.empty()) j["figName"] = r.figName;
  // The kind comes from the figure record and not from the hook, so figKind can be present while
  // hasFig is false.
  if (!r.figData.empty()) j["figKind"] = r.figData.kind();
  j["hasFig2"] = static_cast<bool>(r.fig2);
  if (!r.fig2Name.empty()) j["fig2Name"] = r.fig2Name;
  if (!r.fig2Data.empty()) j["fig2Kind"] = r.fig2Data.kind();
  if (parts.geometry) {
    j["cutGeo"] = primsJson(r.cutGeo);
    if (!r.nestingGeo.empty()) j["nestingGeo"] = primsJson(r.nestingGeo);
    if (r.profile) j["profile"] = *r.profile;
  }
  // A single number costs little, so it is written even when the geometry is left out.
  if (r.cutWidth) j["cutWidth"] = *r.cutWidth;
  if (parts.geometry) {
    Json pieces = Json::array();
    for (const auto& p : r.cutPieces)
      pieces.push_back(toJson(p));
    j["cutPieces"] = std::move(pieces);
  }
  if (r.seamAllowance) j["seamAllowance"] = *r.seamAllowance;
  if (r.seamPos) j["seamPos"] = *r.seamPos;
  if (r.partDivisionCount) j["partDivisionCount"] = *r.partDivisionCount;
  if (r.manufacturingError) j["manufacturingError"] = *r.manufacturingError;
  if (r.tri) j["tri"] = *r.tri;
  return j;
}

} // namespace pf
