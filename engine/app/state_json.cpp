/*
 * Builds the state object the commands reply with: the snapshot, plus view, open component (null
 * if none), tau and work-mode texts, which replace snapshot members of the same name.
 */
#include "app/state_json.hpp"

namespace pf::app {

Json stateJson(const App& app) {
  const AppState& s = app.state();
  Json j = snapshotOf(s);
  j["view"] = s.view;
  j["cur"] = s.cur ? Json(*s.cur) : Json(nullptr);
  Json tau = Json::object();
  for (const auto& [k, v] : s.tau)
    tau[k] = v;
  j["tau"] = std::move(tau);
  j["workModeName"] = workModeName(s);
  j["workModeShort"] = workModeShort(s);
  j["workModeHint"] = workModeHint(s);
  j["modePrompt"] = modePromptDue(s);
  return j;
}

} // namespace pf::app
