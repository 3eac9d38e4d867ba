#include "app/engine_commands.hpp"

namespace pf::app {

void registerEngineCommands(CommandTable& table) {
  registerAppCommands(table);
  registerCatalogCommands(table);
  registerStateCommands(table);
  registerUiCommands(table);
  registerExportCommands(table);
  registerWorkOrderCommands(table);
}

} // namespace pf::app
