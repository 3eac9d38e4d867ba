#include "app/engine_commands.hpp"
#include "catalog/pages.hpp"

namespace pf::app {

void registerCatalogCommands(CommandTable& table) {
  // The catalog's categories and component types in display order, for the home page and the sidebar.
  table.add("catalog.list", [](const pf::Json&) {
    pf::Json cats = pf::Json::array();
    for (const auto& c : CATS) {
      pf::Json pages = pf::Json::array();
      for (const auto& p : PAGES) {
        if (p.cat != c.key) continue;
        pf::Json modes = pf::Json::array();
        for (const auto& m : p.modes)
          modes.push_back({{"id", m.id}, {"title", m.title}, {"subtitle", m.subtitle}});
        pages.push_back({{"key", p.key},
                         {"name", p.name},
                         {"desc", p.desc},
                         {"icon", p.icon},
                         {"solid", p.solid},
                         {"modes", modes}});
      }
      cats.push_back({{"key", c.key}, {"title", c.title}, {"pages", pages}});
    }
    return cats;
  });
}

} // namespace pf::app
