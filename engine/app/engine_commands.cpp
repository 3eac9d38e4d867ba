#include "app/engine_commands.hpp"

namespace pf::app {

void registerEngineCommands(CommandTable& table) {
  registerAppCommands(table);
  registerCatalogCommands(table);
  registerStateCommands(table);
  registerUiCommands(table);
}

} // namespace pf::app
