#pragma once
// The one JSON form of a trial run, for the command line and the page alike.
#include "base/json.hpp"
#include "machine/trial_run.hpp"

namespace pf {

// The run's members (legs left out), its time as text, and for programs that leave the speed to the
// controller `speedNote`.
Json trialRunJson(const TrialRun& run, const std::string& speedNote = {});

} // namespace pf
