// The session's action table: what each user action does to the state, with its refusals.
#include "app/nesting_session.hpp"
#include "app/nesting_tool_actions.hpp"

#include "base/error.hpp"
#include "geometry/dxf_reader.hpp"
#include "geometry/primitives.hpp"
#include "store/uuid.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace pf::app {

namespace {

constexpr double OUTSIDE_SLACK = 0.001;
constexpr double THICKNESS_TOLERANCE = 1e-6;

geo::Bounds placedBox(const nest::PartRecord& p) {
  std::vector<geo::Entity> moved;
  moved.reserve(p.entities.size());
  for (const auto& e : p.entities)
    moved.push_back(geo::transformEntity(e, p.transform));
  return geo::bounds(moved);
}

bool finite(const Json& v) {
  return v.is_number() && std::isfinite(v.get<double>());
}

const Json& member(const Json& args, const char* name) {
  static const Json none;
  auto it = args.find(name);
  return it == args.end() ? none : *it;
}

std::string idArg(const Json& args, const char* message) {
  const Json& v = member(args, "id");
  if (!v.is_string() || v.get<std::string>().empty()) throw UserError(message);
  return v.get<std::string>();
}

double numberArg(const Json& args, const char* name, const char* message) {
  const Json& v = member(args, name);
  if (!finite(v)) throw UserError(message);
  return v.get<double>();
}

nest::Stock stockArg(const Json& v, const char* message) {
  if (!v.is_object() || !finite(member(v, "width")) || !finite(member(v, "height")) ||
      !(v["width"].get<double>() > 0) || !(v["height"].get<double>() > 0))
    throw UserError(message);
  return nest::Stock{v["width"].get<double>(), v["height"].get<double>()};
}

nest::NestOptions nestOptionsOf(const Json& o, const ActionEnv& env) {
  nest::NestOptions n;
  n.maxMs = env.maxMs;
  n.threads = env.threads;
  n.seed = env.seed;
  n.maxSteps = env.maxSteps;
  n.stop = env.stop;
  n.progress = env.progress;
  if (!o.is_object()) return n;
  if (const Json& g = member(o, "gap"); !g.is_null()) {
    if (!finite(g) || g.get<double>() < 0)
      throw UserError("Part spacing must be a non-negative number in mm");
    n.gap = g.get<double>();
  }
  if (const Json& r = member(o, "rotations"); !r.is_null()) {
    if (!r.is_array()) throw UserError("Rotation angles must be a list of numbers");
    std::vector<double> list;
    for (const auto& a : r) {
      if (!finite(a)) throw UserError("Rotation angles must be a list of numbers");
      list.push_back(a.get<double>());
    }
    n.rotations = list;
  }
  if (const Json& m = member(o, "margin"); !m.is_null()) {
    if (!finite(m)) throw UserError("Sheet margin must be a non-negative number in mm");
    n.margin = m.get<double>();
  }
  return n;
}

Json nestResultJson(const nest::NestResult& r) {
  Json oversize = Json::array();
  for (const auto& o : r.oversize)
    oversize.push_back({{"label", o.label}, {"page", o.page}, {"width", o.width}});
  return Json{{"placed", r.placed},
              {"unplaced", r.unplaced},
              {"approx", r.approx},
              {"usedHeight", r.usedHeight},
              {"utilization",
               {{"area", r.utilization.area},
                {"sheet", r.utilization.sheet},
                {"ratio", r.utilization.ratio},
                {"parts", r.utilization.parts},
                {"onSheet", r.utilization.onSheet}}},
              {"setsSplit", r.setsSplit},
              {"setRanges", r.setRanges},
              {"oversize", oversize},
              {"touching", r.touching},
              {"elapsedMs", r.elapsedMs}};
}

// Rotations and mirrors keep the part's box centre; the pose tested is the one that is committed.
void checkPose(const nest::NestingLayout& before, const nest::NestingLayout& after, const std::string& id) {
  const nest::PlacementCheck c = before.canPlacePose(id, after.part(id)->transform);
  if (!c.ok)
    throw UserError(c.reason.empty() ? std::string("A component cannot be placed at this position")
                                     : c.reason);
}

void checkMaterials(const std::vector<nest::PartRecord>& existing, const std::string& material,
                    const std::optional<double>& thickness) {
  for (const auto& p : existing) {
    if (!material.empty() && p.material && !p.material->empty() && *p.material != material)
      throw UserError("Material differs from existing parts; they cannot be placed on the same sheet");
    if (thickness && p.thickness && std::abs(*p.thickness - *thickness) > THICKNESS_TOLERANCE)
      throw UserError("Plate thickness differs from existing parts; they cannot be placed on the same sheet");
  }
}

std::vector<nest::PartRecord> allParts(const nest::NestingLayout& l) {
  std::vector<nest::PartRecord> all = l.parts();
  all.insert(all.end(), l.tray().begin(), l.tray().end());
  return all;
}

Json addDxf(SessionState& s, const Json& a, const ActionEnv& env) {
  const Json& text = member(a, "text");
  if (!text.is_string()) throw UserError("Select a DXF file first");
  const int count = checkQuantityPerAdd(a.contains("count") ? a["count"] : Json(1));
  geo::DxfDocument doc = geo::parseDxfR12(text.get<std::string>());
  if (const Json& map = member(a, "layerMap"); map.is_object()) doc = geo::mapDxfLayers(doc, map);
  Json ids = Json::array();
  for (int i = 0; i < count; ++i) {
    nest::PartRecord p;
    p.id = nest::nextPartId(s.layout);
    p.entities = doc.entities;
    if (const Json& v = member(a, "label"); v.is_string() && !v.get<std::string>().empty())
      p.label = v.get<std::string>();
    if (const Json& v = member(a, "material"); v.is_string() && !v.get<std::string>().empty())
      p.material = v.get<std::string>();
    if (const Json& v = member(a, "thickness"); finite(v) && v.get<double>() > 0)
      p.thickness = v.get<double>();
    ids.push_back(s.layout.addPart(std::move(p)).id);
  }
  if (const Json& n = member(a, "nestOptions"); n.is_object()) {
    autoNestIntoTray(s.layout, nestOptionsOf(n, env));
    s.autoRan = true;
  }
  return Json{{"ids", ids}};
}

Json addComponent(SessionState& s, const Json& a, const ActionEnv& env) {
  const ComponentSnapshot snapshot = readSnapshot(member(a, "snapshot"));
  const Json& group = member(a, "groupId");
  const IdSource newId = env.newId ? env.newId : IdSource(store::randomUuid);
  const auto requests = instanceRequests(snapshot, a.contains("quantity") ? a["quantity"] : Json(1),
                                         group.is_string() ? group.get<std::string>() : std::string(), newId);
  const std::vector<nest::PartRecord> existing = allParts(s.layout);
  Json ids = Json::array();
  for (const auto& r : requests) {
    checkMaterials(existing, r.material, r.thickness);
    nest::PartRecord p;
    p.id = nest::nextPartId(s.layout);
    p.entities = geo::parseDxfR12(r.dxf).entities;
    p.label = r.label;
    if (!r.material.empty()) p.material = r.material;
    p.thickness = r.thickness;
    p.source = r.source;
    if (r.source.pieceOrdinal == 1) {
      nest::ComponentInstance c;
      c.componentInstanceId = r.source.componentInstanceId;
      c.componentSnapshotId = r.source.componentSnapshotId;
      c.workgroupId = r.source.workgroupId;
      c.requiredPieceCount = r.source.requiredPieceCount;
      c.copyIndex = r.source.copyIndex;
      s.layout.addComponentInstance(c);
    }
    ids.push_back(s.layout.addPart(std::move(p)).id);
  }
  Json out{{"ids", ids}, {"sets", requests.empty() ? 0 : requests.back().source.copyIndex}};
  out["nest"] = nestResultJson(autoNestIntoTray(s.layout, nestOptionsOf(member(a, "nestOptions"), env)));
  s.autoRan = true;
  return out;
}

Json trayPlace(SessionState& s, const Json& a, const ActionEnv& env) {
  const Json& idv = member(a, "id");
  const std::string id = idv.is_string() ? idv.get<std::string>() : std::string();
  const auto& tray = s.layout.tray();
  if (std::none_of(tray.begin(), tray.end(), [&](const auto& p) { return p.id == id; }))
    throw UserError("The pending part no longer exists");
  std::vector<std::string> waiting;
  for (const auto& p : tray)
    if (p.id != id) waiting.push_back(p.id);
  s.layout.moveToSheet(id);
  const nest::NestResult r = s.layout.autoNest(nestOptionsOf(member(a, "nestOptions"), env));
  // The parts that still do not fit come first; the others keep their order after them.
  for (const auto& w : waiting) {
    s.layout.moveToSheet(w);
    s.layout.moveToTray(w);
  }
  s.autoRan = true;
  Json out{{"placed", s.layout.part(id) != nullptr}};
  out["nest"] = nestResultJson(r);
  return out;
}

Json deleteComponent(SessionState& s, const Json& a) {
  const Json& idv = member(a, "id");
  const nest::PartRecord* p = idv.is_string() ? s.layout.anyPart(idv.get<std::string>()) : nullptr;
  if (!p || !p->source || p->source->componentInstanceId.empty())
    throw UserError("The selected shape has no complete part source; delete pieces one by one");
  const std::string instance = p->source->componentInstanceId;
  std::vector<std::string> doomed;
  for (const auto& q : allParts(s.layout))
    if (q.source && q.source->componentInstanceId == instance) doomed.push_back(q.id);
  for (const auto& id : doomed)
    s.layout.remove(id);
  s.layout.removeComponentInstance(instance);
  return Json{{"removed", doomed.size()}};
}

using Handler = Json (*)(SessionState&, const Json&, const ActionEnv&);

const std::map<std::string, Handler, std::less<>>& actionTable() {
  static const std::map<std::string, Handler, std::less<>> table{
      {"move",
       [](SessionState& s, const Json& a, const ActionEnv&) -> Json {
         const std::string id = idArg(a, "A component cannot be placed at this position");
         const double dx = numberArg(a, "dx", "Position must be a finite number");
         const double dy = numberArg(a, "dy", "Position must be a finite number");
         const nest::PlacementCheck c = s.layout.canPlace(id, dx, dy);
         if (!c.ok)
           throw UserError(c.reason.empty() ? std::string("A component cannot be placed at this position")
                                            : c.reason);
         s.layout.move(id, dx, dy);
         return Json{{"id", id}};
       }},
      {"rotate",
       [](SessionState& s, const Json& a, const ActionEnv&) -> Json {
         const std::string id = idArg(a, "Select a component on the sheet first");
         if (!s.layout.part(id)) throw UserError("Select a component on the sheet first");
         const double angle = numberArg(a, "angle", "Angle must be a finite number");
         const nest::NestingLayout before = s.layout;
         s.layout.rotateInPlace(id, angle);
         checkPose(before, s.layout, id);
         return Json{{"id", id}};
       }},
      {"mirror",
       [](SessionState& s, const Json& a, const ActionEnv&) -> Json {
         const std::string id = idArg(a, "Select a component on the sheet first");
         if (!s.layout.part(id)) throw UserError("Select a component on the sheet first");
         const Json& axis = member(a, "axis");
         const nest::NestingLayout before = s.layout;
         s.layout.mirrorInPlace(id, axis.is_string() ? axis.get<std::string>() : std::string());
         checkPose(before, s.layout, id);
         return Json{{"id", id}};
       }},
      {"cut-order",
       [](SessionState& s, const Json& a, const ActionEnv&) -> Json {
         const Json& order = member(a, "order");
         if (order.is_null()) {
           s.layout.setCutOrder(std::nullopt);
           return Json::object();
         }
         if (!order.is_array()) throw UserError("Cut order must be a list of part IDs");
         std::vector<std::string> ids;
         for (const auto& v : order) {
           if (!v.is_string()) throw UserError("Cut order must be a list of part IDs");
           ids.push_back(v.get<std::string>());
         }
         s.layout.setCutOrder(ids);
         return Json::object();
       }},
      {"delete",
       [](SessionState& s, const Json& a, const ActionEnv&) -> Json {
         const std::string id = idArg(a, "Select the component to delete first");
         if (!s.layout.anyPart(id)) throw UserError("Select the component to delete first");
         s.layout.remove(id);
         return Json{{"id", id}};
       }},
      {"delete-component",
       [](SessionState& s, const Json& a, const ActionEnv&) -> Json { return deleteComponent(s, a); }},
      {"auto",
       [](SessionState& s, const Json& a, const ActionEnv& env) -> Json {
         const char* message =
             "Enter the material spec first: sheet width and height must both be greater than 0";
         if (const Json& st = member(a, "stock"); !st.is_null()) s.layout.setStock(stockArg(st, message));
         if (!(s.layout.stock().width > 0) || !(s.layout.stock().height > 0)) throw UserError(message);
         const nest::NestResult r = autoNestIntoTray(s.layout, nestOptionsOf(member(a, "options"), env));
         s.autoRan = true;
         return nestResultJson(r);
       }},
      {"add-dxf", addDxf},
      {"add-component", addComponent},
      {"tray-place", trayPlace},
      {"stock",
       [](SessionState& s, const Json& a, const ActionEnv&) -> Json {
         s.layout.setStock(stockArg(member(a, "stock"),
                                    "Sheet width and height must both be greater than 0 (material spec)"));
         s.autoRan = false;
         return Json{{"moved", sweepOutside(s.layout)}};
       }},
      {"gap",
       [](SessionState& s, const Json& a, const ActionEnv&) -> Json {
         s.layout.setGap(numberArg(a, "gap", "Part spacing must be a non-negative number in mm"));
         s.autoRan = false;
         return Json::object();
       }},
      {"common-edge",
       [](SessionState& s, const Json& a, const ActionEnv&) -> Json {
         const Json& on = member(a, "enabled");
         if (!on.is_boolean()) throw UserError("Common-line cutting is switched on or off");
         s.layout.setCommonEdge(on.get<bool>());
         return Json::object();
       }},
      {"machine",
       [](SessionState& s, const Json& a, const ActionEnv&) -> Json {
         const Json& m = member(a, "machine");
         s.layout.setMachine(m.is_null() ? std::nullopt : std::optional<MachineConfig>(MachineConfig(m)));
         return Json::object();
       }},
      {"import-project",
       [](SessionState& s, const Json& a, const ActionEnv&) -> Json {
         const Json& text = member(a, "text");
         if (!text.is_string()) throw UserError("Invalid nesting project data");
         nest::NestingLayout next = nest::NestingLayout::deserialize(text.get<std::string>());
         s.layout = std::move(next);
         const int moved = sweepOutside(s.layout);
         s.autoRan = true;
         s.projectImported = true;
         return Json{{"moved", moved}};
       }},
  };
  return table;
}

} // namespace

