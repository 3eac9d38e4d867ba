/*
 * Converts the application state to its saved JSON record and back, and holds the setters and mode
 * texts that work on the same AppState. snapshotOf writes the record and hydrateState reads it, so
 * a saved field added to one needs its counterpart in the other. Unusable values do not stop a
 * load: refused machine configurations travel along as raw JSON, and the current one does so until
 * setMachine is called. The view, the current page and tau are not in the record;
 * applyStartParameters sets them.
 */
#include "app/app_state.hpp"

#include <cmath>

#include "base/error.hpp"
#include "catalog/pages.hpp"
#include "catalog/view_defaults.hpp"

namespace pf::app {

namespace {

// A missing key and a stored null both give nullptr, so hydrateState leaves the field as it was.
// The pointer leads into the snapshot and is valid only while that lives unchanged.
const Json* present(const Json& snapshot, std::string_view key) {
  auto it = snapshot.find(std::string(key));
  if (it == snapshot.end() || it->is_null()) return nullptr;
  return &*it;
}

// Strings are tested for emptiness alone, so "0" and "false" count as true; the number 0 and null
// are false, while arrays and objects are true.
bool flag(const Json& v) {
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) return v.get<double>() != 0;
  if (v.is_string()) return !v.get_ref<const std::string&>().empty();
  return !v.is_null();
}

bool isCorner(const std::string& c) {
  for (auto k : START_CORNERS)
    if (k == c) return true;
  return false;
}

} // namespace

Json snapshotOf(const AppState& s) {
  Json j = Json::object();
  j["unit"] = s.unit;
  j["big"] = s.big;
  j["theme"] = s.theme;
  j["manufacturingMode"] = std::string(fabModeText(s.manufacturingMode));
  j["modeChosen"] = s.modeChosen;
  j["projectName"] = s.projectName;
  j["material"] = s.material;
  // A usable machine wins over a set-aside one; null is written only when there is neither.
  j["machine"] = s.machine ? s.machine->toJson() : s.machineSetAside ? *s.machineSetAside : Json(nullptr);
  Json templates = Json::array();
  for (const auto& t : s.machineTemplates)
    templates.push_back(Json{{"id", t.id}, {"name", t.name}, {"machine", t.machine.toJson()}});
  // Set-aside templates follow the usable ones, so a refused template stored between two good ones
  // moves to the end with the next snapshot.
  for (const auto& raw : s.machineTemplatesSetAside)
    templates.push_back(raw);
  j["machineTemplates"] = std::move(templates);
  j["cutStartCorner"] = s.cutStartCorner;
  Json vals = Json::object();
  for (const auto& [id, v] : s.vals)
    vals[id] = v;
  j["vals"] = std::move(vals);
  j["log"] = s.log;
  j["tpl"] = s.tpl;
  Json done = Json::object();
  for (const auto& [k, v] : s.done)
    done[k] = v;
  j["done"] = std::move(done);
  j["wo"] = s.wo;
  j["rot"] = Json{{"yaw", s.rot.yaw}, {"el", s.rot.el}};
  return j;
}

