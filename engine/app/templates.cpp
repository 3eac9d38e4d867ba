/*
 * Turns the open component's state into stored templates, and stored templates back into state or
 * list texts. tplSave gathers values, mode, unit and manufacturing metadata into one Json object
 * at the front of the state's list; tplOpen finds that object by id and hands it to openSaved.
 * templateRow and templatePreview work from the stored object, not the current state, and both
 * settle its mode through modeOfTemplate. The "k" entry names the component, and a key without a
 * page makes the row unopenable and the preview empty.
 */
#include "app/templates.hpp"
#include "app/record_text.hpp"
#include "base/js_number.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "app/app_info.hpp"
#include "app/manufacturing_metadata.hpp"
#include "app/records.hpp"
#include "base/units.hpp"
#include "catalog/calc_input.hpp"
#include "catalog/compute.hpp"
#include "catalog/pages.hpp"
#include "catalog/saved_values.hpp"

namespace pf::app {

namespace {

// Also serves as the validity test for a mode: an unknown mode, or no page, gives the empty text.
std::string titleOf(const PageInfo* page, const std::string& mode) {
  if (!page) return {};
  for (const auto& m : page->modes)
    if (m.id == mode) return m.title;
  return {};
}

// The template's own configuration: its md when it is one of the type's modes, else as its values say.
std::optional<std::string> modeOfTemplate(const Json& tpl, const Values& vals) {
  const PageInfo* page = pageOf(textOf(tpl, "k"));
  if (!page || page->modes.empty()) return std::nullopt;
  std::string md = textOf(tpl, "md");
  if (!titleOf(page, md).empty()) return md;
  return modeOf(textOf(tpl, "k"), vals);
}

} // namespace

std::string templateModeTitle(const Json& tpl) {
  return titleOf(pageOf(textOf(tpl, "k")), modeOfTemplate(tpl, savedValuesOf(tpl)).value_or(""));
}

std::string templatePreview(const Json& tpl) {
  std::string key = textOf(tpl, "k");
  if (!pageOf(key)) return {};
  Values vals = savedValuesOf(tpl);
  auto mode = modeOfTemplate(tpl, vals);
  // The mode goes into the values too, so that code reading the configuration from them agrees
  // with the mode passed to fieldsOfMode.
  if (mode) vals[key + "_mode"] = *mode;
  auto unit = tpl.find("unit");
  // Unit numbers 0 to 2 are accepted; a missing one, a non-integer or 7 falls back to 0.
  int u = unit != tpl.end() && unit->is_number_integer() ? static_cast<int>(unit->get<std::int64_t>()) : 0;
  CalcInput in{vals, unitAt((u >= 0 && u <= 2) ? u : 0), recordManufacturingMode(tpl)};
  std::optional<std::vector<Field>> fields;
  try {
    fields = mode ? fieldsOfMode(key, *mode, in) : fieldsOf(key, in);
  } catch (const std::exception&) {
    // Stored values can make the field code throw; an empty preview lets templateRow still build
    // its row.
    return {};
  }
  if (!fields) return {};
  return fieldPreview(*fields, [&](const Field& f) { return raw(in, f.id, f.def); });
}

std::string defaultTemplateName(const AppState& s, std::string_view key, std::int64_t nowMs) {
  const PageInfo* page = pageOf(key);
  std::string name = page ? page->name : std::string(key);
  if (page && !page->modes.empty()) name += "-" + titleOf(page, modeOf(key, s.vals).value_or(""));
  return name + " " + App::stamp(nowMs).substr(0, 5);
}

Outcome tplSave(App& app, std::string_view key, const std::string& typed) {
  AppState& s = app.state();
  if (!pageOf(key))
    throw UserError("There is no component \"" + std::string(key) + "\" to save a template of.");
  std::int64_t now = app.now();
  std::string name = jsTrim(typed);
  if (name.empty()) name = defaultTemplateName(s, key, now);
  CalcInput in = calcInputOf(s);
  Json vals = Json::object();
  for (const auto& [id, v] : valsOf(key, in))
    vals[id] = v;
  auto mode = modeOf(key, s.vals);
  std::string id = "t" + std::to_string(now);
  // Two saves in one millisecond would share an id, so the time is stepped on until the id is
  // free: with t1000 taken, the template gets t1001 and its "at" becomes 1001 too.
  while (std::any_of(s.tpl.begin(), s.tpl.end(), [&](const Json& j) { return itemId(j) == id; }))
    id = "t" + std::to_string(++now);
  Json tpl{{"id", id},
           {"name", name},
           {"k", std::string(key)},
           {"md", mode ? Json(*mode) : Json(nullptr)},
           {"unit", s.unit},
           {"calculationVersion", std::string(APP_VERSION)}};
  Json meta = manufacturingMetadata(s, key);
  // Metadata is copied over the basic fields, while "vals" and "at" are set afterwards, so
  // metadata cannot replace those two.
  for (auto it = meta.begin(); it != meta.end(); ++it)
    tpl[it.key()] = it.value();
  tpl["vals"] = std::move(vals);
  tpl["at"] = now;
  // A full copy, because the cap below may drop the last template; a failed save must bring that
  // one back as well as take the new one out.
  auto previous = s.tpl;
  s.tpl.insert(s.tpl.begin(), tpl);
  if (s.tpl.size() > TPL_CAP) s.tpl.resize(TPL_CAP);
  if (!app.save()) {
    s.tpl = std::move(previous);
    return {false,
            {Notice::failure("Template not saved: device storage is full. Free up space and retry")},
            nullptr};
  }
  return {true, {Notice::info("Template saved: " + name)}, Json{{"id", id}}};
}

Outcome tplOpen(App& app, const std::string& id) {
  AppState& s = app.state();
  auto it = std::find_if(s.tpl.begin(), s.tpl.end(), [&](const Json& j) { return itemId(j) == id; });
  if (it == s.tpl.end()) return {false, {}, nullptr};
  // A copy, so the template does not depend on the list in the state while openSaved works on the
  // app.
  Json tpl = *it;
  Outcome out{false, {}, nullptr};
  bool opened = openSaved(app, tpl, "Invalid template machine parameters: ", out, [&](AppState& next) {
    std::string key = textOf(tpl, "k");
    const PageInfo* page = pageOf(key);
    // A null "md", which tplSave writes when modeOf gives nothing, leaves the values as they are.
    if (auto md = tpl.find("md"); md != tpl.end() && md->is_string() && page && !page->modes.empty())
      next.vals[key + "_mode"] = *md;
  });
  if (opened) out.notices.push_back(Notice::info("Template loaded: " + textOf(tpl, "name")));
  return out;
}

namespace {

// The largest moment a JavaScript date holds, in milliseconds from 1970.
constexpr double MAX_DATE_MS = 8.64e15;

// A stored moment in milliseconds: a whole number, or a finite number within the range a date holds. A
// template from another device or an older program may carry anything here, and converting an out-of-range
// number would be undefined.
std::int64_t storedMs(const Json& v, std::int64_t fallback) {
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_number_float()) {
    // 1700000000000.6 rounds to 1700000000001, while 1e300 gives the fallback, as text or null
    // does.
    const double d = v.get<double>();
    if (std::isfinite(d) && std::fabs(d) <= MAX_DATE_MS) return std::llround(d);
  }
  return fallback;
}

} // namespace

