/*
 * Turns a finished run into one flat JSON object, with points as x/y pairs, numbers left unrounded
 * in the run's own units, and the total repeated as readable text.
 */
#include "machine/trial_run_json.hpp"

namespace pf {

namespace {

Json pointJson(geo::Point p) {
  return Json{{"x", p.x}, {"y", p.y}};
}

} // namespace

// run.corner must be set, as buildRun leaves it. Long moves are reduced to their ends and length.
Json trialRunJson(const TrialRun& run, const std::string& speedNote) {
  Json longTravels = Json::array();
  for (const auto& l : run.longTravels)
    longTravels.push_back({{"from", pointJson(l.from)}, {"to", pointJson(l.to)}, {"length", l.length}});
  Json j{
      {"total", run.total},
      {"cutTime", run.cutTime},
      {"travelTime", run.travelTime},
      {"pierceTime", run.pierceTime},
      {"cutLength", run.cutLength},
      {"travelLength", run.travelLength},
      {"count", run.count},
      {"breaks", run.breaks},
      {"longTravels", longTravels},
      {"longThreshold", run.longThreshold},
      {"travelRatio", run.travelRatio},
      {"level", run.level},
      {"verdict", run.verdict},
      {"corner", {{"key", run.corner->key}, {"label", run.corner->label}, {"origin", pointJson(run.origin)}}},
      {"start", pointJson(run.start)},
      {"startMachine", pointJson(run.startMachine)},
      {"feed", run.feed},
      {"rapidFeed", run.rapidFeed},
      {"pierceSeconds", run.pierceSeconds},
      {"totalText", formatSeconds(run.total)}};
  // Without a note the key is absent rather than empty, so readers have to test for it.
  if (!speedNote.empty()) j["speedNote"] = speedNote;
  return j;
}

} // namespace pf
