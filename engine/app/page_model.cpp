/*
 * Turns input fields and a calculation result into the JSON the component page draws. fieldJson
 * combines a field's definition with its stored value and adds an option list for choices.
 * resultView builds the key rows, cut list and tables one after the other and takes the summary
 * line from liveItems; both read key rows through keyRowOf. Optional members go through member(),
 * which reads a missing one as null, while those read with at() must be present or the JSON
 * library throws.
 */
#include "app/page_model.hpp"

#include "base/js_number.hpp"
#include "base/parse_dim.hpp"
#include "base/units.hpp"

#include <algorithm>
#include <cmath>

namespace pf::app {

namespace {

// A key row of the result's JSON form.
KeyRow keyRowOf(const Json& k) {
  KeyRow row{k.at("name").get<std::string>(), k.at("desc").get<std::string>(),
             k.at("value").get<std::string>(), k.at("hl").get<bool>(), std::nullopt};
  // An absent unit leaves nullopt; a unit stored as null would make get throw.
  if (auto it = k.find("unit"); it != k.end()) row.unit = it->get<std::string>();
  return row;
}

// Returns a reference, so the null for a missing member is a static that outlives the call.
// Looping over that null runs zero times, so an absent "key", "list" or "tables" needs no check.
const Json& member(const Json& result, const char* name) {
  static const Json NONE = nullptr;
  auto it = result.find(name);
  return it == result.end() ? NONE : *it;
}

Json cellText(const Json& c) {
  if (c.is_string()) return c;
  return jsNumber(c.get<double>());
}

Json tableView(const Json& t, std::string_view fallbackTitle) {
  Json rows = Json::array();
  for (const auto& row : t.at("rows")) {
    Json cells = Json::array();
    for (const auto& c : row)
      cells.push_back(cellText(c));
    rows.push_back(std::move(cells));
  }
  // An empty title counts the same as a missing one: both take the fallback.
  const std::string title = t.value("title", "");
  return Json{{"title", title.empty() ? std::string(fallbackTitle) : title},
              {"head", t.at("head")},
              {"rows", std::move(rows)},
              {"open", t.at("open")},
              {"hl", t.value("hl", Json::array())}};
}

} // namespace

Json fieldJson(const Field& f, const CalcInput& in, const std::optional<std::string>& problem) {
  const Json* storedValue = stored(in, f.id);
  const Measure m = fieldMeasure(f);
  Json out{{"id", f.id},
           {"label", f.label},
           {"hint", hintText(f)},
           {"def", defaultText(f.def)},
           {"type", f.type},
           {"kind", measureKindName(m)},
           {"unitHint", measureHint(f, in.unit)},
           {"raw", raw(in, f.id, f.def)},
           {"stored", storedValue != nullptr},
           {"problem", problem ? Json(*problem) : Json(nullptr)}};
  if (m == Measure::Choice) {
    const std::string current = sv(in, f.id, defaultText(f.def));
    const auto opts = f.options();
    Json options = Json::array();
    // False for an empty list, which the loop below would otherwise leave marked as numeric.
    bool numeric = !opts.empty();
    for (const auto& o : opts) {
      options.push_back(Json{{"value", o}, {"label", o}});
      numeric = numeric && std::isfinite(parseDim(std::string_view(o)));
    }
    const bool offered = std::find(opts.begin(), opts.end(), current) != opts.end();
    const bool kept = std::find(f.keptChoices.begin(), f.keptChoices.end(), current) != f.keptChoices.end();
    // With the options "18", "20", "22" and a stored "19", every option parses as finite, so "19"
    // is appended. If one option is not a number, the stored value must be listed in keptChoices
    // to be added.
    if (!offered && current != defaultText(f.def) && (numeric || kept))
      options.push_back(Json{{"value", current}, {"label", current}});
    out["options"] = std::move(options);
    out["raw"] = current;
    out["tabs"] = f.tabs;
  }
  return out;
}

Json liveItems(const Json& result, int unitIndex) {
  std::vector<KeyRow> rows;
  for (const auto& k : member(result, "key"))
    rows.push_back(keyRowOf(k));
  // The pointers stay valid because rows is complete here and no longer changes.
  std::vector<const KeyRow*> picked;
  for (const auto& k : rows)
    if (k.hl && picked.size() < 2) picked.push_back(&k);
  // Applies only when no row is highlighted; a single highlighted row gives a line of one item.
  if (picked.empty())
    for (const auto& k : rows)
      if (picked.size() < 2) picked.push_back(&k);
  Json out = Json::array();
  for (const KeyRow* k : picked) {
    const std::string unit = keyRowUnit(*k, unitAt(unitIndex));
    std::string value = k->value;
    // The degree sign joins the number, other units follow a blank: "45°", but "450 mm".
    if (!unit.empty()) value += unit == DEG ? unit : " " + unit;
    out.push_back(Json{{"name", k->name}, {"value", value}});
  }
  return out;
}

Json resultView(const Json& result, int unitIndex, const DoneLookup& done) {
  Json key = Json::array();
  size_t i = 0;
  for (const auto& k : member(result, "key")) {
    const KeyRow row = keyRowOf(k);
    key.push_back(Json{{"name", row.name},
                       {"desc", row.desc},
                       {"value", row.value},
                       {"unit", keyRowUnit(row, unitAt(unitIndex))},
                       {"frac", keyRowFraction(row, unitAt(unitIndex))},
                       {"hl", row.hl},
                       {"done", done && done("k" + std::to_string(i++))}});
  }
  Json list = Json::array();
  // Cut-list rows are numbered apart from key rows, so their lookup keys start again at "l0".
  i = 0;
  for (const auto& l : member(result, "list"))
    list.push_back(Json{{"label", l.at("label")},
                        {"detail", l.at("detail")},
                        {"value", l.at("value")},
                        {"value2", member(l, "value2")},
                        {"done", done && done("l" + std::to_string(i++))}});
  Json tables = Json::array();
  for (const auto& t : member(result, "tables"))
    tables.push_back(tableView(t, "All data"));
  if (const Json& t = member(result, "table"); !t.is_null()) tables.push_back(tableView(t, "All data"));
  const Json& err = member(result, "err");
  const Json& note = member(result, "note");
  // A note makes the result not valid, just as an error does.
  return Json{{"valid", err.is_null() && note.is_null()},
              {"err", err},
              {"note", note},
              {"solid", result.value("solid", false)},
              {"figName", result.value("figName", "")},
              {"fig2Name", result.value("fig2Name", "")},
              {"hasFigure", result.value("hasFig", false) || result.contains("figKind")},
              {"key", std::move(key)},
              {"list", std::move(list)},
              {"tables", std::move(tables)},
              {"tip", result.value("tip", "")},
              {"live", liveItems(result, unitIndex)},
              {"manufacturingError", member(result, "manufacturingError")}};
}

} // namespace pf::app
