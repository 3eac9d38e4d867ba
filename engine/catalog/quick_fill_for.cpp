/*
 * Asks each registered type that has a diameter hook whether the field takes a diameter for the
 * current values; one yes decides what quickFill is told.
 */
#include "catalog/quick_fill_for.hpp"

#include "catalog/component_registry.hpp"

namespace pf {

QuickFill quickFillFor(const std::string& fieldId, double pipeOdIn, double insulationIn,
                       const CalcInput& in) {
  bool byDiameter = false;
  for (const ComponentType* t : componentTypes())
    if (t->quickFillTakesDiameter && t->quickFillTakesDiameter(fieldId, in)) byDiameter = true;
  return quickFill(fieldId, pipeOdIn, insulationIn, byDiameter, in.unit);
}

} // namespace pf
