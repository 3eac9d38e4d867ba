/*
 * Works out a jacketing length from a pipe's outside diameter and an insulation thickness, as text
 * for a field plus a notice that repeats it. The arithmetic stays in inches until one conversion
 * into the display unit. The remaining functions pick the fields that accept such a value and
 * build the labels.
 */
#include "base/quick_fill.hpp"

#include "base/js_number.hpp"
#include "base/number_format.hpp"
#include "base/units.hpp"

#include <numbers>

namespace pf {

// Order matters: NPS_DEFAULT_INDEX is 9, which counted from 0 is the 4" entry.
const std::array<NpsSize, 22> NPS_OD_IN{
    {{"1/2\"", 0.840}, {"3/4\"", 1.050},   {"1\"", 1.315},   {"1-1/4\"", 1.660}, {"1-1/2\"", 1.900},
     {"2\"", 2.375},   {"2-1/2\"", 2.875}, {"3\"", 3.500},   {"3-1/2\"", 4.000}, {"4\"", 4.500},
     {"5\"", 5.563},   {"6\"", 6.625},     {"8\"", 8.625},   {"10\"", 10.750},   {"12\"", 12.750},
     {"14\"", 14.000}, {"16\"", 16.000},   {"18\"", 18.000}, {"20\"", 20.000},   {"24\"", 24.000},
     {"30\"", 30.000}, {"36\"", 36.000}}};

const std::array<double, 9> US_INS_THK_IN{0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4};

std::string npsOptionLabel(const NpsSize& s) {
  return std::string(s.name) + " NPS (OD " + jsNumber(s.odIn) + "\")";
}

std::string insThkOptionLabel(double thkIn) {
  return jsNumber(thkIn) + "\" (" + fmt(thkIn * 25.4, 1) + " mm)";
}

QuickFill quickFill(std::string_view fieldId, double pipeOdIn, double insulationIn, bool byDiameter,
                    int unitIndex) {
  // Insulation lies on both sides of the pipe, so it counts twice: 4.5 + 2 x 2 = 8.5 in. The
  // circumference is then about 26.70 in, or 678.3 when the unit is mm.
  const double totalOd = pipeOdIn + 2 * insulationIn;
  const double inches = byDiameter ? totalOd : std::numbers::pi * totalOd;
  const double value = inches * 25.4 / unitToMm(unitIndex);
  QuickFill q;
  q.text = fmt(value, unitIndex == UNIT_MM ? 1 : 2);
  q.notice = "Applied " + q.text + " " + unitText(unitIndex) + " (OD " + toFixed(totalOd, 3) + "\") to " +
             std::string(fieldId);
  return q;
}

std::vector<Field> quickFillTargets(const std::vector<Field>& fields) {
  std::vector<Field> out;
  for (const auto& f : fields) {
    if (f.quickFill) out.push_back(f);
  }
  return out;
}

std::string quickFillTargetLabel(const Field& f) {
  return f.label + " (" + f.id + ")";
}

// The unit's word, not its mark: "in inches", where "in in" reads as a slip.
std::string quickFillSubtitle(int unitIndex) {
  return "Calculate jacketing circumference in " +
         (unitIndex == 0 ? std::string("inches") : unitText(unitIndex));
}

} // namespace pf
