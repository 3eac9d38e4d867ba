// `plyforge list [--json]`: the categories and fittings in catalog order.
#include "catalog/component_registry.hpp"
#include "catalog/pages.hpp"
#include "command_registry.hpp"

#include <iostream>

namespace pf::cli {
namespace {

Json catalogJson() {
  Json cats = Json::array();
  for (const auto& c : CATS) {
    Json comps = Json::array();
    for (const auto& p : PAGES) {
      if (p.cat != c.key) continue;
      Json modes = Json::array();
      for (const auto& m : p.modes)
        modes.push_back({{"id", m.id}, {"title", m.title}, {"subtitle", m.subtitle}});
      comps.push_back({{"key", p.key},
                       {"name", p.name},
                       {"desc", p.desc},
                       {"icon", p.icon},
                       {"solid", p.solid},
                       {"nestCutOnly", p.nestCutOnly},
                       {"modes", modes},
                       {"available", componentType(p.key)->run != nullptr}});
    }
    cats.push_back({{"key", c.key}, {"title", c.title}, {"components", comps}});
  }
  return Json{{"categories", cats}};
}

int listCatalog(bool json) {
  if (json) {
    std::cout << catalogJson().dump(2) << "\n";
    return EXIT_RESULT;
  }
  for (const auto& c : CATS) {
    std::cout << c.title << "\n";
    for (const auto& p : PAGES) {
      if (p.cat != c.key) continue;
      std::cout << "  " << p.key << "  " << p.name << " — " << p.desc;
      if (!p.modes.empty()) {
        std::cout << " [";
        for (size_t i = 0; i < p.modes.size(); ++i)
          std::cout << (i ? ", " : "") << p.modes[i].id;
        std::cout << "]";
      }
      if (!componentType(p.key)->run) std::cout << " (not available yet)";
      std::cout << "\n";
    }
  }
  return EXIT_RESULT;
}

const CliCommand cmd{"list", "List the fittings by category, in catalog order", [](CLI::App& sub) {
                       auto json = std::make_shared<bool>(false);
                       sub.add_flag("--json", *json, "Print the catalog as JSON");
                       return std::function<int()>([json] { return listCatalog(*json); });
                     }};
const RegisterCommand reg{cmd};

} // namespace
} // namespace pf::cli
