/*
 * Turns a nesting layout into JSON text and back, and throws a UserError for what it refuses.
 * Saving builds the text in projectText, which sends entities, component records and machine
 * settings through the same readers that loading uses; deserialize then reads the text back, and a
 * second projectText must give identical text. Loading checks the outer shape first, then fills a
 * new layout with settings, component instances, sheet parts and tray parts. A part can carry its
 * geometry twice, as DXF and as entity records, and loading compares the two before it keeps the
 * records.
 */
#include "nesting/project_file.hpp"

#include "base/error.hpp"
#include "geometry/dxf_reader.hpp"
#include "geometry/dxf_writer.hpp"
#include "geometry/primitives.hpp"
#include "geometry/utf8_text.hpp"

#include <climits>
#include <cmath>

namespace pf::nest {
namespace {

const char* const BAD_ENTITY = "Invalid nesting project geometry entity";
const char* const BAD_VERTEX = "Invalid nesting project geometry vertex";
const char* const BAD_POLYLINE = "Invalid nesting project polyline";
const char* const BAD_ARC = "Invalid nesting project arc";
const char* const BAD_ARC_ANGLE = "Invalid arc angle in nesting project";
const char* const BAD_SOURCE = "Invalid component source in nesting project";
const char* const BAD_INSTANCE = "Invalid component instance in nesting project";
const char* const BAD_PART = "Invalid part data in nesting project";

// Both limits count code points and are applied on loading, where longer text is cut rather than
// refused. Saving does not cut, so a label of 200 code points comes back with 180, the two texts
// differ in serialize and the save is refused.
constexpr std::size_t LABEL_LIMIT = 180;
constexpr std::size_t MATERIAL_LIMIT = 80;

bool finiteNumber(const Json& v) {
  return v.is_number() && std::isfinite(v.get<double>());
}

geo::Point pointOf(const Json& p) {
  if (!p.is_object() || !p.contains("x") || !p.contains("y") || !finiteNumber(p["x"]) ||
      !finiteNumber(p["y"]))
    throw UserError(BAD_VERTEX);
  return geo::point(p["x"].get<double>(), p["y"].get<double>());
}

Json pointJson(geo::Point p) {
  Json j = Json::object();
  j["x"] = p.x;
  j["y"] = p.y;
  return j;
}

// An integer counter of the component records: a whole JSON number within int range.
std::optional<int> counter(const Json& v) {
  if (v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    if (n < INT_MIN || n > INT_MAX) return std::nullopt;
    return static_cast<int>(n);
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    // A whole number written as a fraction passes: 3.0 gives 3, while 2.5 differs from its floor
    // and gives nothing. The range test must precede the cast, since converting a double outside
    // int range is undefined.
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > INT_MAX) return std::nullopt;
    return static_cast<int>(d);
  }
  return std::nullopt;
}

int counterAtLeastOne(const Json& o, const char* name, const char* message) {
  if (!o.contains(name)) throw UserError(message);
  const auto n = counter(o[name]);
  if (!n || *n < 1) throw UserError(message);
  return *n;
}

std::string textMember(const Json& o, const char* name, bool nonEmpty, const char* message) {
  if (!o.contains(name) || !o[name].is_string()) throw UserError(message);
  std::string s = o[name].get<std::string>();
  if (nonEmpty && s.empty()) throw UserError(message);
  return s;
}

bool near(double a, double b) {
  return std::fabs(a - b) <= 1e-6;
}

bool nearPoint(geo::Point a, geo::Point b) {
  return near(a.x, b.x) && near(a.y, b.y);
}

} // namespace

// Counts the bytes that start a character and cuts just before the start byte of the first
// character too many, so the last kept character keeps its continuation bytes. For the bytes 61 C3
// A9 62 and limit 2, the loop counts 61 and C3, skips A9, and stops at 62 with the first three
// bytes.
std::string cutToCodePoints(const std::string& text, std::size_t limit) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) == 0x80) continue; // continuation byte: part of the character before
    if (count == limit) return text.substr(0, i);
    ++count;
  }
  return text;
}

