#include "app/page_model.hpp"

#include "base/js_number.hpp"
#include "base/parse_dim.hpp"
#include "base/units.hpp"

#include <algorithm>
#include <cmath>

namespace pf::app {

namespace {

Json messageJson(const std::optional<Message>& m) {
  if (!m) return nullptr;
  return Json{{"title", m->title}, {"message", m->message}};
}

Json cellText(const Cell& c) {
  if (const auto* s = std::get_if<std::string>(&c)) return *s;
  return jsNumber(std::get<double>(c));
}

Json tableJson(const Table& t, std::string_view fallbackTitle) {
  Json rows = Json::array();
  for (const auto& row : t.rows) {
    Json cells = Json::array();
    for (const auto& c : row)
      cells.push_back(cellText(c));
    rows.push_back(std::move(cells));
  }
  return Json{{"title", t.title.empty() ? std::string(fallbackTitle) : t.title},
              {"head", t.head},
              {"rows", std::move(rows)},
              {"open", t.open},
              {"hl", t.hl}};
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
    bool numeric = !opts.empty();
    for (const auto& o : opts) {
      options.push_back(Json{{"value", o}, {"label", o}});
      numeric = numeric && std::isfinite(parseDim(std::string_view(o)));
    }
    const bool offered = std::find(opts.begin(), opts.end(), current) != opts.end();
    const bool kept = std::find(f.keptChoices.begin(), f.keptChoices.end(), current) != f.keptChoices.end();
    if (!offered && current != defaultText(f.def) && (numeric || kept))
      options.push_back(Json{{"value", current}, {"label", current}});
    out["options"] = std::move(options);
    out["raw"] = current;
    out["tabs"] = f.tabs;
  }
  return out;
}

Json liveItems(const Result& r, int unitIndex) {
  std::vector<const KeyRow*> picked;
  for (const auto& k : r.key)
    if (k.hl && picked.size() < 2) picked.push_back(&k);
  if (picked.empty())
    for (const auto& k : r.key)
      if (picked.size() < 2) picked.push_back(&k);
  Json out = Json::array();
  for (const KeyRow* k : picked) {
    const std::string unit = keyRowUnit(*k, unitAt(unitIndex));
    std::string value = k->value;
    if (!unit.empty()) value += unit == DEG ? unit : " " + unit;
    out.push_back(Json{{"name", k->name}, {"value", value}});
  }
  return out;
}

Json resultModel(const Result& r, const CalcInput& in, const DoneLookup& done) {
  Json key = Json::array();
  for (size_t i = 0; i < r.key.size(); ++i) {
    const auto& k = r.key[i];
    key.push_back(Json{{"name", k.name},
                       {"desc", k.desc},
                       {"value", k.value},
                       {"unit", keyRowUnit(k, in.unit)},
                       {"frac", keyRowFraction(k, in.unit)},
                       {"hl", k.hl},
                       {"done", done && done("k" + std::to_string(i))}});
  }
  Json list = Json::array();
  for (size_t i = 0; i < r.list.size(); ++i) {
    const auto& l = r.list[i];
    list.push_back(Json{{"label", l.label},
                        {"detail", l.detail},
                        {"value", l.value},
                        {"value2", l.value2 ? Json(*l.value2) : Json(nullptr)},
                        {"done", done && done("l" + std::to_string(i))}});
  }
  Json tables = Json::array();
  for (const auto& t : r.tables)
    tables.push_back(tableJson(t, "All data"));
  if (r.table) tables.push_back(tableJson(*r.table, "All data"));
  return Json{{"valid", r.ok()},
              {"err", messageJson(r.err)},
              {"note", messageJson(r.note)},
              {"solid", r.solid},
              {"figName", r.figName},
              {"fig2Name", r.fig2Name},
              {"hasFigure", static_cast<bool>(r.fig) || !r.figData.empty()},
              {"key", std::move(key)},
              {"list", std::move(list)},
              {"tables", std::move(tables)},
              {"tip", r.tip},
              {"live", liveItems(r, unitIndex(in.unit))},
              {"manufacturingError", r.manufacturingError ? Json(*r.manufacturingError) : Json(nullptr)}};
}

} // namespace pf::app
