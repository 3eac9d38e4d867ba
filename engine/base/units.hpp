#pragma once
// Display units. The current unit is one of UNITS, stored as its index (0 in, 1 mm, 2 cm); the kernel
// computes in it and only exports and a few physical defaults need millimetres.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace pf {

inline constexpr std::array<std::string_view, 3> UNITS{"in", "mm", "cm"};

// A display unit; its value is its index in UNITS, which is what the snapshot stores.
enum class Unit { In = 0, Mm = 1, Cm = 2 };

inline constexpr int unitIndex(Unit u) {
  return static_cast<int>(u);
}
// The unit of a stored index; an index outside UNITS counts as millimetres.
Unit unitAt(int index);
// The unit of a unit text, or nothing when the text is none of UNITS.
std::optional<Unit> unitNamed(std::string_view unit);

inline constexpr int UNIT_IN = 0;
inline constexpr int UNIT_MM = 1;
inline constexpr int UNIT_CM = 2;

// Millimetres per unit: 25.4 for "in", 10 for "cm", 1 for "mm" and for anything else.
double unitToMm(std::string_view unit);
// The same for a unit index; an index outside UNITS counts as millimetres.
double unitToMm(int unitIndex);
// How many millimetres one display unit is.
inline double mmScale(int unitIndex) {
  return unitToMm(unitIndex);
}
// The unit text of an index ("in", "mm", "cm"); an index outside UNITS gives "mm".
std::string unitText(int unitIndex);
// The index of a unit text, or -1 when the text is none of UNITS.
int unitIndexOf(std::string_view unit);

inline double unitToMm(Unit u) {
  return unitToMm(unitIndex(u));
}
inline double mmScale(Unit u) {
  return unitToMm(u);
}
inline std::string unitText(Unit u) {
  return unitText(unitIndex(u));
}

} // namespace pf
