// `plyforge fields KEY [--mode M] [--unit in|mm|cm] [--json]`: the field list of a fitting, grouped in
// its input steps.
#include "base/field.hpp"
#include "base/units.hpp"
#include "catalog/component_flow.hpp"
#include "catalog/compute.hpp"
#include "cli_common.hpp"
#include "command_registry.hpp"

#include <iostream>
#include <map>

namespace pf::cli {
namespace {

struct FieldsOptions {
  std::string key, mode, unit = "in";
  bool json = false;
};

// Builds the JSON of one field. The unit index affects only unitHint; the default is passed on as
// the field holds it, not converted.
Json fieldJson(const Field& f, int unit) {
  Json j{{"id", f.id},
         {"label", f.label},
         {"hint", hintText(f)},
         {"default", f.def},
         {"measure", measureKindName(fieldMeasure(f))},
         {"unitHint", measureHint(f, unit)}};
  // "type" appears for text fields alone and "options" for choice fields alone, so readers of the
  // JSON must allow for either key being absent.
  if (f.type == "txt") j["type"] = "txt";
  if (f.isChoice()) j["options"] = f.options();
  return j;
}

int showFields(const FieldsOptions& o) {
  const PageInfo* page = pageOrUsage(o.key);
  if (!page) return EXIT_USAGE;
  Values vals;
  if (!applyMode(*page, o.mode, vals)) return EXIT_USAGE;
  const int unit = unitIndexOf(o.unit);
  // The mode's values are already in vals here. Fabrication is fixed to manual because this
  // command has no option for it.
  CalcInput in{vals, unitAt(unit), FabMode::Manual};
  std::optional<std::vector<Field>> fields;
  try {
    fields = fieldsOf(page->key, in);
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return EXIT_ERROR_RESULT;
  }
  // An empty optional is a different case from the exception above: the fitting is known but has
  // no field list.
  if (!fields) {
    std::cerr << "Fitting not available yet: the " << page->name
              << " has no field list in this version yet.\n";
    return EXIT_ERROR_RESULT;
  }
  // No mode becomes the empty string, which the JSON below turns into null and the text heading
  // leaves out.
  const std::string mode = modeOf(page->key, vals).value_or("");
  std::vector<std::string> ids;
  for (const auto& f : *fields)
    ids.push_back(f.id);
  // Compares the ids with the component flow before steps and groups are asked for, so a
  // disagreement ends here with its own sentence.
  if (auto bad = CVComponentFlow::mismatch(page->key, mode, ids)) {
    std::cerr << *bad << ".\n";
    return EXIT_ERROR_RESULT;
  }
  // The pointers refer to elements of *fields, so that vector must not grow or be replaced while
  // byId is in use.
  std::map<std::string, const Field*> byId;
  for (const auto& f : *fields)
    byId[f.id] = &f;
  const auto steps =
      CVComponentFlow::steps(page->key, mode, ids).value_or(std::vector<CVComponentFlow::Step>{});
  const auto groups =
      CVComponentFlow::groups(page->key, mode, ids).value_or(std::vector<CVComponentFlow::Group>{});
  if (o.json) {
    Json js = Json::array();
    for (const auto& s : steps) {
      Json fs = Json::array();
      // at() throws for an id that has no field, where operator[] would insert a null pointer to
      // be dereferenced. main reports the exception.
      for (const auto& id : s.fields)
        fs.push_back(fieldJson(*byId.at(id), unit));
      js.push_back({{"name", s.name}, {"fields", fs}});
    }
    Json gs = Json::array();
    for (const auto& g : groups)
      gs.push_back({{"name", g.name}, {"fields", g.fields}});
    Json out{
        {"key", page->key},       {"name", page->name}, {"mode", mode.empty() ? Json(nullptr) : Json(mode)},
        {"unit", unitText(unit)}, {"steps", js},        {"groups", gs}};
    std::cout << out.dump(2) << "\n";
    return EXIT_RESULT;
  }
  std::cout << page->name << (mode.empty() ? "" : " · " + mode) << "\n";
  for (size_t i = 0; i < steps.size(); ++i) {
    std::cout << "Step " << i + 1 << " / " << steps.size() << ": " << steps[i].name
              << " (Unit: " << unitText(unit) << ")\n";
    for (const auto& id : steps[i].fields) {
      const Field& f = *byId.at(id);
      const std::string hint = measureHint(f, unit);
      std::cout << "  " << f.id << "  " << f.label << (hint.empty() ? "" : " [" + hint + "]");
      if (f.isChoice()) {
        std::cout << "  one of: ";
        // A choice field shows its options in place of its hint, joined as "a | b | c".
        const auto opts = f.options();
        for (size_t k = 0; k < opts.size(); ++k)
          std::cout << (k ? " | " : "") << opts[k];
      } else if (!f.hint.empty()) {
        std::cout << "  — " << f.hint;
      }
      // A null default prints as "none", since it has no value for defaultText to format.
      std::cout << "  (default " << (f.def.is_null() ? std::string("none") : defaultText(f.def)) << ")\n";
    }
  }
  return EXIT_RESULT;
}

const CliCommand cmd{"fields", "Show the input fields of a fitting, grouped in its input steps",
                     [](CLI::App& sub) {
                       auto o = std::make_shared<FieldsOptions>();
                       addFittingOptions(sub, o->key, o->mode, o->unit);
                       sub.add_flag("--json", o->json, "Print the fields as JSON");
                       return std::function<int()>([o] { return showFields(*o); });
                     }};
const RegisterCommand reg{cmd};

} // namespace
} // namespace pf::cli
