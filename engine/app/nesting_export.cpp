#include "app/nesting_export.hpp"

#include "app/app.hpp"
#include "base/error.hpp"
#include "geometry/primitives.hpp"
#include "machine/machine_export.hpp"
#include "machine/machine_trial.hpp"
#include "machine/material_review.hpp"
#include "machine/trial_run_json.hpp"
#include "nesting/machine_overlap.hpp"

namespace pf::app {

namespace {

constexpr double OUTSIDE_SLACK = 0.001;

std::string joined(const std::vector<std::string>& ids) {
  std::string s;
  for (const auto& id : ids)
    s += (s.empty() ? "" : ", ") + id;
  return s;
}

// The file names' date: two-digit month and day.
std::string dateStamp(std::int64_t ms) {
  return App::stamp(ms).substr(0, 5);
}

void refuseOutside(const nest::NestingLayout& l) {
  const nest::Stock st = l.stock();
  if (!(st.width > 0 && st.height > 0)) return;
  std::vector<std::string> out;
  for (const auto& p : l.parts()) {
    std::vector<geo::Entity> placed;
    for (const auto& e : p.entities)
      placed.push_back(geo::transformEntity(e, p.transform));
    const geo::Bounds b = geo::bounds(placed);
    if (b.minX < -OUTSIDE_SLACK || b.minY < -OUTSIDE_SLACK || b.maxX > st.width + OUTSIDE_SLACK ||
        b.maxY > st.height + OUTSIDE_SLACK)
      out.push_back(p.id);
  }
  if (!out.empty())
    throw UserError("Has " + std::to_string(out.size()) + " parts exceed the sheet boundary (" + joined(out) +
                    "): re-run auto-nesting or adjust the sheet size, then export");
}

Json questions(const nest::NestingLayout& l) {
  Json ask = Json::array();
  const ProductionSummary sets = productionSummary(l);
  if (sets.incomplete > 0)
    ask.push_back(
        "Has " + std::to_string(sets.incomplete) +
        " assemblies are missing cut pieces; this export will only cut the shapes already on the sheet. "
        "Continue exporting?");
  if (!l.tray().empty())
    ask.push_back("There are still " + std::to_string(l.tray().size()) +
                  " parts in the staging area; this file only includes the " +
                  std::to_string(l.parts().size()) + " parts on the sheet. Continue exporting?");
  return ask;
}

MaterialReview reviewOf(const nest::NestingLayout& l, const MachineConfig& machine) {
  std::vector<PartStock> stock;
  for (const auto& p : l.parts())
    stock.push_back(PartStock{p.id, p.material.value_or(""), p.thickness});
  return manufacturingMaterialReview(stock, machine);
}

} // namespace

Json exportNesting(NestingHost& host, const std::string& format, bool confirmed) {
  const nest::NestingLayout& l = host.current().layout();
  const std::string date = dateStamp(host.app.now());
  if (format == "project")
    return Json{{"name", "Nesting-project-" + date + ".json"},
                {"data", l.serialize()},
                {"mime", "application/json"},
                {"extension", "json"}};
  if (format != "program" && format != "dxf") throw UserError("Choose an output file first");
  refuseOutside(l);
  if (l.parts().empty()) throw UserError("No parts to export");
  const MachineConfig machine = host.machine();
  Json ask = questions(l);
  const MaterialReview review = reviewOf(l, machine);
  if (!review.mismatch.empty())
    throw UserError(
        "On the sheet, " + std::to_string(review.mismatch.size()) +
        " pieces have a material or plate thickness that does not match the machine settings. Check "
        "the machine parameters, then export");
  if (!review.unknown.empty())
    ask.push_back(
        "On the sheet, " + std::to_string(review.unknown.size()) +
        " pieces are missing material or plate thickness records. Confirm the actual sheet matches the "
        "machine settings, then export.");
  if (!confirmed && !ask.empty()) return Json{{"ask", ask}};
  const MachineJob job = nest::layoutMachineJob(l, machine);
  if (format == "dxf")
    return Json{{"name", "Nesting-" + date + ".dxf"},
                {"data", machineSheetDxf(l, job)},
                {"mime", "application/dxf"},
                {"extension", "dxf"}};
  const MachineFile file = machineExport(l, job);
  return Json{{"name", "Nesting-" + date + "." + file.extension},
              {"data", file.text},
              {"mime", file.mime},
              {"extension", file.extension}};
}

Json nestingTrial(NestingHost& host, const Json& args) {
  const nest::NestingLayout& l = host.current().layout();
  if (l.parts().empty()) throw UserError("No parts to export");
  const MachineConfig machine = host.machine();
  const MachineJob job = nest::layoutMachineJob(l, machine);
  TrialSettings settings;
  if (args.contains("rapid") && args["rapid"].is_number()) settings.rapidFeed = args["rapid"].get<double>();
  if (args.contains("pierce") && args["pierce"].is_number())
    settings.pierceSeconds = args["pierce"].get<double>();
  const TrialRun run = machineTrial(l, job, settings);
  Json out = trialRunJson(run, trialSpeedNote(machine));
  out["title"] = "Cut dry run report";
  out["lines"] = runReportLines(run, machine.postprocessor);
  Json legs = Json::array();
  for (const auto& leg : run.legs) {
    Json segs = Json::array();
    if (leg.cut)
      for (const auto& s : leg.segments)
        segs.push_back(geo::svgPathData(geo::segmentEntity(s, "CUT")));
    legs.push_back({{"cut", leg.cut},
                    {"from", {leg.from.x, leg.from.y}},
                    {"to", {leg.to.x, leg.to.y}},
                    {"partId", leg.partId},
                    {"duration", leg.duration},
                    {"d", segs}});
  }
  out["legs"] = legs;
  return out;
}

} // namespace pf::app
