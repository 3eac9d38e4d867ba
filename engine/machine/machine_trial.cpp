/*
 * Replays a job as a timed run, after proving that it can be exported. The export result is thrown
 * away; only its refusal matters, and it is passed on with a prefix that names the dry run.
 */
#include "machine/machine_trial.hpp"

#include "base/error.hpp"
#include "base/js_number.hpp"
#include "machine/machine_export.hpp"

namespace pf {

TrialRun machineTrial(const geo::Layout& source, const MachineJob& job, const TrialSettings& settings) {
  const MachineLayout layout(source);
  try {
    (void)machineExport(source, job);
  } catch (const UserError& e) {
    throw UserError(std::string("Unable to start TXT dry run: ") + e.what());
  }
  std::vector<geo::Path> paths = machinePaths(layout, job);
  // Paths without cuts must go before the emptiness test: once one CUT path with segments remains,
  // pathBounds is sure to return the box dereferenced below.
  std::erase_if(paths, [](const geo::Path& p) { return p.layer != "CUT" || p.segments.empty(); });
  if (paths.empty()) throw UserError("No cuttable CUT paths");
  TrialOptions o;
  // The box has to be taken before the paths are moved into the options.
  o.stock = ReferenceBox::of(*pathBounds(paths));
  o.paths = std::move(paths);
  o.startCorner = job.machine.startCorner.value_or(defaultStartCorner(job.machine.postprocessor));
  o.returnToOrigin = returnsToOrigin(job.machine.postprocessor);
  o.feed = job.machine.speed;
  o.rapidFeed = settings.rapidFeed;
  o.pierceSeconds = settings.pierceSeconds;
  return buildRun(o);
}

std::string trialSpeedNote(const MachineConfig& m) {
  if (m.postprocessor != "plasma-hypertherm" && m.postprocessor != "plasma-qtplasmac") return {};
  return "Times assume the entered cutting speed of " + jsNumber(m.speed) +
         " mm/min; this program does not send a speed, the controller's cut chart decides it.";
}

} // namespace pf
