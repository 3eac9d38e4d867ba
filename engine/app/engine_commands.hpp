#pragma once
// Every engine command of the channel. Each area registers its commands from its own file through one
// register*Commands function; registerEngineCommands calls them all, and both hosts call it once at start.
//
// The hosts construct the one App of the process and hand it to every table; the handlers keep a reference
// to it, so the App must outlive the table. Commands are served one at a time (the table's lock), so the
// handlers use it without locks of their own.
#include "app/command_table.hpp"

namespace pf::app {

class App;

void registerEngineCommands(CommandTable& table, App& app);

// One line per area; the definitions live beside the area's code in engine/app.
void registerAppCommands(CommandTable& table);              // app.version, app.ping, app.ready
void registerCatalogCommands(CommandTable& table);          // catalog.*
void registerStateCommands(CommandTable& table, App& app);  // app state, settings.*, records.*, templates.*
void registerExportCommands(CommandTable& table, App& app); // export.drawingInfo, export.drawing
void registerWorkOrderCommands(CommandTable& table,
                               App& app);                 // workorder.next, workorder.pdf, workorder.commit
void registerPageCommands(CommandTable& table, App& app); // page.*
void registerComponentCommands(CommandTable& table, App& app); // component.*, project.set, quickfill.apply
void registerMachineCommands(CommandTable& table, App& app);   // machine.*
void registerNestingCommands(CommandTable& table, App& app);   // nesting.*

} // namespace pf::app