Json entityJson(const geo::Entity& e) {
  Json j = Json::object();
  j["type"] = geo::typeName(e.type);
  j["layer"] = e.layer;
  Json pts = Json::array();
  switch (e.type) {
  case geo::EntityType::Line:
  case geo::EntityType::Polyline:
    for (const auto& p : e.points)
      pts.push_back(pointJson(p));
    j["points"] = pts;
    if (e.type == geo::EntityType::Polyline) {
      j["closed"] = e.closed;
      Json b = Json::array();
      // Writes exactly one bulge per point, as projectEntities demands. Four points with two
      // stored bulges get two added zeros, and bulges beyond the last point are left out.
      for (std::size_t i = 0; i < e.points.size(); ++i)
        b.push_back(i < e.bulges.size() ? e.bulges[i] : 0.0);
      j["bulges"] = b;
    }
    break;
  case geo::EntityType::Circle:
  case geo::EntityType::Arc:
    // The centre goes out twice, as the single point and as x and y. The reader compares the two
    // for exact equality, so both must come from the same numbers.
    pts.push_back(pointJson(geo::Point{e.x, e.y}));
    j["points"] = pts;
    j["x"] = e.x;
    j["y"] = e.y;
    j["r"] = e.r;
    if (e.type == geo::EntityType::Arc) {
      j["a0"] = e.a0;
      j["a1"] = e.a1;
      j["clockwise"] = e.clockwise;
    }
    break;
  }
  return j;
}

// Throws at the first bad record, so a caller gets the full list or nothing. An empty list is
// refused too, and because partEntry also calls this, a part without entities cannot be saved.
std::vector<geo::Entity> projectEntities(const Json& list) {
  if (!list.is_array() || list.empty()) throw UserError(BAD_ENTITY);
  std::vector<geo::Entity> out;
  out.reserve(list.size());
  for (const auto& j : list) {
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string() || !j.contains("layer") ||
        !j["layer"].is_string())
      throw UserError(BAD_ENTITY);
    const std::string type = j["type"].get<std::string>();
    const std::string layer = j["layer"].get<std::string>();
    // DXF puts each group code and each value on a line of its own, so a line break inside a layer
    // name would split the value and shift what follows.
    if (layer.find_first_of("\r\n") != std::string::npos) throw UserError(BAD_ENTITY);
    geo::Entity e;
    e.layer = layer;
    if (type == "LINE")
      e.type = geo::EntityType::Line;
    else if (type == "POLYLINE")
      e.type = geo::EntityType::Polyline;
    else if (type == "CIRCLE")
      e.type = geo::EntityType::Circle;
    else if (type == "ARC")
      e.type = geo::EntityType::Arc;
    else
      throw UserError(BAD_ENTITY);

    const Json pts = j.contains("points") ? j["points"] : Json();
    if (e.type == geo::EntityType::Line || e.type == geo::EntityType::Polyline) {
      const bool line = e.type == geo::EntityType::Line;
      if (!pts.is_array() || (line ? pts.size() != 2 : pts.size() < 2)) throw UserError(BAD_VERTEX);
      for (const auto& p : pts)
        e.points.push_back(pointOf(p));
      if (!line) {
        if (!j.contains("closed") || !j["closed"].is_boolean() || !j.contains("bulges") ||
            !j["bulges"].is_array() || j["bulges"].size() != pts.size())
          throw UserError(BAD_POLYLINE);
        e.closed = j["closed"].get<bool>();
        for (const auto& b : j["bulges"]) {
          if (!finiteNumber(b)) throw UserError(BAD_POLYLINE);
          e.bulges.push_back(b.get<double>());
        }
      }
    } else {
      if (!j.contains("x") || !j.contains("y") || !finiteNumber(j["x"]) || !finiteNumber(j["y"]))
        throw UserError(BAD_VERTEX);
      const geo::Point c = geo::point(j["x"].get<double>(), j["y"].get<double>());
      // A zero or negative radius is refused. The single point is compared with the centre without
      // tolerance: centre 10, 5 with point 10, 5.0000001 is an error here, though sameGeometry
      // would accept that difference.
      if (!j.contains("r") || !finiteNumber(j["r"]) || !(j["r"].get<double>() > 0) || !pts.is_array() ||
          pts.size() != 1 || !pts[0].is_object() || !pts[0].contains("x") || !pts[0].contains("y") ||
          !pts[0]["x"].is_number() || !pts[0]["y"].is_number() || pts[0]["x"].get<double>() != c.x ||
          pts[0]["y"].get<double>() != c.y)
        throw UserError(BAD_ARC);
      e.x = c.x;
      e.y = c.y;
      e.r = j["r"].get<double>();
      e.points = {c};
      if (e.type == geo::EntityType::Arc) {
        if (!j.contains("a0") || !j.contains("a1") || !finiteNumber(j["a0"]) || !finiteNumber(j["a1"]) ||
            !j.contains("clockwise") || !j["clockwise"].is_boolean())
          throw UserError(BAD_ARC_ANGLE);
        e.a0 = j["a0"].get<double>();
        e.a1 = j["a1"].get<double>();
        e.clockwise = j["clockwise"].get<bool>();
      }
    }
    geo::bounds(std::vector<geo::Entity>{e});
    out.push_back(std::move(e));
  }
  return out;
}

