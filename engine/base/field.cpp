/*
 * Answers what a form needs to know about an input field: its kind, its hints, what its entry box
 * takes and how its default reads. measureHint and entryAcceptsText both switch on fieldMeasure,
 * so having choices outranks the declared measure in each of them.
 */
#include "base/field.hpp"

#include "base/js_number.hpp"
#include "base/units.hpp"

namespace pf {

bool isLength(const Field& f) {
  return f.measure == Measure::Length && !f.isChoice();
}

Measure fieldMeasure(const Field& f) {
  return f.isChoice() ? Measure::Choice : f.measure;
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
  // The switch names every enumerator, so this is reached only by a value outside them.
  return "length";
}

std::string hintText(const Field& f) {
  if (!f.isChoice()) return f.hint;
  std::string out = "sel:";
  for (size_t i = 0; i < f.choices.size(); ++i)
    out += (i ? "," : "") + f.choices[i];
  return out;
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
  // A default of 0.50 reads "0.5"; null, arrays and objects fall through to the empty text.
  if (def.is_number()) return jsNumber(def.get<double>());
  if (def.is_boolean()) return def.get<bool>() ? "true" : "false";
  return "";
}

} // namespace pf
