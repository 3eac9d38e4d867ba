#pragma once
// The commands of the page views: the start state, the home page and the lists, settings, the unit switch,
// the fabrication mode, and everything the component page asks while the user types and looks.
#include "app/command_table.hpp"

#include <functional>

namespace pf::app {

class App;

// `app` is asked for the running copy's application object each time a command runs.
void registerPageCommands(CommandTable& table, std::function<App&()> app);
void registerComponentCommands(CommandTable& table, std::function<App&()> app);

} // namespace pf::app
