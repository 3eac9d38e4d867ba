#pragma once
// The "advice" member of the component page's model: example values in use, range warnings and where an
// error is to be fixed.
#include "base/json.hpp"
#include "catalog/calc_input.hpp"
#include "catalog/result.hpp"

#include <set>
#include <string>

namespace pf::app {

// {"examples": [{id, label, value}], "exampleLine": text, "warnings": {id: text}, "errorField": id or null,
// "errorExamples": text}. The error's field is the first of its fields the current field list holds.
// `carried`: fields holding an example value a unit switch converted.
Json inputAdviceJson(const std::string& key, const CalcInput& in, const Result& r,
                     const std::set<std::string>& carried = {});

} // namespace pf::app
