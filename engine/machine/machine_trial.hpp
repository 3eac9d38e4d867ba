#pragma once
// The trial run of a job exactly as it will be cut: the export is attempted first (so a job the export
// refuses is refused here too), then the machine paths are replayed from the program's origin corner.
#include <optional>
#include <string>

#include "geometry/layout.hpp"
#include "machine/machine_paths.hpp"
#include "machine/trial_run.hpp"

namespace pf {

struct TrialSettings {
  double rapidFeed = 12000;   // mm/min
  double pierceSeconds = 0.5; // s
};

TrialRun machineTrial(const geo::Layout& layout, const MachineJob& job, const TrialSettings& settings = {});

// What a trial run of this postprocessor assumes beyond the report: programs that leave the speed to the
// controller are timed with the entered speed. Empty when there is nothing to add.
std::string trialSpeedNote(const MachineConfig& machine);

} // namespace pf
