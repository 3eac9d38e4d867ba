#include "base/field.hpp"

#include "base/js_number.hpp"
#include "base/units.hpp"

#include <array>

namespace pf {

const std::set<std::string, std::less<>> NON_LENGTH_FIELDS{
    "t1_n",    "t1e_n", "r1_n",     "r1_parts", "r2_parts", "r3_p",     "r3_sheets", "r5_n",     "r5_k",
    "r5_pick", "r7_g",  "r7_s",     "r7_pick",  "s1_n",     "s1_parts", "s1_ma",     "s2_parts", "s2_ma",
    "e1_n",    "e2_n",  "e2_80_Ps", "e3_nh",    "e4_nh",    "e5_ne",    "e5_nh",     "h1_n",     "h1_hn",
    "v1_fn",   "v1_ma", "v4_ma",    "v5_a1",    "v5_a2",    "v7_E",     "v7_F",      "v7_G"};

std::vector<std::string> Field::options() const {
  std::vector<std::string> out;
  if (!isChoice()) return out;
  std::string_view rest(hint);
  rest.remove_prefix(4);
  size_t start = 0;
  while (true) {
    size_t comma = rest.find(',', start);
    out.emplace_back(rest.substr(start, comma == std::string_view::npos ? rest.npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

namespace {

bool endsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// id == prefix + one of the numbers + "_" + one of the names
bool perDivisionId(std::string_view id, std::string_view prefix, std::initializer_list<std::string_view> nums,
                   std::initializer_list<std::string_view> names) {
  if (id.rfind(prefix, 0) != 0) return false;
  std::string_view rest = id.substr(prefix.size());
  for (auto n : nums) {
    if (rest.rfind(n, 0) != 0 || rest.size() <= n.size() || rest[n.size()] != '_') continue;
    std::string_view name = rest.substr(n.size() + 1);
    for (auto m : names)
      if (name == m) return true;
  }
  return false;
}

bool isRatioField(std::string_view id) {
  return perDivisionId(id, "e1_", {"12", "16", "24", "48"}, {"f"});
}

} // namespace

bool isLengthField(std::string_view id) {
  if (NON_LENGTH_FIELDS.count(id)) return false;
  for (auto tail : {"_mode", "_view", "_out", "_ends"})
    if (endsWith(id, tail)) return false;
  if (perDivisionId(id, "e1_", {"12", "16", "24", "48"}, {"P", "f", "hearts", "cd"})) return false;
  if (perDivisionId(id, "e2_", {"12", "24", "48", "80"}, {"P"})) return false;
  if (perDivisionId(id, "h1_", {"10", "12", "15", "18", "20"}, {"N", "sf"})) return false;
  return true;
}

Measure fieldMeasure(const Field& f) {
  if (f.isChoice()) return Measure::Choice;
  if (f.hint == "Degrees" || f.label.rfind("Angle", 0) == 0) return Measure::Angle;
  if (isRatioField(f.id)) return Measure::Ratio;
  if (!isLengthField(f.id)) return Measure::Count;
  if (f.type == "txt" && f.id != "r5_cs" && f.id != "v1_meas") return Measure::Text;
  return Measure::Length;
}

const char* measureKindName(Measure m) {
  switch (m) {
  case Measure::Choice:
    return "choice";
  case Measure::Angle:
    return "angle";
  case Measure::Ratio:
    return "ratio";
  case Measure::Count:
    return "count";
  case Measure::Text:
    return "text";
  case Measure::Length:
    return "length";
  }
  return "length";
}

std::string measureHint(const Field& f, int unitIndex) {
  switch (fieldMeasure(f)) {
  case Measure::Angle:
    return "°";
  case Measure::Count:
    return "int";
  case Measure::Length:
    return unitText(unitIndex);
  default:
    return "";
  }
}

bool entryAcceptsText(const Field& f, int unitIndex) {
  switch (fieldMeasure(f)) {
  case Measure::Choice:
  case Measure::Text:
    return true;
  case Measure::Length:
    return unitIndex == 0 || f.type == "txt";
  default:
    return false;
  }
}

std::string defaultText(const Json& def) {
  if (def.is_string()) return def.get<std::string>();
  if (def.is_number()) return jsNumber(def.get<double>());
  if (def.is_boolean()) return def.get<bool>() ? "true" : "false";
  return "";
}

} // namespace pf
