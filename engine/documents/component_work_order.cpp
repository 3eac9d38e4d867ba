#include "documents/component_work_order.hpp"

#include "base/error.hpp"
#include "base/units.hpp"
#include "catalog/compute.hpp"
#include "catalog/pages.hpp"
#include "documents/sheet_manual_workflow.hpp"
#include "documents/work_order.hpp"
#include "documents/work_order_source.hpp"
#include "drawing/capture.hpp"
#include "drawing/sheet_drawing_adapter.hpp"

#include <optional>

namespace pf::documents {
namespace {

constexpr double FIGURE_COORDINATE_LIMIT = 1e6; // drawing units, as on the page

struct Figure {
  geo::SheetGeometry geometry;
  std::vector<WorkOrderCallout> dims;
};

// A figure captured for export (no grid) as a millimetre sheet; none when it cannot be composed.
std::optional<Figure> captureFigure(const FigureHook& hook, double scale, const geo::SheetGeometry* exact) {
  if (!hook) return std::nullopt;
  try {
    drawing::CapturedFigure cap = drawing::collectFig(
        [&] {
          FigureRequest request;
          request.forExport = true;
          return hook(request).svg;
        },
        false);
    auto sheet =
        drawing::adapter::composeFigure(cap.geo, cap.annotations, scale, exact, FIGURE_COORDINATE_LIMIT);
    if (!sheet) return std::nullopt;
    Figure f{std::move(*sheet), {}};
    for (const auto& c : cap.dims)
      f.dims.push_back({c.n, c.label});
    return f;
  } catch (const std::exception&) {
    // A figure that fails to draw is "no geometry"; the caller reports it with its own sentence.
    return std::nullopt;
  }
}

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
  if (!page || !in.vals) throw UserError("Can't calculate");
  Result result = calcOutput(key, in);
  if (result.err) throw UserError(result.err->message.empty() ? "Can't calculate" : result.err->message);
  if (result.note) throw UserError("Can't calculate");

  const double scale = mmScale(in.unit);
  auto exact = drawing::adapter::fromOutput(result, scale, {}, {});
  auto flat = captureFigure(result.fig, scale, exact ? &*exact : nullptr);
  if (!flat) throw UserError("Invalid flat pattern geometry for work order");
  std::optional<Figure> aux = captureFigure(result.fig2, scale, nullptr);

  WorkOrderRequest request;
  request.name = page->name;
  request.modeName = modeTitle(*page, *in.vals);
  request.no = options.no;
  request.note = options.note;
  request.fields = fieldsOf(key, in).value_or(std::vector<Field>{});
  request.date = options.date;
  request.makerWebsite = options.makerWebsite;
  WorkOrderInput input = workOrderInputOf(
      result, in, request, flat->dims, SheetManualWorkflow::drawing(std::move(flat->geometry)),
      aux ? SheetManualWorkflow::drawing(std::move(aux->geometry)) : DrawingSvg{});

  ComponentWorkOrder out;
  out.title = workOrderTitle(page->name, options.no);
  auto pages = renderWorkOrder(input);
  out.pages = pages.size();
  out.pdf = workOrderPdf(std::move(pages), out.title, options.date);
  return out;
}

} // namespace pf::documents
