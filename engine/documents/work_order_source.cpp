/*
 * Gathers a computed result, the current inputs and the request into the one structure that the
 * page layout reads. Failed or pending results are refused before anything is assembled.
 * Parameters become finished text here, while numeric key values stay numbers and travel with a
 * formatter for the layout to apply.
 */
#include "documents/work_order_source.hpp"

#include "base/error.hpp"
#include "base/js_number.hpp"
#include "base/number_format.hpp"
#include "base/units.hpp"
#include "catalog/result_text.hpp"

#include <cmath>
#include <limits>

namespace pf::documents {

std::vector<std::pair<std::string, std::string>> workOrderParameters(const std::vector<Field>& fields,
                                                                     const CalcInput& input) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& f : fields) {
    if (f.isChoice() || f.type == "txt") continue;
    // NaN stands for "no numeric default", so that a field left without a usable number prints a
    // dash below instead of an invented value.
    double def = f.def.is_number() ? f.def.get<double>() : std::numeric_limits<double>::quiet_NaN();
    double v = val(input, f.id, def);
    if (!std::isfinite(v)) {
      out.emplace_back(f.label, "\u2014");
      continue;
    }
    std::string text = jsNumber(v);
    if (isLength(f)) {
      text += " " + unitText(input.unit);
      const std::string frac = fmtFrac(v, input.unit);
      // Only a text with a slash is a real fraction; a whole number would just repeat the value in
      // brackets.
      if (frac.find('/') != std::string::npos) text += " (" + frac + ")";
    } else if (fieldMeasure(f) == Measure::Angle) {
      text += "\u00b0";
    }
    out.emplace_back(f.label, std::move(text));
  }
  return out;
}

WorkOrderInput workOrderInputOf(const Result& result, const CalcInput& input, const WorkOrderRequest& request,
                                std::vector<WorkOrderCallout> dims, DrawingSvg flat, DrawingSvg aux) {
  if (result.err) throw UserError(result.err->message.empty() ? "Can't calculate" : result.err->message);
  if (result.note) throw UserError("Can't calculate");
  WorkOrderInput in;
  in.name = request.name;
  in.modeName = request.modeName;
  in.unit = unitText(input.unit);
  in.no = request.no;
  in.note = request.note;
  in.make = request.make;
  in.geometry = std::move(flat);
  in.auxGeometry = std::move(aux);
  in.dims = std::move(dims);
  for (const auto& k : result.key)
    in.key.push_back({k.name, k.desc, Json(k.value), k.hl, k.unit, keyRowFraction(k, input.unit)});
  for (const auto& l : result.list)
    in.list.push_back({l.label, l.detail, l.value, l.value2.value_or("")});
  in.parameters = workOrderParameters(request.fields, input);
  const Unit unit = input.unit;
  // The unit is captured by value because the formatter runs later, during layout, when input may
  // no longer exist.
  in.formatNumber = [unit](double v) { return fmtLen(v, unit); };
  in.date = request.date;
  in.makerWebsite = request.makerWebsite;
  return in;
}

} // namespace pf::documents