// partEntry uses this to write a part's DXF and readEntry uses it to rebuild one for comparison,
// so a changed option affects both. Full precision matters because the numbers must survive the
// text within the 1e-6 of sameGeometry.
std::string projectDxf(const std::vector<geo::Entity>& entities) {
  const geo::PartsLayout one({geo::PlacedPart{"part", entities, std::nullopt, std::nullopt}});
  geo::DxfWriterOptions o;
  o.fullPrecision = true;
  o.preserveSourceCircles = true;
  return geo::layoutDxf(one, o);
}

// Compares position by position, so the same entities in another order count as different. Angles
// are compared as plain numbers: 0 and 360 do not match.
bool sameGeometry(const std::vector<geo::Entity>& a, const std::vector<geo::Entity>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const geo::Entity &e = a[i], &f = b[i];
    if (e.type != f.type || e.layer != f.layer || e.closed != f.closed || e.clockwise != f.clockwise ||
        e.points.size() != f.points.size())
      return false;
    for (std::size_t k = 0; k < e.points.size(); ++k) {
      if (!nearPoint(e.points[k], f.points[k])) return false;
      // A missing bulge counts as 0, so a polyline without stored bulges equals one that stores
      // zeros.
      const double be = k < e.bulges.size() ? e.bulges[k] : 0, bf = k < f.bulges.size() ? f.bulges[k] : 0;
      if (!near(be, bf)) return false;
    }
    if (!near(e.x, f.x) || !near(e.y, f.y) || !near(e.r, f.r) || !near(e.a0, f.a0) || !near(e.a1, f.a1))
      return false;
  }
  return true;
}

ComponentSource readPartSource(const Json& o) {
  if (!o.is_object()) throw UserError(BAD_SOURCE);
  ComponentSource s;
  // counter returns an optional, and an empty one is unequal to 1, so a version that is not a
  // whole number is refused by the same comparison.
  if (!o.contains("schemaVersion") || counter(o["schemaVersion"]) != 1) throw UserError(BAD_SOURCE);
  s.workgroupId = textMember(o, "workgroupId", false, BAD_SOURCE);
  s.componentSnapshotId = textMember(o, "componentSnapshotId", true, BAD_SOURCE);
  s.componentInstanceId = textMember(o, "componentInstanceId", true, BAD_SOURCE);
  s.cutPieceId = textMember(o, "cutPieceId", true, BAD_SOURCE);
  s.copyIndex = counterAtLeastOne(o, "copyIndex", BAD_SOURCE);
  s.pieceCopyIndex = counterAtLeastOne(o, "pieceCopyIndex", BAD_SOURCE);
  s.pieceOrdinal = counterAtLeastOne(o, "pieceOrdinal", BAD_SOURCE);
  s.requiredPieceCount = counterAtLeastOne(o, "requiredPieceCount", BAD_SOURCE);
  if (s.pieceOrdinal > s.requiredPieceCount || s.requiredPieceCount > PIECE_COUNT_LIMIT)
    throw UserError(BAD_SOURCE);
  return s;
}

