#pragma once
// The job options `plyforge post` and `plyforge trial` share: the machine configuration as the page's machine
// and process steps hold it, the sheet and where the piece lies on it, and the input.
#include "geometry/layout.hpp"
#include "machine/machine_paths.hpp"
#include "machine_source.hpp"

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

namespace pf::cli {

struct MachineJobOptions {
  MachineInput input;
  std::string profile = "plasma-generic";
  std::string material, origin, programUnit, arcCenter, openPaths, extension, laserSource;
  std::optional<double> thickness, kerf, speed, power, powerMax;
  std::optional<std::string> customName, customInit, customOn, customOff, customEnd;
  std::string sheet, at;
  bool commonEdge = false;
  bool json = false;
};

void addMachineJobOptions(CLI::App& sub, MachineJobOptions& o);

struct PreparedJob {
  geo::PartsLayout layout;
  MachineJob job;
};

// The validated configuration and the placed piece. Nothing after a usage message on stderr; pf::UserError
// for a configuration or input the machine stage refuses.
std::optional<PreparedJob> prepareMachineJob(const MachineJobOptions& o);

} // namespace pf::cli
