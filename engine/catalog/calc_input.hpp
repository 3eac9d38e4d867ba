#pragma once
// What a computation reads: the typed values, the display unit and the fabrication mode, passed in (there
// is no global application state), and the value readers over them.
#include "base/fab_mode.hpp"
#include "base/field.hpp"
#include "base/json.hpp"
#include "base/units.hpp"
#include "base/values.hpp"

#include <string>
#include <string_view>

namespace pf {

// Holds the values by reference: a CalcInput lives no longer than the values it reads.
struct CalcInput {
  const Values& vals;
  Unit unit = Unit::In;
  FabMode fab = FabMode::Manual;
};

// The stored value of an id, or nullptr when absent.
const Json* stored(const CalcInput& in, std::string_view id);

// The number; an absent or empty value, or one that does not read as a number, gives def.
double val(const CalcInput& in, std::string_view id, double def);
// The stored text (a stored number in its shortest form), or the default as text when absent.
std::string raw(const CalcInput& in, std::string_view id, const Json& def);
// A whole number: absent or empty gives def; otherwise the text as a plain number, which must be an
// integer or pf::UserError("Quantity must be a whole number") is thrown.
long long cnt(const CalcInput& in, std::string_view id, long long def);
// The text of a choice, or def when absent or empty.
std::string sv(const CalcInput& in, std::string_view id, std::string_view def);

// The same readers over a field's declaration, so that a default is written once, where the field is
// declared (a physical default given in millimetres is taken in the input's unit).
Json defaultIn(const Field& f, Unit unit);
double val(const CalcInput& in, const Field& f);
std::string raw(const CalcInput& in, const Field& f);
long long cnt(const CalcInput& in, const Field& f);
std::string sv(const CalcInput& in, const Field& f);

// The current unit text and its millimetre scale.
std::string unitOf(const CalcInput& in);
double mmScaleOf(const CalcInput& in);
// A length printed in the current unit's decimals.
std::string fmtIn(const CalcInput& in, double v);

inline const char* const WHOLE_NUMBER_FAILURE = "Quantity must be a whole number";

} // namespace pf