// partEntry feeds this record straight back to readPartSource, so a member left out here would
// make saving fail for parts that have a source.
Json toJson(const ComponentSource& s) {
  Json j = Json::object();
  j["schemaVersion"] = s.schemaVersion;
  j["workgroupId"] = s.workgroupId;
  j["componentSnapshotId"] = s.componentSnapshotId;
  j["componentInstanceId"] = s.componentInstanceId;
  j["cutPieceId"] = s.cutPieceId;
  j["copyIndex"] = s.copyIndex;
  j["pieceCopyIndex"] = s.pieceCopyIndex;
  j["pieceOrdinal"] = s.pieceOrdinal;
  j["requiredPieceCount"] = s.requiredPieceCount;
  return j;
}

ComponentInstance readComponentInstance(const Json& o) {
  if (!o.is_object()) throw UserError(BAD_INSTANCE);
  ComponentInstance c;
  if (!o.contains("schemaVersion") || counter(o["schemaVersion"]) != 1) throw UserError(BAD_INSTANCE);
  c.componentInstanceId = textMember(o, "componentInstanceId", true, BAD_INSTANCE);
  c.componentSnapshotId = textMember(o, "componentSnapshotId", true, BAD_INSTANCE);
  c.workgroupId = textMember(o, "workgroupId", false, BAD_INSTANCE);
  c.requiredPieceCount = counterAtLeastOne(o, "requiredPieceCount", BAD_INSTANCE);
  if (c.requiredPieceCount > PIECE_COUNT_LIMIT) throw UserError(BAD_INSTANCE);
  c.copyIndex = counterAtLeastOne(o, "copyIndex", BAD_INSTANCE);
  return c;
}

Json toJson(const ComponentInstance& c) {
  Json j = Json::object();
  j["schemaVersion"] = c.schemaVersion;
  j["componentInstanceId"] = c.componentInstanceId;
  j["componentSnapshotId"] = c.componentSnapshotId;
  j["workgroupId"] = c.workgroupId;
  j["requiredPieceCount"] = c.requiredPieceCount;
  j["copyIndex"] = c.copyIndex;
  return j;
}

namespace {

// Applies the reader's checks before the part is written: the entities go through entityJson and
// projectEntities, so bad geometry throws here. The records and the DXF below both come from this
// one normalised list, which is what lets loading find them equal.
Json partEntry(const PartRecord& p) {
  const std::vector<geo::Entity> entities = projectEntities([&] {
    Json list = Json::array();
    for (const auto& e : p.entities)
      list.push_back(entityJson(e));
    return list;
  }());
  Json j = Json::object();
  j["id"] = p.id;
  if (p.label && !p.label->empty()) j["label"] = *p.label;
  if (p.material && !p.material->empty()) j["material"] = *p.material;
  // Unset and zero are both left out, so they look the same in the file. A negative thickness is
  // written, but readEntry ignores it, and serialize then refuses the save because the texts
  // differ.
  if (p.thickness && *p.thickness != 0) j["thickness"] = *p.thickness;
  if (p.source) j["source"] = toJson(readPartSource(toJson(*p.source)));
  Json t = Json::object();
  t["angle"] = p.transform.angle;
  t["mirrorX"] = p.transform.mirrorX;
  t["mirrorY"] = p.transform.mirrorY;
  t["dx"] = p.transform.dx;
  t["dy"] = p.transform.dy;
  j["transform"] = t;
  Json list = Json::array();
  for (const auto& e : entities)
    list.push_back(entityJson(e));
  j["entities"] = list;
  j["dxf"] = projectDxf(entities);
  return j;
}

std::string projectText(const NestingLayout& l) {
  Json j = Json::object();
  j["format"] = "plyforge-nesting";
  j["version"] = 2;
  j["unit"] = "mm";
  Json stock = Json::object();
  stock["width"] = l.stock().width;
  stock["height"] = l.stock().height;
  j["stock"] = stock;
  // Without a machine the key is still written, as null, because loading refuses a file that lacks
  // it.
  j["machine"] = l.machine() ? MachineConfig(l.machine()->toJson()).toJson() : Json();
  j["commonEdge"] = l.commonEdge();
  j["gap"] = l.gap();
  if (l.cutOrder() && !l.cutOrder()->empty()) j["cutOrder"] = *l.cutOrder();
  Json instances = Json::array();
  for (const auto& c : l.componentInstances())
    instances.push_back(toJson(readComponentInstance(toJson(c))));
  j["componentInstances"] = instances;
  Json parts = Json::array(), tray = Json::array();
  for (const auto& p : l.parts())
    parts.push_back(partEntry(p));
  for (const auto& p : l.tray())
    tray.push_back(partEntry(p));
  j["parts"] = parts;
  j["tray"] = tray;
  // Bytes that are not valid UTF-8 are written as the replacement character instead of throwing. A
  // NaN or infinite number comes out as null, which deserialize refuses for the gap and the
  // transform, so such a layout is not saved.
  return j.dump(2, ' ', false, Json::error_handler_t::replace);
}

bool has(const Json& o, const char* name) {
  return o.contains(name);
}

} // namespace

