#pragma once
// Numbers as the machine programs write them. Controllers read the texts literally, so rounding follows one
// stated rule and a coordinate never reads "-0.000".
#include <optional>
#include <string>

namespace pf {

// v with a fixed number of decimals, halves away from zero on the exact binary value; a magnitude below
// half a unit of the last decimal is written as zero without a sign.
std::string fixedNumber(double v, int decimals);

// The shortest decimal text of v, or nothing when that text would need an exponent (a controller word
// cannot carry one).
std::optional<std::string> plainShortest(double v);

// The relative dialect counts in tenths of a millimetre: v rounded to a whole number of tenths, halves up
// (toward positive infinity).
long long tenthsOf(double v);
// A count of tenths as the dialect writes it: one decimal, zero as "0.0".
std::string tenthsText(long long tenths);

} // namespace pf
