#pragma once
// Reading a typed dimension: "12 3/8", "12-3/8", "12.375in", "12 3/8\"", "-2 1/2", "3/8", "1.5e2".
#include "base/json.hpp"
#include "base/units.hpp"

#include <string>
#include <string_view>

namespace pf {

// The number a typed text stands for, or NaN when it is not one (empty, "1,5", "3/0", "12abc").
double parseDim(std::string_view raw);
// A stored value: a finite JSON number is taken as is, a string is parsed, anything else is NaN.
double parseDim(const Json& raw);

// A typed length: the number it stands for in the display unit `unit`, read from the unit its mark names
// ("6 in" in millimetres is 152.4, "640mm" in inches is 25.19…), so a mark is never taken for the current
// unit.
struct LengthReading {
  double value = 0; // NaN when the text is no length
  // The mark as typed ("in", "\"", "mm", "cm", …); empty when the text carries none.
  std::string mark;
  // Set when the text carries both an inch mark and a metric one ("6 in 3 mm"), which is no single length.
  std::string otherMark;
};
LengthReading readLength(std::string_view raw, Unit unit);
LengthReading readLength(const Json& raw, Unit unit);
// Only the number of readLength.
double parseLength(const Json& raw, Unit unit);

} // namespace pf
