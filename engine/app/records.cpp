/*
 * Moves component values between the application state and stored records. addLog puts the current
 * values, unit, preview and project metadata into a new record at the front of the log. openSaved
 * goes the other way: it builds the next state on a copy, metadata first, then unit and values,
 * and replaces the live state only at the end. recordRow makes the list texts; a record whose
 * component is unknown is still listed, but cannot be opened.
 */
#include "app/records.hpp"
#include "app/record_text.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "app/app_info.hpp"
#include "app/manufacturing_metadata.hpp"
#include "base/js_number.hpp"
#include "base/units.hpp"
#include "catalog/calc_input.hpp"
#include "catalog/compute.hpp"
#include "catalog/pages.hpp"
#include "catalog/saved_values.hpp"
#include "catalog/unit_switch.hpp"

namespace pf::app {

namespace {

std::string modeTitle(const PageInfo* page, const std::optional<std::string>& mode) {
  if (!page || !mode) return {};
  for (const auto& m : page->modes)
    if (m.id == *mode) return m.title;
  return {};
}

// A creation id ("r"/"t" + milliseconds) not yet used in the list: two saves in one millisecond differ.
std::string freshId(char prefix, std::int64_t now, const std::vector<Json>& list) {
  // With now = 1000 and "r1000" taken, "r1001" is tried next. now is a copy, so the caller's time
  // for the record does not move with the id.
  for (;; ++now) {
    std::string id = std::string(1, prefix) + std::to_string(now);
    if (std::none_of(list.begin(), list.end(), [&](const Json& j) { return itemId(j) == id; })) return id;
  }
}

} // namespace

namespace {

// The range is checked before the number is used as an index into UNITS; a missing, non-integer or
// out-of-range unit gives index 0.
int unitIndexOf(const Json& record) {
  auto it = record.find("unit");
  if (it != record.end() && it->is_number_integer()) {
    auto u = it->get<std::int64_t>();
    if (u >= 0 && u < static_cast<std::int64_t>(UNITS.size())) return static_cast<int>(u);
  }
  return 0;
}

} // namespace

std::string unitNameOf(const Json& record) {
  return std::string(UNITS[static_cast<std::size_t>(unitIndexOf(record))]);
}

Values savedValuesOf(const Json& record) {
  Values v;
  auto it = record.find("vals");
  if (it == record.end() || !it->is_object()) return v;
  for (auto f = it->begin(); f != it->end(); ++f)
    if (f.value().is_string() || f.value().is_number()) v[f.key()] = f.value();
  return v;
}

std::string fieldPreview(const std::vector<Field>& fields,
                         const std::function<std::string(const Field&)>& value) {
  std::string out;
  int n = 0;
  for (const auto& f : fields) {
    if (f.isChoice() || f.type == "txt") continue;
    // Counts only fields that passed the test above, so choices and texts use up none of the three
    // places.
    if (n++ == 3) break;
    out += (out.empty() ? "" : "  ") + f.label + " " + value(f);
  }
  return out;
}

std::string recordPreview(const AppState& s, std::string_view key) {
  CalcInput in = calcInputOf(s);
  std::string pv;
  const PageInfo* page = pageOf(key);
  if (page && !page->modes.empty()) pv = modeTitle(page, modeOf(key, s.vals)) + "  ";
  auto fields = fieldsOf(key, in);
  if (!fields) return pv;
  return pv + fieldPreview(*fields, [&](const Field& f) {
           return jsNumber(val(in, f.id, f.def.is_number() ? f.def.get<double>() : 0.0));
         });
}

Outcome addLog(App& app, std::string_view key) {
  AppState& s = app.state();
  if (!pageOf(key))
    throw UserError("There is no component \"" + std::string(key) + "\" to save a record of.");
  CalcInput in = calcInputOf(s);
  std::int64_t now = app.now();
  Json vals = Json::object();
  for (const auto& [id, v] : valsOf(key, in))
    vals[id] = v;
  Json record{{"id", freshId('r', now, s.log)},
              {"k", std::string(key)},
              {"t", App::localDateTime(now)},
              {"pv", recordPreview(s, key)},
              {"note", ""},
              {"vals", std::move(vals)},
              {"unit", s.unit},
              {"calculationVersion", std::string(APP_VERSION)}};
  // Metadata goes in last, so a key it shares with the record replaces the value set above.
  Json meta = manufacturingMetadata(s, key);
  for (auto it = meta.begin(); it != meta.end(); ++it)
    record[it.key()] = it.value();
  // Copied before the insert, because at the cap the resize drops the last record, and only this
  // copy can bring it back when the save fails.
  auto previous = s.log;
  s.log.insert(s.log.begin(), record);
  if (s.log.size() > LOG_CAP) s.log.resize(LOG_CAP);
  if (!app.save()) {
    s.log = std::move(previous);
    return {false,
            {Notice::failure(
                "Project log not saved: device storage is full. Export it or take a screenshot first")},
            Json{{"button", "Not saved"}}};
  }
  return {true, {}, Json{{"button", "Saved"}, {"id", record["id"]}, {"row", recordRow(record)}}};
}

void takeSavedValues(AppState& s, std::string_view key, const Json& record) {
  // The record's values were typed by someone, in its own unit: nothing remembered of a switch applies.
  s.typedLengths.clear();
  auto u = record.find("unit");
  if (u != record.end() && u->is_number_integer()) {
    auto next = u->get<std::int64_t>();
    if (next >= 0 && next < static_cast<std::int64_t>(UNITS.size()) && next != s.unit) {
      // Must run while s.unit still names the old unit, and before the record's values go in
      // below. Opening an inch record in a millimetre state converts the values held so far, while
      // the record's own "10" stays "10".
      UnitSwitch sw = convertUnit(s.vals, unitAt(s.unit), unitAt(static_cast<int>(next)), calcInputOf(s).fab);
      s.vals = std::move(sw.vals);
      s.unit = unitIndex(sw.unit);
    }
  }
  s.vals = applySavedVals(key, s.vals, savedValuesOf(record));
}

bool openSaved(App& app, const Json& item, const std::string& failurePrefix, Outcome& out,
               const std::function<void(AppState&)>& extra) {
  AppState& s = app.state();
  std::string key = textOf(item, "k");
  if (!pageOf(key)) {
    out.ok = false;
    return false;
  }
  // All steps work on this copy. A refused machine, or any other exception on the way, therefore
  // leaves the live state as it was.
  AppState next = s;
  try {
    restoreManufacturingMetadata(next, item);
  } catch (const UserError& e) {
    out = {false, {Notice::failure(failurePrefix + e.what())}, nullptr};
    return false;
  }
  takeSavedValues(next, key, item);
  // Runs after the values are in, so it can still change them, but before view and cur are set,
  // which it cannot override.
  if (extra) extra(next);
  next.view = "calc";
  next.cur = key;
  applyDefaultElevation(next, key);
  s = std::move(next);
  // The record counts as opened whatever the save reports: its notices are passed on, its ok flag
  // is not.
  Outcome saved = app.saveSoon();
  out = {true, saved.notices, nullptr};
  return true;
}

Outcome openLog(App& app, const std::string& id) {
  const auto& log = app.state().log;
  auto it = std::find_if(log.begin(), log.end(), [&](const Json& j) { return itemId(j) == id; });
  Outcome out{false, {}, nullptr};
  if (it == log.end()) return out;
  // A copy, because openSaved replaces the whole state, including the list this record sits in.
  Json record = *it;
  openSaved(app, record, "Invalid project machine parameters: ", out, nullptr);
  return out;
}

namespace {

// The stored preview names its values without units ("Header Circumference 450  Branch Circumference
// 200"): the row puts the record's unit after each length and the degree sign after each angle, so a value
// cannot be read in the wrong unit. Parts the component's fields do not account for stay as they are.
std::string previewWithUnits(const std::string& pv, const Json& record) {
  const PageInfo* page = pageOf(textOf(record, "k"));
  if (!page || pv.empty()) return pv;
  const Values vals = savedValuesOf(record);
  const Unit unit = unitAt(unitIndexOf(record));
  std::optional<std::vector<Field>> fields;
  try {
    // The field list is built from the record's own values and unit, not from the live state,
    // which may differ.
    fields = fieldsOf(page->key, CalcInput{vals, unit, FabMode::Manual});
  } catch (const std::exception&) {
    return pv; // a field list that cannot be built from these values leaves the preview as stored
  }
  if (!fields) return pv;
  std::string out;
  // The bound includes pv.size() so that a preview ending in two blanks keeps them: "Round  " has
  // size 7, its first part ends at 5, and at = 7 yields one last empty part. Without a further
  // separator, end is the size, so at passes it and the loop stops.
  for (size_t at = 0; at <= pv.size();) {
    size_t end = pv.find("  ", at);
    if (end == std::string::npos) end = pv.size();
    std::string part = pv.substr(at, end - at);
    for (const auto& f : *fields) {
      // The blank after the label keeps "Width" from matching a part such as "Widths 20".
      if (f.isChoice() || f.type == "txt" || !part.starts_with(f.label + " ")) continue;
      const std::string value = part.substr(f.label.size() + 1);
      // Only a value that reads as a finite number gets a unit; others stay as stored.
      if (value.empty() || !std::isfinite(jsToNumber(value))) break;
      if (isLength(f))
        part += " " + unitText(unit);
      else if (fieldMeasure(f) == Measure::Angle)
        part += "°";
      break;
    }
    out += (out.empty() ? "" : "  ") + part;
    at = end + 2;
  }
  return out;
}

} // namespace

Json recordRow(const Json& record) {
  const PageInfo* page = pageOf(textOf(record, "k"));
  bool conflict = record.value("sync_conflict", Json(false)) == true;
  std::string pv = textOf(record, "pv");
  std::string unit = unitNameOf(record);
  std::string version = textOf(record, "calculationVersion");
  std::string summary = manufacturingSummary(record);
  std::string note = textOf(record, "note");
  std::string search;
  // The search text takes the preview as stored, without the units added for display, and names
  // the unit once at the end. Empty parts are skipped so that no double blanks arise.
  for (const std::string& part : {page ? page->name : std::string(), pv, note, summary, unit})
    if (!part.empty()) search += (search.empty() ? "" : " ") + part;
  return Json{{"id", itemId(record)},
              {"heading", (page ? page->name : std::string("Unavailable component")) +
                              (conflict ? " · Conflict copy" : "")},
              {"time", textOf(record, "t")},
              {"line", (pv.empty() ? "" : previewWithUnits(pv, record) + " · ") + unit + " · " +
                           (version.empty() ? "Legacy version" : version)},
              {"summary", summary},
              {"note", note},
              {"canOpen", page != nullptr},
              {"search", lowerCase(search)}};
}

} // namespace pf::app
