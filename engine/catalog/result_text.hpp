#pragma once
// Texts the pages derive from a result: the live summary line above the inputs, the inch fraction shown
// after a key value, and the configuration select's option texts.
#include "base/units.hpp"
#include "catalog/pages.hpp"
#include "catalog/result.hpp"

#include <string>

namespace pf {

// For a pending result "<b>title</b>: message"; for an error "title: message"; otherwise the first two
// highlighted key rows (or the first two rows when none is highlighted) as "name value unit", joined by
// " · ", or "Pattern Updated" without key rows.
std::string summaryLine(const Result& r, Unit unit);

// The unit text shown after a key row's value ("" for a pure number, "°" for degrees).
std::string keyRowUnit(const KeyRow& k, Unit unit);
// The inch fraction shown in parentheses after a key row's value and unit: only for rows in the current
// unit, while it is inches, when the value text is a plain number; else "".
std::string keyRowFraction(const KeyRow& k, Unit unit);

// "title" or "title · subtitle".
std::string modeOptionText(const ModeInfo& m);

} // namespace pf
