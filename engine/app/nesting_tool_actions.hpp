#pragma once
// The actions of the layout editing tools (copy up, batch copies, split, shared edges, cleanup before
// machine output), kept apart from the session's core actions.
#include "app/nesting_session.hpp"

#include <optional>
#include <string>

namespace pf::app {

// The tool action's result, or none when `type` is not a tool action.
std::optional<Json> applyToolAction(SessionState& state, const std::string& type, const Json& args,
                                    const ActionEnv& env);

} // namespace pf::app
