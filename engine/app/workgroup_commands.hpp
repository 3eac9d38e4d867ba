#pragma once
// The workgroup commands of the channel and the nesting page's workgroup library.
#include "app/command_table.hpp"
#include "app/nesting_host.hpp"

#include <memory>
#include <string>

namespace pf::app {

// The library as the nesting page shows it: the groups, the chosen one and a row per item.
Json workgroupLibrary(NestingHost& host);
// The add-component arguments of "Add N sets" for an item (its planned or single set); throws the refusals.
Json addSetsArgs(NestingHost& host, const std::string& groupId, const std::string& itemId);

void registerWorkgroupCommands(CommandTable& table, App& app, const std::shared_ptr<NestingHost>& host);

} // namespace pf::app
