#pragma once
// Display text of numbers. Values are never rounded before this point.
#include "base/units.hpp"

#include <optional>
#include <string>

namespace pf {

// Decimals of a length in a unit: mm 1, cm 2, in 3 (so mm and cm both show 0.1 mm).
int unitDecimals(int unitIndex);

// Fixed-point text with dp decimals: the exact binary value rounded with ties away from zero; with 3
// decimals one trailing zero is dropped (12.500 -> "12.50"); never a negative zero; a non-finite value is
// the dash "—".
std::string fmt(double v, int dp);
// JavaScript's toFixed: dp decimals, ties away from zero on the exact binary value, no trailing-zero rule
// ((-0.001).toFixed(2) is "-0.00"; -0 itself prints without a sign).
std::string toFixed(double v, int dp);
// A length in the unit: fmt(v, unitDecimals(unitIndex)).
std::string fmtLen(double v, int unitIndex);
// A missing value prints as the dash.
std::string fmt(std::optional<double> v, int dp);

// The inch fraction text to the nearest 1/16 ("12-3/8\"", "1/2\"", "4\""), only in inches (unit index 0);
// otherwise, and for a non-finite value, the empty text.
std::string fmtFrac(double v, int unitIndex);

inline int unitDecimals(Unit u) {
  return unitDecimals(unitIndex(u));
}
inline std::string fmtLen(double v, Unit u) {
  return fmtLen(v, unitIndex(u));
}
inline std::string fmtFrac(double v, Unit u) {
  return fmtFrac(v, unitIndex(u));
}

} // namespace pf
