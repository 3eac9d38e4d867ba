/*
 * Takes one component from its inputs to a finished PDF, in a fixed chain: calculate, build the
 * figures, export them as drawings, lay out the pages, write the file. Each stage consumes the
 * previous one's result, and a missing page, a failed calculation or a missing flat figure stops
 * the chain with a UserError.
 */
#include "documents/component_work_order.hpp"

#include "base/error.hpp"
#include "catalog/compute.hpp"
#include "catalog/pages.hpp"
#include "documents/sheet_export.hpp"
#include "documents/work_order.hpp"
#include "documents/work_order_source.hpp"
#include "drawing/render_figure.hpp"

#include <optional>

namespace pf::documents {
namespace {

// Gives an empty title when the page has no mode for these values or does not list its id.
std::string modeTitle(const PageInfo& page, const Values& vals) {
  auto mode = modeOf(page.key, vals);
  if (!mode) return "";
  for (const auto& m : page.modes)
    if (m.id == *mode) return m.title;
  return "";
}

} // namespace

ComponentWorkOrder componentWorkOrder(std::string_view key, const CalcInput& in,
                                      const ComponentWorkOrderOptions& options) {
  const PageInfo* page = pageOf(key);
  if (!page) throw UserError("Can't calculate");
  // The figures are drawn from the result's own family data, so no hooks are needed here.
  Result result = calcOutput(key, in);
  if (result.err) throw UserError(result.err->message.empty() ? "Can't calculate" : result.err->message);
  // A result that carries a note is refused as well, although it has no error.
  if (result.note) throw UserError("Can't calculate");

  auto flat = drawing::figGeo(result, unitIndex(in.unit));
  if (!flat) throw UserError("Invalid flat pattern geometry for work order");
  // The auxiliary figure is optional: without it an empty DrawingSvg is passed on.
  auto aux = drawing::figGeo(result, unitIndex(in.unit), true);
  // Copied out before the figure's geometry is moved into the export below.
  std::vector<WorkOrderCallout> dims;
  for (const auto& c : flat->dims)
    dims.push_back({c.number, c.label});

  WorkOrderRequest request;
  request.name = page->name;
  request.modeName = modeTitle(*page, in.vals);
  request.no = options.no;
  request.note = options.note;
  request.make = options.make;
  request.fields = fieldsOf(key, in).value_or(std::vector<Field>{});
  request.date = options.date;
  request.makerWebsite = options.makerWebsite;
  WorkOrderInput input = workOrderInputOf(
      result, in, request, std::move(dims),
      exportDrawing(ExportSource{std::move(flat->geometry), false, unitIndex(in.unit)}),
      aux ? exportDrawing(ExportSource{std::move(aux->geometry), false, unitIndex(in.unit)}) : DrawingSvg{});

  ComponentWorkOrder out;
  out.title = workOrderTitle(page->name, options.no);
  auto pages = renderWorkOrder(input);
  // Counted here because the next line moves the pages away.
  out.pages = pages.size();
  out.pdf = workOrderPdf(std::move(pages), out.title, options.date);
  return out;
}

} // namespace pf::documents
