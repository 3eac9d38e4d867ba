// workorder.next, workorder.pdf and workorder.commit: the work order panel. A number is used up only by the
// commit that the page sends after the file was saved.
#include "app/app.hpp"
#include "app/command_table.hpp"
#include "app/engine_commands.hpp"
#include "app/work_order_clock.hpp"

#include "base/base64.hpp"
#include "base/error.hpp"
#include "base/gauge_presets.hpp"
#include "base/js_number.hpp"
#include "catalog/pages.hpp"
#include "documents/component_work_order.hpp"
#include "documents/work_order_numbering.hpp"
#include "drawing/render_figure.hpp"

#include <cmath>

namespace pf::app {

namespace {

std::string today(const documents::WorkOrderDate& d) {
  return documents::workOrderDay(d.year, d.month, d.day);
}

const PageInfo& pageFor(const std::string& key) {
  const PageInfo* p = pageOf(key);
  if (!p) throw UserError("Select a component first");
  return *p;
}

// How many to make, as typed in the panel (empty is 1), and the project's material and sheet gauge when they
// are set. A quantity that is not a whole number in range fails rather than printing a guess.
documents::WorkOrderMake makeOf(const AppState& s, const Json& args) {
  documents::WorkOrderMake make;
  const std::string typed = jsTrim(optText(args, "quantity").value_or(""));
  if (!typed.empty()) {
    const double q = jsToNumber(typed);
    if (!(q >= 1 && q <= 9999) || std::floor(q) != q)
      throw UserError("The quantity must be a whole number from 1 to 9999.");
    make.quantity = static_cast<int>(q);
  }
  if (!s.material.empty()) make.material = std::string(materialName(s.material));
  if (s.machine) {
    const GaugePreset* preset = gaugePresetFor(s.machine->thickness);
    make.gauge = preset ? std::string(preset->label) : jsNumber(s.machine->thickness) + " mm";
  }
  return make;
}

} // namespace

void registerWorkOrderCommands(CommandTable& t, App& app) {
  // The proposed number, or invalid when the current result is an error (the panel then does not open).
  t.add("workorder.next", [&app](const Json& a) {
    const std::string key = argText(a, "key");
    pageFor(key);
    const AppState& s = app.state();
    const CalcInput in = calcInputOf(s);
    const Result r = drawing::computeWithFigures(key, in);
    const auto numbering = documents::workOrderNumberingFromJson(s.wo);
    return Json{{"invalid", !r.ok()}, {"number", documents::nextNumber(numbering, today(workOrderNow()))}};
  });

  t.add("workorder.pdf", [&app](const Json& a) {
    const std::string key = argText(a, "key");
    pageFor(key);
    const AppState& s = app.state();
    const CalcInput in = calcInputOf(s);
    documents::ComponentWorkOrderOptions options;
    options.no = jsTrim(argText(a, "number"));
    if (options.no.empty())
      options.no = documents::nextNumber(documents::workOrderNumberingFromJson(s.wo), today(workOrderNow()));
    options.note = jsTrim(optText(a, "note").value_or(""));
    options.make = makeOf(s, a);
    options.date = workOrderNow();
    documents::ComponentWorkOrder order = documents::componentWorkOrder(key, in, options);
    return Json{{"pdf", encodeBase64(order.pdf)}, {"title", order.title}, {"pages", order.pages}};
  });

  // After a successful save: the number is used, and the state is saved at once.
  t.add("workorder.commit", [&app](const Json& a) {
    const std::string no = jsTrim(argText(a, "number"));
    if (no.empty()) throw UserError("A work order number is needed.");
    const auto numbering = documents::workOrderNumberingFromJson(app.state().wo);
    const Json before = app.state().wo;
    app.state().wo = documents::toJson(documents::commitNumber(numbering, no, today(workOrderNow())));
    if (!app.save()) {
      app.state().wo = before;
      throw UserError("Work order " + no +
                      " was saved, but local storage is full, so its number is not marked as used.");
    }
    return Json{{"ok", true}};
  });
}

} // namespace pf::app
