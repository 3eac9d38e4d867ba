#pragma once
// The table of `plyforge` subcommands. A subcommand file defines one static CliCommand; main() sets up
// every registered command on the CLI11 app in name order, so adding a subcommand never touches main.
#include <CLI/CLI.hpp>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pf::cli {

// Exit codes shared by every subcommand.
inline constexpr int EXIT_RESULT = 0;
inline constexpr int EXIT_ERROR_RESULT = 1;
inline constexpr int EXIT_USAGE = 2;

struct CliCommand {
  std::string name;
  std::string description;
  // Declares the subcommand's options on `sub` and returns the action run when it is chosen.
  std::function<std::function<int()>(CLI::App& sub)> setup;
};

std::vector<const CliCommand*>& commandTable();

struct RegisterCommand {
  explicit RegisterCommand(const CliCommand& c) { commandTable().push_back(&c); }
};

} // namespace pf::cli
