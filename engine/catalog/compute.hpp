#pragma once
// The compute driver: validates the typed values of a component, runs its computation, turns every
// failure into a titled error and rejects absurd magnitudes. It never throws for bad input.
#include "base/field.hpp"
#include "base/values.hpp"
#include "catalog/calc_input.hpp"
#include "catalog/result.hpp"

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

// Magnitude bound of every shown number and drawing coordinate, in display units.
inline constexpr double HUGE_V = 1e6;

// The current mode of a component: the stored <key>_mode when it is one of the type's modes, else the
// first mode; nothing for a type without modes (or an unknown key).
std::optional<std::string> modeOf(std::string_view key, const Values& vals);
// The field list of the current mode, or nothing when the type's family is not built.
std::optional<std::vector<Field>> fieldsOf(std::string_view key, const CalcInput& in);
// The field list of a given mode ("" for a type without modes).
std::optional<std::vector<Field>> fieldsOfMode(std::string_view key, const std::string& mode,
                                               const CalcInput& in);

// The problem of one field's typed text: "<label> requires a valid number (e.g. 12.5 or 12 3/8)", or
// nothing (choice and text fields, fields that declare no check and fields without a stored value never
// have one).
std::optional<std::string> fieldProblem(const Field& f, const CalcInput& in);
// The first field problem of the component's current field list, in list order.
std::optional<std::string> inputIssue(std::string_view key, const CalcInput& in);

// ("<name> is too large", …) when value > max, else nothing.
std::optional<Result> tooMany(double value, double max, const std::string& name);
// ("Number is unreasonably large", …) quoting the first shown text (key, list and table cells in order)
// that writes a number beyond HUGE_V in magnitude, else nothing.
std::optional<Result> hugeOut(const Result& r);

// The titled error of a failure thrown by a computation, by its code: a marked notch that does not fit and
// a count with decimals keep their own titles; anything else "Can't calculate".
Result failureResult(const std::exception& e);

// Always a result: the computation's, or a titled error.
Result calcOutput(std::string_view key, const CalcInput& in);

} // namespace pf
