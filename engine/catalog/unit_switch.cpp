#include "catalog/unit_switch.hpp"

#include "base/field.hpp"
#include "base/js_number.hpp"
#include "base/number_format.hpp"
#include "base/parse_dim.hpp"
#include "base/units.hpp"
#include "catalog/compute.hpp"
#include "catalog/field_lookup.hpp"
#include "catalog/pages.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <vector>

namespace pf {

std::string convertedNumber(double v, double factor) {
  return jsNumber(jsToNumber(toFixed(v * factor, 6)));
}

namespace {

bool emptyValue(const Json& v) {
  return v.is_null() || (v.is_string() && v.get_ref<const std::string&>().empty());
}

// Every number of a comma list (optional minus, digits, optional decimal part) converted on its own.
std::string convertList(const std::string& s, double factor) {
  std::string out;
  size_t i = 0;
  auto digit = [&](size_t k) { return k < s.size() && std::isdigit(static_cast<unsigned char>(s[k])); };
  while (i < s.size()) {
    size_t start = i, j = i;
    if (s[j] == '-') ++j;
    if (!digit(j)) {
      out.push_back(s[i++]);
      continue;
    }
    while (digit(j))
      ++j;
    if (j < s.size() && s[j] == '.' && digit(j + 1)) {
      ++j;
      while (digit(j))
        ++j;
    }
    out += convertedNumber(decimalValue(std::string_view(s).substr(start, j - start)), factor);
    i = j;
  }
  return out;
}

} // namespace

UnitSwitch convertUnit(const Values& vals, Unit from, Unit next, FabMode fab) {
  UnitSwitch r{vals, next, "Switched unit to " + unitText(next) + " — all lengths converted automatically."};
  if (from == next) {
    r.notice.clear();
    return r;
  }
  const double factor = unitToMm(from) / unitToMm(next);
  // Defaults first, each field id once, field lists built from the values as they stand.
  std::set<std::string> seen;
  for (const auto& page : PAGES) {
    for (const auto& mode : modeIds(page)) {
      CalcInput in{r.vals, from, fab};
      std::optional<std::vector<Field>> fields;
      try {
        fields = fieldsOfMode(page.key, mode, in);
      } catch (const std::exception&) {
        continue; // a list that cannot be built is left out
      }
      if (!fields) continue; // the family's field list is not known yet
      for (const auto& f : *fields) {
        if (!seen.insert(f.id).second) continue;
        if (!isLengthField(f.id)) continue;
        auto it = r.vals.find(f.id);
        if (it != r.vals.end() && !emptyValue(it->second)) continue;
        if (f.def.is_number()) r.vals[f.id] = jsNumber(f.def.get<double>());
      }
    }
  }
  for (auto& [id, v] : r.vals) {
    if (!isLengthField(id) || emptyValue(v)) continue;
    if (isLengthList(id)) {
      if (v.is_string()) v = convertList(v.get<std::string>(), factor);
      continue;
    }
    // A value typed with a mark of its own ("6 in" stored in mm) converts from what it says it is.
    const double x = parseLength(v, from);
    if (std::isfinite(x)) v = convertedNumber(x, factor);
  }
  return r;
}

namespace {

std::string valueText(const Json& v) {
  return v.is_string() ? v.get<std::string>() : v.dump();
}

bool sameNumber(double a, double b) {
  return std::isfinite(a) && std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b));
}

} // namespace

void keepTypedLengths(const Values& before, Values& after, Unit from, Unit next, TypedLengths& memory) {
  std::vector<std::string> examplesBack;
  for (auto& [id, v] : after) {
    auto was = before.find(id);
    if (was != before.end() && was->second == v) continue; // not converted
    const std::string now = valueText(v);
    if (was == before.end()) {
      // An example value the switch wrote down: remembered as the example, in the unit it was shown in.
      const double shown = parseLength(v, next) * unitToMm(next) / unitToMm(from);
      memory[id] = TypedLength{from, "", now, true, shown};
      continue;
    }
    const std::string typed = valueText(was->second);
    auto m = memory.find(id);
    if (m == memory.end() || m->second.converted != typed) {
      memory[id] = TypedLength{from, typed, now};
      continue;
    }
    TypedLength& t = m->second;
    if (t.unit != next) {
      t.converted = now;
      continue;
    }
    const double back = parseLength(v, next);
    if (t.example && sameNumber(back, t.original))
      examplesBack.push_back(id);
    else if (!t.example && sameNumber(back, parseLength(Json(t.text), next)))
      v = t.text;
    memory.erase(m);
  }
  for (const auto& id : examplesBack)
    after.erase(id);
}

std::set<std::string> carriedExamples(const TypedLengths& memory, const Values& vals) {
  std::set<std::string> out;
  for (const auto& [id, t] : memory) {
    auto v = vals.find(id);
    if (t.example && v != vals.end() && valueText(v->second) == t.converted) out.insert(id);
  }
  return out;
}

} // namespace pf
