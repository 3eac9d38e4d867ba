/*
 * Maps between unit indices, unit texts, Unit values and millimetre factors, with UNITS as the
 * shared order. Lookups by index fall back to millimetres, while lookups by text report an unknown
 * unit.
 */
#include "base/units.hpp"

namespace pf {

double unitToMm(std::string_view unit) {
  if (unit == "in") return 25.4;
  if (unit == "cm") return 10.0;
  return 1.0;
}

double unitToMm(int unitIndex) {
  if (unitIndex < 0 || unitIndex >= static_cast<int>(UNITS.size())) return 1.0;
  return unitToMm(UNITS[static_cast<size_t>(unitIndex)]);
}

std::string unitText(int unitIndex) {
  if (unitIndex < 0 || unitIndex >= static_cast<int>(UNITS.size())) return "mm";
  return std::string(UNITS[static_cast<size_t>(unitIndex)]);
}

Unit unitAt(int index) {
  return index == 0 ? Unit::In : index == 2 ? Unit::Cm : Unit::Mm;
}

std::optional<Unit> unitNamed(std::string_view unit) {
  const int i = unitIndexOf(unit);
  // Must come before unitAt, which would turn -1 into Mm.
  if (i < 0) return std::nullopt;
  return unitAt(i);
}

int unitIndexOf(std::string_view unit) {
  for (size_t i = 0; i < UNITS.size(); ++i)
    if (UNITS[i] == unit) return static_cast<int>(i);
  return -1;
}

} // namespace pf
