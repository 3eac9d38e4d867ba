#pragma once
// Every engine command of the channel. Each area registers its commands from its own file through one
// register*Commands function; registerEngineCommands calls them all, and both hosts call it once at start.
#include "app/command_table.hpp"

namespace pf::app {

void registerEngineCommands(CommandTable& table);

// One line per area; the definitions live beside the area's code in engine/app.
void registerAppCommands(CommandTable& table);       // app.*
void registerCatalogCommands(CommandTable& table);   // catalog.*
void registerStateCommands(CommandTable& table);     // app state, settings.*, records.*, templates.*
void registerExportCommands(CommandTable& table);    // export.drawingInfo, export.drawing
void registerWorkOrderCommands(CommandTable& table); // workorder.next, workorder.pdf, workorder.commit
void registerUiCommands(CommandTable& table);        // page.*, component.*, settings, unit, mode, project

} // namespace pf::app
