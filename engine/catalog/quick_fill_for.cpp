#include "catalog/quick_fill_for.hpp"

#include "catalog/compute.hpp"

namespace pf {

QuickFill quickFillFor(const std::string& fieldId, double pipeOdIn, double insulationIn,
                       const CalcInput& in) {
  bool byDiameter = false;
  if (fieldId == "h2_v") {
    std::string def;
    try {
      if (auto fields = fieldsOf("h2", in))
        for (const auto& f : *fields)
          if (f.id == "h2_by") def = defaultText(f.def);
    } catch (const std::exception&) {
      // the stored method decides alone
    }
    byDiameter = sv(in, "h2_by", def) == "By diameter";
  }
  return quickFill(fieldId, pipeOdIn, insulationIn, byDiameter, in.unit);
}

} // namespace pf
