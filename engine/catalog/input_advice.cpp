/*
 * Turns a calculation's fields and input into short texts for the page: which fields stand on
 * example values, which typed lengths look too large, and which example values an error rests on.
 * The set `carried` splits the stored fields between exampleValues and rangeWarnings: a carried
 * field counts as an example and is left out of the range check. The list that exampleValues
 * returns feeds exampleLine and errorExampleText, so it has to be built first.
 */
#include "catalog/input_advice.hpp"

#include "base/number_format.hpp"
#include "catalog/triangle_input.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace pf {
namespace {

// Jacketing over pipe runs, fittings and duct is made from sheets a few metres long; vessel heads, domes and
// cones wrap tanks and stacks tens of metres round.
constexpr std::array<std::pair<std::string_view, double>, 7> USUAL_MAX_MM{{{"tee", 12000},
                                                                           {"red", 40000},
                                                                           {"sq", 12000},
                                                                           {"elb", 12000},
                                                                           {"head", 40000},
                                                                           {"valve", 6000},
                                                                           {"plate", 12000}}};

// Choices, plain texts, triangle fields and fields without a default text are not reported as
// examples, even when they are left empty.
bool takesExample(const Field& f) {
  if (f.isChoice() || f.type == "txt" || isTriangleField(f.id)) return false;
  return !defaultText(f.def).empty();
}

std::string withUnit(const Field& f, const std::string& number, const CalcInput& in) {
  if (isLength(f)) return number + " " + unitOf(in);
  if (fieldMeasure(f) == Measure::Angle) return number + "°";
  return number;
}

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    // Only the last part is joined with "and": three parts give "a, b and c", two give "a and b",
    // and a single part comes back alone.
    if (i) out += i + 1 == parts.size() ? " and " : ", ";
    out += parts[i];
  }
  return out;
}

} // namespace

double usualMaxMm(const std::string& cat) {
  for (const auto& [key, mm] : USUAL_MAX_MM)
    if (key == cat) return mm;
  // A category that is not in the table gets the same limit as "tee" or "elb".
  return 12000;
}

std::vector<ExampleValue> exampleValues(const std::vector<Field>& fields, const CalcInput& in,
                                        const std::set<std::string>& carried) {
  std::vector<ExampleValue> out;
  for (const auto& f : fields)
    if (takesExample(f) && (!stored(in, f.id) || carried.count(f.id))) {
      const double v = val(in, f);
      // A finite length is printed from its value, so a carried field shows the converted number
      // and not the default text.
      const std::string number = isLength(f) && std::isfinite(v) ? fmtIn(in, v) : defaultText(f.def);
      out.push_back({f.id, f.label, withUnit(f, number, in)});
    }
  return out;
}

std::vector<RangeWarning> rangeWarnings(const std::string& cat, const std::vector<Field>& fields,
                                        const CalcInput& in, const std::set<std::string>& carried) {
  std::vector<RangeWarning> out;
  // Brings the limit into the unit of the input, so that it compares directly with val: 12000 mm
  // becomes 1200 where one unit is 10 mm.
  const double limit = usualMaxMm(cat) / mmScaleOf(in);
  for (const auto& f : fields) {
    if (!isLength(f) || f.lengthList || !stored(in, f.id) || carried.count(f.id)) continue;
    const double v = val(in, f);
    // The sign is ignored, so a huge negative length warns too; a length exactly at the limit does
    // not.
    if (!std::isfinite(v) || std::fabs(v) <= limit) continue;
    out.push_back({f.id, f.label + " of " + withUnit(f, fmtIn(in, v), in) +
                             " is far beyond the usual size of this fitting (up to about " +
                             withUnit(f, fmt(limit, 0), in) +
                             "); the drawing is made, but check the number of digits."});
  }
  return out;
}

std::string exampleLine(const std::vector<ExampleValue>& examples) {
  if (examples.empty()) return "";
  std::string out = "Using example values for: ";
  for (size_t i = 0; i < examples.size(); ++i)
    out += (i ? ", " : "") + examples[i].label + " (" + examples[i].value + ")";
  return out;
}

std::string errorExampleText(const Message& err, const std::vector<ExampleValue>& examples) {
  std::vector<std::string> used;
  for (const auto& id : err.fields) {
    auto e =
        std::find_if(examples.begin(), examples.end(), [&](const ExampleValue& x) { return x.id == id; });
    // Fields of the error that have no example entry are passed over, so the text names only
    // example values, in the order of err.fields.
    if (e != examples.end()) used.push_back(e->value + " for " + e->label);
  }
  if (used.empty()) return "";
  return std::string(used.size() == 1 ? "This used the example value " : "This used the example values ") +
         joined(used) + ".";
}

} // namespace pf
