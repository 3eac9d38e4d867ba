#pragma once
// What the component subcommands share: choosing a fitting and mode, the unit and fabrication options,
// and plain-text rendering of rich tip text.
#include "base/field.hpp"
#include "base/values.hpp"
#include "catalog/calc_input.hpp"
#include "catalog/pages.hpp"

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

namespace pf::cli {

// Declares --unit in|mm|cm on a subcommand.
void addUnitOption(CLI::App& sub, std::string& unit);
// Declares what names the fitting of a subcommand: KEY, --mode and --unit, in that order.
void addFittingOptions(CLI::App& sub, std::string& key, std::string& mode, std::string& unit);
// Declares --manufacturing manual|auto.
void addManufacturingOption(CLI::App& sub, std::string& manufacturing,
                            const std::string& help = "Fabrication mode (default manual)");
// Declares the repeatable --set ID=TEXT.
void addSetOption(CLI::App& sub, std::vector<std::string>& sets);
// The fabrication mode the engine takes for a --manufacturing value: "AUTO" for auto, else "MANUAL".
std::string fabricationMode(const std::string& manufacturing);

// The page of a key, or a usage message on stderr and nullptr.
const PageInfo* pageOrUsage(const std::string& key);
// Checks --mode against the type's modes and stores it as <key>_mode; false (with a usage message on
// stderr) for a mode the type does not have.
bool applyMode(const PageInfo& page, const std::string& mode, Values& vals);
// Stores each --set ID=TEXT in vals (`in` reads vals, so the field list follows the values set so far);
// false, with a usage message on stderr, for a malformed entry or an id that is not a field of the mode.
bool applySets(const PageInfo& page, const std::string& mode, const std::vector<std::string>& sets,
               const CalcInput& in, Values& vals);
// applyMode, then applySets for the configuration that leaves in vals: every typed input of a fitting.
bool applyModeAndSets(const PageInfo& page, const std::string& mode, const std::vector<std::string>& sets,
                      const CalcInput& in, Values& vals);
// "con, ecc" or "(none)".
std::string modeList(const PageInfo& page);

// Rich text (<b>…</b>, <br>) as plain lines.
std::string plainText(const std::string& rich);

} // namespace pf::cli
