#include "app/catalog_views.hpp"
#include "app/engine_commands.hpp"
#include "catalog/catalog_listing.hpp"

namespace pf::app {

void registerCatalogCommands(CommandTable& table) {
  // The catalog's categories and component types in display order, for the home page and the sidebar.
  table.add("catalog.list", [](const pf::Json&) { return catalogListView(toJson(catalogListing())); });
}

} // namespace pf::app
