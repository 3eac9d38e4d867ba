#pragma once
// What a nesting view differs in from the one the page holds, so that the reply to an undo or an edit on a
// sheet of hundreds of parts carries only the parts that changed and the texts that changed.
#include "app/nesting_kept_view.hpp"
#include "base/json.hpp"

namespace pf::app {

// `before` and `after` are views as the host keeps them. Returns {"set": {member: value} for every other
// member whose value differs, "parts": {"put": [changed or new parts], "order": [every part id in drawing
// order]} when any part changed or moved in the order, "unset": [members `after` no longer has], "runs":
// {member: [[from, count] (rows of `before` from `from`, renumbered) or a new row, ...]} for the lists
// numbered by place (cutRows, cutNumbers)}. The one-shot `notices` are never compared: they go in whole.
Json viewDelta(const KeptView& before, const KeptView& after);

} // namespace pf::app