std::vector<Notice> hydrateState(AppState& s, const Json& snap) {
  std::vector<Notice> notices;
  if (!snap.is_object()) return notices;
  if (auto v = present(snap, "unit"); v && v->is_number()) {
    double u = v->get<double>();
    // Comparing before the cast keeps other numbers out: 1.5 or 7 leaves the unit unchanged
    // instead of being truncated or used as an index.
    if (u == 0 || u == 1 || u == 2) s.unit = static_cast<int>(u);
  }
  if (auto v = present(snap, "big"); v && (v->is_number() || v->is_boolean())) s.big = flag(*v) ? 1 : 0;
  if (auto v = present(snap, "theme"); v && v->is_string())
    s.theme = (*v == "dark" || *v == "light") ? v->get<std::string>() : "";
  // Once a non-null value is stored, whatever is not exactly "AUTO" selects manual mode.
  if (auto v = present(snap, "manufacturingMode"))
    s.manufacturingMode = *v == "AUTO" ? FabMode::Auto : FabMode::Manual;
  if (auto v = present(snap, "modeChosen")) s.modeChosen = flag(*v);
  if (auto v = present(snap, "projectName"); v && v->is_string()) s.projectName = v->get<std::string>();
  if (auto v = present(snap, "material"); v && v->is_string()) s.material = v->get<std::string>();
  if (auto v = present(snap, "machine")) {
    try {
      s.machine = MachineConfig(*v);
    } catch (const UserError& e) {
      // The machine has to be empty here, because snapshotOf writes the set-aside JSON only when
      // no usable machine exists.
      s.machine.reset();
      s.machineSetAside = *v;
      notices.push_back(Notice::failure(
          std::string("The saved machine configuration could not be used and was set aside: ") + e.what()));
    }
  }
  if (auto v = present(snap, "machineTemplates"); v && v->is_array()) {
    for (const auto& t : *v) {
      // The name is checked before the configuration is tried, since the catch block below reads
      // it as text for its notice.
      if (!t.is_object() || !t.contains("id") || !t["id"].is_string() || !t.contains("name") ||
          !t["name"].is_string())
        continue;
      try {
        static const Json NONE;
        // The configuration is built before push_back runs, so a refusal leaves the list of usable
        // templates untouched.
        s.machineTemplates.push_back({t["id"].get<std::string>(), t["name"].get<std::string>(),
                                      MachineConfig(t.contains("machine") ? t["machine"] : NONE)});
      } catch (const UserError& e) {
        s.machineTemplatesSetAside.push_back(t);
        notices.push_back(Notice::failure("Machine template \"" + t["name"].get<std::string>() +
                                          "\" could not be used and was set aside: " + e.what()));
      }
    }
  }
  if (auto v = present(snap, "cutStartCorner"); v && v->is_string())
    s.cutStartCorner = isCorner(v->get<std::string>()) ? v->get<std::string>() : "";
  if (auto v = present(snap, "vals"); v && v->is_object()) {
    for (auto it = v->begin(); it != v->end(); ++it)
      if (it.value().is_string() || it.value().is_number()) s.vals[it.key()] = it.value();
  }
  for (auto [key, list] : {std::pair{"log", &s.log}, std::pair{"tpl", &s.tpl}}) {
    if (auto v = present(snap, key); v && v->is_array()) {
      // The list is emptied only once a stored array is found; a missing or mistyped one leaves
      // the current items in place.
      list->clear();
      for (const auto& item : *v)
        if (item.is_object()) list->push_back(item);
    }
  }
  if (auto v = present(snap, "done"); v && v->is_object()) {
    for (auto it = v->begin(); it != v->end(); ++it)
      if (it.value().is_number() || it.value().is_boolean()) s.done[it.key()] = 1;
  }
  if (auto v = present(snap, "wo"); v && v->is_object()) s.wo = *v;
  if (auto v = present(snap, "rot"); v && v->is_object()) {
    if (auto y = v->find("yaw"); y != v->end() && y->is_number() && std::isfinite(y->get<double>()))
      s.rot.yaw = y->get<double>();
    if (auto e = v->find("el"); e != v->end() && e->is_number() && std::isfinite(e->get<double>()))
      s.rot.el = e->get<double>();
  }
  return notices;
}

void applyDefaultElevation(AppState& s, std::string_view key) {
  const PageInfo* p = pageOf(key);
  if (!p) return;
  s.rot.el = openElevation(p->cat);
}

void applyStartParameters(AppState& s, const std::optional<std::string>& screen, bool solid) {
  s.view = "home";
  s.cur.reset();
  // An unknown page key ends here with the home view already set, so a bad start parameter still
  // gives a usable page.
  if (!screen || !pageOf(*screen)) return;
  s.view = "calc";
  s.cur = *screen;
  applyDefaultElevation(s, *screen);
  if (solid && pageOf(*screen)->solid) s.tau[*screen] = 1;
}

// Clearing the set-aside JSON matters even when no machine is passed: snapshotOf would otherwise
// go on writing the old configuration instead of null.
void setMachine(AppState& s, std::optional<MachineConfig> machine) {
  s.machine = std::move(machine);
  s.machineSetAside.reset();
}

bool isAutoManufacturing(const AppState& s) {
  return s.manufacturingMode == FabMode::Auto;
}
CalcInput calcInputOf(const AppState& s) {
  return CalcInput{s.vals, unitAt(s.unit), s.manufacturingMode};
}
std::string workModeName(const AppState& s) {
  return isAutoManufacturing(s) ? "CNC / Auto Mode" : "Manual Layout Mode";
}
std::string workModeShort(const AppState& s) {
  return isAutoManufacturing(s) ? "CNC" : "Manual";
}
std::string workModeHint(const AppState& s) {
  return isAutoManufacturing(s) ? "Laser / Plasma / CNC Nesting" : "Shears / Hand Layout / Field";
}

} // namespace pf::app
