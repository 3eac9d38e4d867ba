/*
 * Turns the open nesting into output: the project text, a DXF of the sheet or a machine program,
 * plus a cleanup action and a dry run of the cuts. A DXF or program export passes refusals first,
 * thrown as UserError, then questions handed back as `ask`, and only then builds the machine job
 * and the file. The layout belongs to the session behind `host.current()`, and the cleanup changes
 * it there, so code that follows runOptimize fetches the layout and builds the machine job again.
 */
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

// Tolerance for rounding at the sheet edge, in layout units: on a sheet 3000 wide a part ending at
// 3000.0008 passes, one ending at 3000.002 is refused.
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

// Measures the parts where they lie, by transforming their entities before taking the bounds, and
// names all offenders in one error rather than stopping at the first. Without a positive width and
// height there is no boundary to test, so such a sheet passes.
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

// Collects what the user may knowingly accept, as opposed to the refusals, which throw. An empty
// array means nothing needs confirming.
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

// The program errors the cleanup before machine output can cure.
bool curable(const std::string& m) {
  return m.rfind("Duplicate cut edges after rounding", 0) == 0 ||
         m.find("machine coordinate precision") != std::string::npos ||
         m.rfind("Cut path is discontinuous", 0) == 0 || m.rfind("No cuttable", 0) == 0;
}

struct Optimized {
  Json report;
  std::vector<std::string> notes;
  bool commonEdgeOn = false;
};

Optimized runOptimize(NestingHost& host, const MachineConfig& machine) {
  // Read before the action runs, because afterwards the layout can no longer tell whether
  // common-line cutting was already on.
  const bool before = host.current().layout().commonEdge();
  Optimized o;
  // The tolerance of 1 is the gap limit that the "over 1 mm" note below quotes, so the two must
  // change together. Common-line cutting is requested only when the kerf is exactly 0.
  o.report = host.current().act("optimize", {{"tolerance", 1}, {"enableCommonEdge", machine.kerf == 0}});
  o.commonEdgeOn = !before && host.current().layout().commonEdge();
  const int closed = o.report.value("closed", 0);
  if (closed > 0) o.notes.push_back("closed open contours: " + std::to_string(closed));
  const auto open = o.report.value("remainingOpen", Json::array()).size();
  if (open > 0)
    o.notes.push_back("Still " + std::to_string(open) + " open contours have endpoint gaps over 1 mm");
  if (o.report.contains("overlapCheckError"))
    o.notes.push_back("Contour check failed: " + o.report["overlapCheckError"].get<std::string>());
  // Asks the layout rather than `commonEdgeOn`, so the note also appears when the mode was on
  // before this run.
  if (host.current().layout().commonEdge()) {
    o.notes.push_back("Common-line cutting enabled (shared edges: " +
                      std::to_string(o.report.value("sharedEdges", 0)) + " segments)");
    o.notes.push_back("Fragments under 0.002 mm are dropped automatically on export");
  }
  return o;
}

std::string joinedWith(const std::vector<std::string>& parts, const char* sep) {
  std::string s;
  for (const auto& p : parts)
    s += (s.empty() ? "" : sep) + p;
  return s;
}

// A part without a recorded material goes in as an empty string; its thickness is passed on as it
// is.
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
  // Returns ahead of the checks, so a job that is empty, incomplete or off the sheet can still be
  // saved as a project.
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
  // A mismatch stops the export even when `confirmed` is set, while missing records only add a
  // question.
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
  // Nothing is remembered between calls: the caller repeats the request with `confirmed` set, and
  // the refusals above run again on the layout as it is by then.
  if (!confirmed && !ask.empty()) return Json{{"ask", ask}};
  // Stands outside the try below, so only an error from machineExport can lead to the cleanup.
  const MachineJob job = nest::layoutMachineJob(l, machine);
  if (format == "dxf")
    return Json{{"name", "Nesting-" + date + ".dxf"},
                {"data", machineSheetDxf(l, job)},
                {"mime", "application/dxf"},
                {"extension", "dxf"}};
  MachineFile file;
  std::string notice;
  try {
    file = machineExport(l, job);
  } catch (const UserError& first) {
    // Errors the cleanup is not meant for go on to the caller unchanged, before the layout has
    // been touched.
    if (!curable(first.what())) throw;
    // One cleanup before machine output, then one more try.
    const Optimized o = runOptimize(host, machine);
    try {
      // The job made earlier describes the layout before the cleanup, so a new one is built from
      // the current layout.
      file = machineExport(host.current().layout(), nest::layoutMachineJob(host.current().layout(), machine));
    } catch (const UserError& second) {
      // Both messages are kept, since the second failure may have a different cause from the
      // first.
      throw UserError(std::string("Machine program could not be generated: ") + first.what() +
                      "; still failed after auto-optimization: " + second.what());
    }
    std::vector<std::string> changes;
    if (o.commonEdgeOn) changes.push_back("common-line cutting");
    if (o.report.value("closed", 0) > 0)
      changes.push_back("closed open contours: " + std::to_string(o.report.value("closed", 0)));
    // Added unconditionally, so the list in brackets is not empty even if nothing was closed. With
    // two contours closed the notice reads "(closed open contours: 2, cleaned up stray lines)".
    changes.push_back("cleaned up stray lines");
    notice = "Nesting auto-optimized (" + joinedWith(changes, ", ") + ") and machine program generated";
  }
  Json out{{"name", "Nesting-" + date + "." + file.extension},
           {"data", file.text},
           {"mime", file.mime},
           {"extension", file.extension}};
  // Present only when the cleanup ran, so that the user learns the nesting on the sheet was
  // changed by the export.
  if (!notice.empty()) out["notice"] = notice;
  return out;
}

Json optimizeNesting(NestingHost& host) {
  const MachineConfig machine = host.machine();
  const Optimized o = runOptimize(host, machine);
  std::string status = "Nesting optimization: " + joinedWith(o.notes, "; ");
  // The program is generated only to learn whether it can be, and its text is dropped. A UserError
  // becomes `ok: false` in the reply instead of leaving the function, because the cleanup has
  // already taken place and its notes must still reach the page.
  try {
    const nest::NestingLayout& l = host.current().layout();
    if (l.parts().empty()) throw UserError("No parts to export");
    machineExport(l, nest::layoutMachineJob(l, machine));
  } catch (const UserError& e) {
    return Json{{"status", status + ". Machine program still cannot be generated: " + e.what()},
                {"notice", std::string("Still cannot generate after optimization: ") + e.what()},
                {"ok", false}};
  }
  return Json{{"status", status + ". Machine program can be generated; please continue checking."},
              {"notice", "Optimized; machine program can be generated"},
              {"ok", true}};
}

// Simulates the layout as it stands: it runs no cleanup and asks no questions, so errors from
// building the job or from the trial reach the caller.
Json nestingTrial(NestingHost& host, const Json& args) {
  const nest::NestingLayout& l = host.current().layout();
  if (l.parts().empty()) throw UserError("No parts to export");
  const MachineConfig machine = host.machine();
  const MachineJob job = nest::layoutMachineJob(l, machine);
  TrialSettings settings;
  // A missing or non-numeric value is ignored and leaves the default of TrialSettings in force;
  // the same goes for `pierce`.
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
    // Only cutting legs get path data. A travel leg keeps an empty `d` and is described by its
    // `from` and `to` points.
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