std::string NestingLayout::serialize() const {
  // A file is written only when it would be read back: refuse what the reader refuses, then prove it.
  if (!(stock_.width > 0) || !(stock_.height > 0) || !std::isfinite(stock_.width) ||
      !std::isfinite(stock_.height))
    throw UserError("Enter the sheet size (width and height) first");
  if (parts_.size() + tray_.size() > PROJECT_PART_LIMIT)
    throw UserError("A nesting project holds at most 500 parts");
  std::string text = projectText(*this);
  // deserialize throws its own message when it refuses the text, for instance above the size
  // limit. The comparison catches what it accepts but changes silently, such as a label that was
  // cut.
  if (projectText(deserialize(text)) != text)
    throw UserError("The nesting project could not be saved: it would not read back unchanged");
  return text;
}

NestingLayout NestingLayout::deserialize(std::string_view text) {
  if (text.size() > PROJECT_BYTES_LIMIT) throw UserError("Nesting project file is larger than 20 MB");
  Json j;
  try {
    j = Json::parse(text);
  } catch (const Json::exception&) {
    throw UserError("Nesting project is not valid JSON");
  }
  if (!j.is_object() || !has(j, "format") || j["format"] != "plyforge-nesting" || !has(j, "version") ||
      !j["version"].is_number() || j["version"].get<double>() != 2 || !has(j, "unit") || j["unit"] != "mm" ||
      !has(j, "parts") || !j["parts"].is_array())
    throw UserError("Unsupported nesting project format or version");
  if (!has(j, "tray") || !j["tray"].is_array())
    throw UserError("Invalid staging tray format in nesting project");
  if (!has(j, "componentInstances") || !j["componentInstances"].is_array())
    throw UserError("Invalid component instance format in nesting project");
  if (j["parts"].size() + j["tray"].size() > PROJECT_PART_LIMIT)
    throw UserError("A nesting project holds at most 500 parts");
  if (!has(j, "machine")) throw UserError("Machine settings missing from nesting project");
  // The conditional makes a copy, and the const reference keeps that copy alive to the end of the
  // function. Without the key it is a null value and fails is_object.
  const Json& stock = has(j, "stock") ? j["stock"] : Json();
  if (!stock.is_object() || !has(stock, "width") || !has(stock, "height") || !finiteNumber(stock["width"]) ||
      !finiteNumber(stock["height"]) || !(stock["width"].get<double>() > 0) ||
      !(stock["height"].get<double>() > 0))
    throw UserError("Invalid sheet size in nesting project");
  if (!has(j, "commonEdge") || !j["commonEdge"].is_boolean())
    throw UserError("Invalid common-line setting in nesting project");
  if (!has(j, "gap") || !finiteNumber(j["gap"]) || j["gap"].get<double>() < 0)
    throw UserError("Invalid part spacing in nesting project");

  NestingLayout l(Stock{stock["width"].get<double>(), stock["height"].get<double>()});
  l.commonEdge_ = j["commonEdge"].get<bool>();
  l.gap_ = j["gap"].get<double>();
  if (has(j, "cutOrder")) {
    const Json& order = j["cutOrder"];
    if (!order.is_array() || order.size() > CUT_ORDER_LIMIT)
      throw UserError("Invalid cut order in nesting project");
    std::vector<std::string> ids;
    for (const auto& id : order) {
      if (!id.is_string()) throw UserError("Invalid cut order in nesting project");
      ids.push_back(id.get<std::string>());
    }
    l.setCutOrder(std::move(ids));
  }
  if (!j["machine"].is_null()) l.machine_ = MachineConfig(j["machine"]);
  for (const auto& c : j["componentInstances"])
    l.addComponentInstance(readComponentInstance(c));

  // Reads one part record. The DXF makes the part, then label, material, thickness, source,
  // recorded entities and transform are laid over it. A tray part takes the same way through
  // parts_ and is moved out at the end.
  const auto readEntry = [&](const Json& e, bool toTray) {
    if (!e.is_object() || !has(e, "dxf") || !e["dxf"].is_string() || !has(e, "transform"))
      throw UserError(BAD_PART);
    const Json& t = e["transform"];
    if (!t.is_object() || !has(t, "dx") || !has(t, "dy") || !has(t, "angle") || !has(t, "mirrorX") ||
        !has(t, "mirrorY"))
      throw UserError("Incomplete transform data in nesting project");
    std::optional<std::string> id;
    if (has(e, "id")) {
      if (!e["id"].is_string()) throw UserError("Part ID is empty or duplicated");
      id = e["id"].get<std::string>();
    }
    l.addDxf(e["dxf"].get<std::string>(), id);
    // This relies on addDxf placing the new part last. The reference is used up to the call of
    // apply, so nothing before that may add or remove parts, or it would dangle.
    PartRecord& p = l.parts_.back();
    try {
      // A label, material or thickness of the wrong type is skipped, whereas a bad source or bad
      // entities throw.
      if (has(e, "label") && e["label"].is_string())
        p.label = cutToCodePoints(e["label"].get<std::string>(), LABEL_LIMIT);
      if (has(e, "material") && e["material"].is_string())
        p.material = cutToCodePoints(e["material"].get<std::string>(), MATERIAL_LIMIT);
      if (has(e, "thickness") && finiteNumber(e["thickness"]) && e["thickness"].get<double>() > 0)
        p.thickness = e["thickness"].get<double>();
      if (has(e, "source") && !e["source"].is_null()) p.source = readPartSource(e["source"]);
      if (has(e, "entities")) {
        std::vector<geo::Entity> own = projectEntities(e["entities"]);
        // The records are written as DXF and parsed again before the comparison, so whatever the
        // writer and parser do to the form of an entity happens on both sides. Comparing the
        // records directly could report such a change as a mismatch.
        if (!sameGeometry(geo::parseDxfR12(projectDxf(own)).entities, p.entities))
          throw UserError("Original entities in nesting project do not match DXF");
        // From here the part holds the recorded numbers instead of those parsed from the DXF. An
        // outline entry under its id is dropped because the entities have changed.
        p.entities = std::move(own);
        l.outlines_.erase(p.id);
      }
      if (!finiteNumber(t["dx"]) || !finiteNumber(t["dy"]) || !finiteNumber(t["angle"]))
        throw UserError("Transform parameters must be finite numbers");
      if (!t["mirrorX"].is_boolean() || !t["mirrorY"].is_boolean())
        throw UserError("Mirror parameters must be boolean");
      TransformPatch patch;
      patch.dx = t["dx"].get<double>();
      patch.dy = t["dy"].get<double>();
      patch.angle = t["angle"].get<double>();
      patch.mirrorX = t["mirrorX"].get<bool>();
      patch.mirrorY = t["mirrorY"].get<bool>();
      l.apply(p.id, patch);
    } catch (...) {
      // Takes the half-filled part off the list before the error goes on to the caller; p must not
      // be used after this.
      l.parts_.pop_back();
      throw;
    }
    if (toTray) l.moveToTray(l.parts_.back().id);
  };
  for (const auto& e : j["parts"])
    readEntry(e, false);
  for (const auto& e : j["tray"])
    readEntry(e, true);
  return l;
}

} // namespace pf::nest
