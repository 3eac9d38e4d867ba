#include "catalog/calc_input.hpp"

#include "base/error.hpp"
#include "base/field.hpp"
#include "base/js_number.hpp"
#include "base/number_format.hpp"
#include "base/parse_dim.hpp"
#include "base/units.hpp"
#include "catalog/field_lookup.hpp"

#include <algorithm>
#include <cmath>

namespace pf {

const Json* stored(const CalcInput& in, std::string_view id) {
  // Nothing typed yet (the defaults): no key to make and look up.
  if (in.vals.empty()) return nullptr;
  auto it = in.vals.find(std::string(id));
  if (it == in.vals.end() || it->second.is_null()) return nullptr;
  return &it->second;
}

namespace {
// The stored value as text, the way the page keeps it: a number in its shortest form.
std::string asText(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number()) return jsNumber(v.get<double>());
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  return v.dump();
}
} // namespace

double val(const CalcInput& in, std::string_view id, double def) {
  const Json* v = stored(in, id);
  if (!v || (v->is_string() && v->get_ref<const std::string&>().empty())) return def;
  // A length read with the unit its mark names; a mark on any other quantity is refused by the validation.
  double x = isLengthField(id) ? parseLength(*v, in.unit) : parseDim(*v);
  return std::isfinite(x) ? x : def;
}

std::string raw(const CalcInput& in, std::string_view id, const Json& def) {
  const Json* v = stored(in, id);
  if (!v) return defaultText(def);
  return asText(*v);
}

long long cnt(const CalcInput& in, std::string_view id, long long def) {
  const Json* v = stored(in, id);
  if (!v) return def;
  double x;
  if (v->is_number()) {
    x = v->get<double>();
  } else {
    std::string t = asText(*v);
    if (t.empty()) return def;
    x = jsToNumber(t);
  }
  if (!std::isfinite(x) || std::floor(x) != x)
    throw UserError(WHOLE_NUMBER_FAILURE, ErrorCode::NotWholeNumber);
  // Beyond 2^53 a double holds only even whole numbers; such a count is absurd anyway and is left to the
  // family's limit check ("… is too large"), so it is held at a bound that still is one.
  constexpr double BOUND = 9007199254740992.0;
  return static_cast<long long>(std::clamp(x, -BOUND, BOUND));
}

std::string sv(const CalcInput& in, std::string_view id, std::string_view def) {
  const Json* v = stored(in, id);
  if (!v) return std::string(def);
  std::string t = asText(*v);
  return t.empty() ? std::string(def) : t;
}

Json defaultIn(const Field& f, Unit unit) {
  if (f.defaultInMm && f.def.is_number()) return f.def.get<double>() / mmScale(unit);
  return f.def;
}

namespace {
// The numeric default of a field in the current unit (defaultIn without a copy of the JSON value), or NaN.
double numericDefault(const Field& f, Unit unit) {
  if (!f.def.is_number()) return std::nan("");
  const double def = f.def.get<double>();
  return f.defaultInMm ? def / mmScale(unit) : def;
}
} // namespace

double val(const CalcInput& in, const Field& f) {
  return val(in, f.id, numericDefault(f, in.unit));
}

std::string raw(const CalcInput& in, const Field& f) {
  return raw(in, f.id, defaultIn(f, in.unit));
}

long long cnt(const CalcInput& in, const Field& f) {
  return cnt(in, f.id, f.def.is_number() ? static_cast<long long>(numericDefault(f, in.unit)) : 0);
}

std::string sv(const CalcInput& in, const Field& f) {
  return sv(in, f.id, defaultText(defaultIn(f, in.unit)));
}

std::string unitOf(const CalcInput& in) {
  return unitText(in.unit);
}
double mmScaleOf(const CalcInput& in) {
  return mmScale(in.unit);
}
std::string fmtIn(const CalcInput& in, double v) {
  return fmtLen(v, in.unit);
}

} // namespace pf
