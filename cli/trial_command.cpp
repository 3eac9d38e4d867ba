// `plyforge trial [job options] INPUT [--rapid MM_PER_MIN] [--pierce S] [--json]`: the trial run of the job
// from the same machine paths the program is written from. Exit 0 with the report, 1 when the job is
// refused, 2 for a usage error.
#include "command_registry.hpp"
#include "machine/machine_trial.hpp"
#include "machine/trial_run_json.hpp"
#include "machine_job_options.hpp"

#include <iostream>

namespace pf::cli {
namespace {

struct TrialCommandOptions : MachineJobOptions {
  double rapid = 12000;
  double pierce = 0.5;
};

int runTrial(const TrialCommandOptions& o) {
  const auto prepared = prepareMachineJob(o);
  if (!prepared) return EXIT_USAGE;
  const TrialRun run = machineTrial(prepared->layout, prepared->job, {o.rapid, o.pierce});
  const std::string speedNote = trialSpeedNote(prepared->job.machine);
  if (o.json) {
    std::cout << trialRunJson(run, speedNote).dump() << "\n";
    return EXIT_RESULT;
  }
  std::cout << "Cut dry run report: " << run.verdict << "\n";
  for (const auto& line : runReportLines(run, prepared->job.machine.postprocessor))
    std::cout << line << "\n";
  if (!speedNote.empty()) std::cout << speedNote << "\n";
  return EXIT_RESULT;
}

const CliCommand cmd{"trial", "Replay a machine job and estimate its cutting time", [](CLI::App& sub) {
                       auto o = std::make_shared<TrialCommandOptions>();
                       addMachineJobOptions(sub, *o);
                       sub.add_option("--rapid", o->rapid, "Rapid speed, mm/min (default 12000)");
                       sub.add_option("--pierce", o->pierce, "Pierce time per cut, s (default 0.5)");
                       return std::function<int()>([o] { return runTrial(*o); });
                     }};
const RegisterCommand reg{cmd};

} // namespace
} // namespace pf::cli
