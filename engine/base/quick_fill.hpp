#pragma once
// The pipe-and-insulation quick fill: a jacketing circumference (or, for a circle by diameter, the jacket
// diameter) from a nominal pipe size and an insulation thickness, written into a field as text.
#include "base/field.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

struct NpsSize {
  std::string_view name; // size in inches with the inch mark: 4"
  double odIn;           // outside diameter, inches
};

extern const std::array<NpsSize, 22> NPS_OD_IN;
// Insulation thicknesses offered, inches.
extern const std::array<double, 9> US_INS_THK_IN;
inline constexpr size_t NPS_DEFAULT_INDEX = 9;     // 4" (OD 4.5)
inline constexpr size_t INS_THK_DEFAULT_INDEX = 4; // 2"

// The label of a size option: 4" NPS (OD 4.5")
std::string npsOptionLabel(const NpsSize& s);
// The label of a thickness option: 2" (50.8 mm)
std::string insThkOptionLabel(double thkIn);

struct QuickFill {
  std::string text;   // the value stored in the field
  std::string notice; // "Applied 44.88 in (OD 8.500\") to <field id>"
};

// The value for the target field: pi x (pipe OD + 2 x insulation), or the total OD itself when
// byDiameter (the circle's value field while its method is "By diameter"), converted from inches into the
// unit and printed with 1 decimal in mm and 2 in inches and cm.
QuickFill quickFill(std::string_view fieldId, double pipeOdIn, double insulationIn, bool byDiameter,
                    int unitIndex);

// The fields a quick fill can target (those that declare it), in list order. No targets: the panel is not
// offered.
std::vector<Field> quickFillTargets(const std::vector<Field>& fields);
// The option text of a target: label and id in parentheses.
std::string quickFillTargetLabel(const Field& f);
inline QuickFill quickFill(std::string_view fieldId, double pipeOdIn, double insulationIn, bool byDiameter,
                           Unit u) {
  return quickFill(fieldId, pipeOdIn, insulationIn, byDiameter, unitIndex(u));
}

inline const char* const QUICK_FILL_TITLE = "US Pipe & Insulation Quick-Fill (NPS / ASTM C585)";
// "Calculate jacketing circumference in <unit>"
std::string quickFillSubtitle(int unitIndex);
inline std::string quickFillSubtitle(Unit u) {
  return quickFillSubtitle(unitIndex(u));
}

} // namespace pf