Json templateRow(const Json& tpl, std::int64_t nowMs) {
  const PageInfo* page = pageOf(textOf(tpl, "k"));
  // Only a Json true counts; the text "true" or the number 1 does not mark a conflict copy.
  bool conflict = tpl.value("sync_conflict", Json(false)) == true;
  std::string name = textOf(tpl, "name");
  std::string mode = templateModeTitle(tpl);
  std::string preview = templatePreview(tpl);
  std::string unit = unitNameOf(tpl);
  std::string version = textOf(tpl, "calculationVersion");
  std::string summary = manufacturingSummary(tpl);
  auto at = tpl.find("at");
  std::int64_t when = at != tpl.end() ? storedMs(*at, nowMs) : nowMs;
  std::string line;
  if (page) line = page->name + (mode.empty() ? "" : "  " + mode) + "  ";
  line += preview + " · " + unit + " · " + (version.empty() ? "Legacy version" : version);
  std::string search;
  for (const std::string& part : {name, page ? page->name : std::string(), mode, preview, summary, unit})
    if (!part.empty()) search += (search.empty() ? "" : " ") + part;
  return Json{
      {"id", itemId(tpl)},
      {"heading", (page ? name : std::string("Unavailable template")) + (conflict ? " · Conflict copy" : "")},
      {"date", App::localDateTime(when).substr(0, 10)},
      {"line", line},
      {"summary", summary},
      {"name", name},
      {"canOpen", page != nullptr},
      {"search", search}};
}

} // namespace pf::app
