#pragma once
// What the page tells the fitter about the values a result rests on: the fields still standing on their
// example values, typed lengths far outside what the fitting is usually made at, and, for an error, where
// it is to be fixed and which example values it was computed from.
#include "base/field.hpp"
#include "catalog/calc_input.hpp"
#include "catalog/result.hpp"

#include <set>
#include <string>
#include <vector>

namespace pf {

// A field left empty whose example (default) value the computation used; `value` carries its unit.
struct ExampleValue {
  std::string id, label, value;
};

// A typed value the computation takes but that is rarely right: the page warns beside the field.
struct RangeWarning {
  std::string id, text;
};

// The largest length, in millimetres, any field of a fitting of category `cat` usually takes; a typed length
// beyond it is most likely a slip of the digits.
double usualMaxMm(const std::string& cat);

// `carried`: fields whose stored value is an example a unit switch converted (still an example, though
// stored).
std::vector<ExampleValue> exampleValues(const std::vector<Field>& fields, const CalcInput& in,
                                        const std::set<std::string>& carried = {});
std::vector<RangeWarning> rangeWarnings(const std::string& cat, const std::vector<Field>& fields,
                                        const CalcInput& in, const std::set<std::string>& carried = {});
// "Using example values for: Header Circumference (450 in), …", or "" when every field is typed.
std::string exampleLine(const std::vector<ExampleValue>& examples);
// For an error about fields some of which stand on example values: "This used the example value 200 in for
// Branch Circumference.", or "".
std::string errorExampleText(const Message& err, const std::vector<ExampleValue>& examples);

} // namespace pf
