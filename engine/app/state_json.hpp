#pragma once
#include "app/app.hpp"
#include "base/json.hpp"

namespace pf::app {

// The state as the page reads it: the snapshot's fields, the view (view, cur, tau) and the fabrication
// mode's texts and prompt flag.
Json stateJson(const App& app);

} // namespace pf::app
