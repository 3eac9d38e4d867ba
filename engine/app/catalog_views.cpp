/*
 * Reduces the catalog listing to what one page reads: both public functions share view, which
 * copies the named members of each component and keeps the listing's order.
 */
#include "app/catalog_views.hpp"

#include <initializer_list>

namespace pf::app {

namespace {

Json view(const Json& listing, const char* listName, std::initializer_list<const char*> members) {
  Json cats = Json::array();
  for (const auto& c : listing.at("categories")) {
    Json types = Json::array();
    for (const auto& t : c.at("components")) {
      // Members are read with at(), which throws when one is missing, so a name added to a view
      // must exist in every component.
      Json shown = Json::object();
      for (const char* m : members)
        shown[m] = t.at(m);
      types.push_back(std::move(shown));
    }
    cats.push_back(Json{{"key", c.at("key")}, {"title", c.at("title")}, {listName, std::move(types)}});
  }
  return cats;
}

} // namespace

Json catalogListView(const Json& listing) {
  return view(listing, "pages", {"key", "name", "desc", "icon", "solid", "modes"});
}

Json libraryView(const Json& listing) {
  return view(listing, "items", {"key", "name", "desc", "icon"});
}

} // namespace pf::app