bool actionNests(const std::string& type, const Json& args) {
  if (type == "auto" || type == "add-component" || type == "tray-place" || type == "batch") return true;
  return type == "add-dxf" && args.is_object() && args.contains("nestOptions") &&
         args["nestOptions"].is_object();
}

int sweepOutside(nest::NestingLayout& layout) {
  const nest::Stock st = layout.stock();
  std::vector<std::string> out;
  for (const auto& p : layout.parts()) {
    const geo::Bounds b = placedBox(p);
    if (b.minX < -OUTSIDE_SLACK || b.minY < -OUTSIDE_SLACK || b.maxX > st.width + OUTSIDE_SLACK ||
        b.maxY > st.height + OUTSIDE_SLACK)
      out.push_back(p.id);
  }
  for (const auto& id : out)
    layout.moveToTray(id);
  return static_cast<int>(out.size());
}

nest::NestResult autoNestIntoTray(nest::NestingLayout& layout, const nest::NestOptions& options) {
  std::vector<std::string> tray;
  for (const auto& p : layout.tray())
    tray.push_back(p.id);
  for (const auto& id : tray)
    layout.moveToSheet(id);
  nest::NestResult r = layout.autoNest(options);
  r.placed = static_cast<int>(layout.parts().size());
  r.utilization = layout.utilization();
  return r;
}

Json applyAction(SessionState& state, const std::string& type, const Json& args, const ActionEnv& env) {
  const Json& a = args.is_object() ? args : Json::object();
  const auto& table = actionTable();
  if (auto it = table.find(type); it != table.end()) return it->second(state, a, env);
  if (auto tool = applyToolAction(state, type, a, env)) return *tool;
  throw UserError("Unknown nesting action: " + type);
}

} // namespace pf::app
