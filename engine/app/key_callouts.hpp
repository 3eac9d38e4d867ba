#pragma once
// Which callout of the drawing each key row is, for the page to show the drawing's mark beside the row: the
// same matching the work order uses for its "Ref" marks, so the page and the sheet never disagree.
#include "base/json.hpp"
#include "catalog/figure_hook.hpp"

#include <vector>

namespace pf::app {

// [{"n": number, "label": text}] of a drawing's numbered dimensions.
Json calloutsJson(const std::vector<Callout>& callouts);

// Sets "callout" (a number) on every key row of the page model that a callout of `figure` (a figure reply
// with "callouts") stands for; rows without one get none.
void markKeyCallouts(Json& keyRows, const Json& figure);

} // namespace pf::app
