#pragma once
// Switching the display unit rescales every stored length of every component, defaults included.
#include "base/fab_mode.hpp"
#include "base/units.hpp"
#include "base/values.hpp"

#include <map>
#include <set>
#include <string>

namespace pf {

struct UnitSwitch {
  Values vals;
  Unit unit = Unit::In;
  std::string notice; // "Switched unit to mm — all lengths converted automatically."
};

// The values converted from unit `from` to unit `next`. Defaults of length fields
// without a stored value are made explicit first (evaluated in the old unit), so they convert too; counts,
// angles and choice texts stay. The caller saves the snapshot and, when that fails, keeps the old unit
// and values and shows UNIT_SWITCH_FAILED.
UnitSwitch convertUnit(const Values& vals, Unit from, Unit next, FabMode fab);

// A length text as the user typed it before a unit switch converted it (a fraction such as "37 3/4"),
// with the unit it was typed in and the text the conversions have made of it since. An example value the
// switch made explicit has no typed text: `example` is set and `original` is its number in `unit`.
struct TypedLength {
  Unit unit = Unit::In;
  std::string text, converted;
  bool example = false;
  double original = 0;
};
using TypedLengths = std::map<std::string, TypedLength>;

// After a switch from `from` to `next` turned the values `before` into `after`: a text typed in `next` and
// converted away, not edited since, comes back as typed when it converts back exactly, and an example
// value comes back as no value at all (its example again); every other converted text is remembered with
// the typed text (or the example) it came from.
void keepTypedLengths(const Values& before, Values& after, Unit from, Unit next, TypedLengths& memory);

// The fields whose stored value is an example value a unit switch converted and nobody has edited since.
std::set<std::string> carriedExamples(const TypedLengths& memory, const Values& vals);

// A converted number: value x factor rounded to 6 decimals, in its shortest text (1270, not 1270.000000).
std::string convertedNumber(double v, double factor);

inline const char* const UNIT_SWITCH_FAILED = "Units not changed: local storage is full";

} // namespace pf
