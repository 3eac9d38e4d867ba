/*
 * Joins the category and page tables with the type registry into one nested listing, then renders
 * that listing as JSON. The listing borrows its categories and pages by pointer, so both tables
 * must outlive it.
 */
#include "catalog/catalog_listing.hpp"

#include "catalog/component_registry.hpp"

namespace pf {

std::vector<ListedCategory> catalogListing() {
  std::vector<ListedCategory> out;
  for (const auto& c : CATS) {
    ListedCategory listed{&c, {}};
    // Keeps the order of PAGES within each category; a category without pages stays, with an empty
    // list. Each page key needs a registered type, because its run function decides availability.
    for (const auto& p : PAGES)
      if (p.cat == c.key) listed.types.push_back(ListedType{&p, componentType(p.key)->run != nullptr});
    out.push_back(std::move(listed));
  }
  return out;
}

Json toJson(const std::vector<ListedCategory>& listing) {
  Json cats = Json::array();
  for (const auto& c : listing) {
    Json comps = Json::array();
    for (const auto& t : c.types) {
      const PageInfo& p = *t.page;
      Json modes = Json::array();
      for (const auto& m : p.modes)
        modes.push_back({{"id", m.id}, {"title", m.title}, {"subtitle", m.subtitle}});
      comps.push_back({{"key", p.key},
                       {"name", p.name},
                       {"desc", p.desc},
                       {"icon", p.icon},
                       {"solid", p.solid},
                       {"nestCutOnly", p.nestCutOnly},
                       {"modes", std::move(modes)},
                       {"available", t.available}});
    }
    cats.push_back(
        {{"key", c.category->key}, {"title", c.category->title}, {"components", std::move(comps)}});
  }
  // One key and value pair in nested braces makes a JSON object.
  return Json{{"categories", std::move(cats)}};
}

} // namespace pf
