/*
 * Fills one command table by calling each area's registration in turn; the app and catalog areas
 * need no App.
 */
#include "app/engine_commands.hpp"

namespace pf::app {

void registerEngineCommands(CommandTable& table, App& app) {
  registerAppCommands(table);
  registerCatalogCommands(table);
  registerStateCommands(table, app);
  registerPageCommands(table, app);
  registerComponentCommands(table, app);
  registerExportCommands(table, app);
  registerMachineCommands(table, app);
  registerNestingCommands(table, app);
  registerWorkOrderCommands(table, app);
}

} // namespace pf::app
