#pragma once
// What the component page shows, as the JSON the page renders: fields, and the result view (key rows with
// their units and inch fractions, the cut list, tables as text, the live summary line), derived from the
// result's one JSON form (toJson). Pure functions; the page commands add figures and state.
#include "base/field.hpp"
#include "base/json.hpp"
#include "catalog/calc_input.hpp"
#include "catalog/result.hpp"
#include "catalog/result_text.hpp" // keyRowUnit, keyRowFraction

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pf::app {

// One input field as the page draws it: {id, label, hint, def, type, kind, unitHint, raw, stored, options,
// tabs, problem}. The options of a choice keep a stored numeric value that is no longer offered, so old
// values show truthfully.
Json fieldJson(const Field& f, const CalcInput& in, const std::optional<std::string>& problem);

// The live summary line: [{name, value}] of the first two highlighted key rows (or the first two rows) of a
// result's JSON form.
Json liveItems(const Json& result, int unitIndex);

// Row check-off lookup: row key ("k0", "l3") -> checked.
using DoneLookup = std::function<bool(const std::string& row)>;

// The page's view of a result's JSON form: {valid, err, note, solid, figName, fig2Name, hasFigure, key,
// list, tables, tip, live, manufacturingError}, in display unit `unitIndex`.
Json resultView(const Json& result, int unitIndex, const DoneLookup& done);

} // namespace pf::app
