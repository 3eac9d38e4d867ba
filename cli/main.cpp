/*
 * Runs the program: each registered command becomes a subcommand, the arguments are parsed, and
 * the chosen command's action gives the exit code.
 */
#include "command_registry.hpp"

#include <algorithm>
#include <exception>
#include <iostream>
#include <map>

namespace pf::cli {
// The table is created on first use, so static objects in other files can reach it whatever their
// initialization order.
std::vector<const CliCommand*>& commandTable() {
  static std::vector<const CliCommand*> table;
  return table;
}
} // namespace pf::cli

int main(int argc, char** argv) {
  using namespace pf::cli;
  CLI::App app{"Plyforge OS: flat patterns for insulation jacketing, from the command line."};
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string(PLYFORGE_VERSION));

  auto commands = commandTable();
  std::sort(commands.begin(), commands.end(), [](auto* a, auto* b) { return a->name < b->name; });
  std::map<CLI::App*, std::function<int()>> actions;
  for (const auto* c : commands) {
    auto* sub = app.add_subcommand(c->name, c->description);
    actions[sub] = c->setup(*sub);
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // exit() prints the message and returns 0 for help and version; other parser codes become the
    // usage code.
    int code = app.exit(e);
    return code == 0 ? 0 : EXIT_USAGE;
  }
  for (auto& [sub, action] : actions) {
    if (sub->parsed()) {
      try {
        return action();
      } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return EXIT_ERROR_RESULT;
      }
    }
  }
  return EXIT_USAGE;
}
