/*
 * Derives examples, range warnings and the error's field from one field list, the one that applies
 * to the current input.
 */
#include "app/input_advice_view.hpp"

#include "catalog/compute.hpp"
#include "catalog/input_advice.hpp"
#include "catalog/pages.hpp"

#include <algorithm>

namespace pf::app {

Json inputAdviceJson(const std::string& key, const CalcInput& in, const Result& r,
                     const std::set<std::string>& carried) {
  Json out{{"examples", Json::array()},
           {"exampleLine", ""},
           {"warnings", Json::object()},
           {"errorField", nullptr},
           {"errorExamples", ""}};
  const PageInfo* page = pageOf(key);
  const auto fields = fieldsOf(key, in);
  // An unknown key or one without fields returns the defaults above, so the members are present
  // either way.
  if (!page || !fields) return out;
  const std::vector<ExampleValue> examples = exampleValues(*fields, in, carried);
  for (const auto& e : examples)
    out["examples"].push_back(Json{{"id", e.id}, {"label", e.label}, {"value", e.value}});
  out["exampleLine"] = exampleLine(examples);
  for (const auto& w : rangeWarnings(page->cat, *fields, in, carried))
    out["warnings"][w.id] = w.text;
  if (r.err) {
    // The error's own order decides: if it names a, then b, and only b is in the field list,
    // errorField becomes b; if neither is, it stays null.
    for (const auto& id : r.err->fields)
      if (std::any_of(fields->begin(), fields->end(), [&](const Field& f) { return f.id == id; })) {
        out["errorField"] = id;
        break;
      }
    out["errorExamples"] = errorExampleText(*r.err, examples);
  }
  return out;
}

} // namespace pf::app
