#include "app/engine_commands.hpp"

namespace pf::app {

void registerCatalogCommands(CommandTable& table) {
  // The catalog's categories and component types in display order.
  table.add("catalog.list", [](const pf::Json&) { return pf::Json::array(); });
}

} // namespace pf::app
