// machine.info, machine.configure, machine.program, machine.trial: the open component's cut pieces sent to
// the cutting machine from the page — the machine configuration as its inputs show it, the program file and
// the trial run of exactly that program.
#include "app/app.hpp"
#include "app/command_table.hpp"
#include "app/engine_commands.hpp"

#include "base/error.hpp"
#include "catalog/compute.hpp"
#include "catalog/pages.hpp"
#include "documents/sheet_export.hpp"
#include "machine/machine_export.hpp"
#include "machine/machine_screen.hpp"
#include "machine/machine_trial.hpp"
#include "machine/origin_corner.hpp"
#include "machine/postprocessor_notes.hpp"
#include "machine/trial_run_json.hpp"

namespace pf::app {

namespace {

// The configuration a job is cut with: the current machine, else the defaults with the project material.
MachineConfig currentMachine(const AppState& s) {
  if (s.machine) return *s.machine;
  Json o = Json::object();
  if (!s.material.empty()) o["material"] = s.material;
  if (!s.cutStartCorner.empty()) o["startCorner"] = s.cutStartCorner;
  return MachineConfig(o);
}

struct Job {
  std::string name;
  geo::SheetGeometry sheet;
  MachineJob job;
};

// The open component's machine geometry (always the CNC form: machines cut the machine geometry).
Job jobOf(App& app, const std::string& key) {
  const PageInfo* page = pageOf(key);
  if (!page) throw UserError("Select a component first");
  const AppState& s = app.state();
  if (s.manufacturingMode != FabMode::Auto)
    throw UserError("Machine programs are made in CNC mode; switch to CNC first");
  const CalcInput in{s.vals, unitAt(s.unit), FabMode::Auto};
  const Result r = calcOutput(key, in);
  if (r.err) throw UserError(r.err->title + ": " + r.err->message);
  return Job{page->name, documents::exportSource(r, s.unit, true, page->nestCutOnly).sheet,
             MachineJob{currentMachine(s), false, {}, std::nullopt, {}}};
}

Json infoOf(const App& app) {
  const AppState& s = app.state();
  Json posts = Json::array();
  for (const auto& p : POSTPROCESSORS)
    posts.push_back({{"key", p.key}, {"name", p.name}, {"note", postprocessorNote(p.key)}});
  Json corners = Json::array();
  for (const auto& c : CORNERS)
    corners.push_back({{"key", c.key}, {"label", c.label}});
  Json templates = Json::array();
  for (const auto& t : s.machineTemplates)
    templates.push_back({{"id", t.id}, {"name", t.name}});
  return Json{{"templates", templates},
              {"inputs",
               machineInputsFor(s.machine, s.material.empty() ? "galvanized" : s.material, s.cutStartCorner)},
              {"cornerChosen", !s.cutStartCorner.empty() || (s.machine && s.machine->startCorner)},
              {"postprocessors", posts},
              {"corners", corners}};
}

} // namespace

void registerMachineCommands(CommandTable& t, App& app) {
  t.add("machine.info", [&app](const Json&) { return infoOf(app); });

  // The machine templates of the panel: the current inputs saved under a name, one loaded or deleted.
  t.add("machine.templates", [&app](const Json& a) {
    const std::string& act = argText(a, "action");
    Outcome o;
    if (act == "save") {
      o = app.saveMachineTemplate(argText(a, "name"), machineRecordFromInputs(argObject(a, "inputs")));
    } else if (act == "load") {
      o = app.loadMachineTemplate(optText(a, "id").value_or(""));
    } else if (act == "delete") {
      o = app.deleteMachineTemplate(optText(a, "id").value_or(""));
    } else {
      throw UserError("A machine template is saved, loaded or deleted.");
    }
    Json out = toJson(o);
    out["info"] = infoOf(app);
    return out;
  });

  // The machine and process inputs as typed. The configuration is rebuilt and validated before anything is
  // stored or said; a new corner is remembered with it.
  t.add("machine.configure", [&app](const Json& a) {
    const Json& inputs = argObject(a, "inputs");
    const Json record = machineRecordFromInputs(inputs);
    const std::string corner = record.value("startCorner", std::string());
    const bool newCorner = !corner.empty() && corner != app.state().cutStartCorner;
    const Outcome o =
        newCorner ? app.rememberStartCorner(corner, false, record) : app.setCurrentMachine(record);
    Json out = toJson(o);
    if (o.ok) out["info"] = infoOf(app);
    return out;
  });

  t.add("machine.program", [&app](const Json& a) {
    const Job j = jobOf(app, argText(a, "key"));
    const MachineFile file = machineExport(j.sheet, j.job);
    std::size_t paths = 0;
    if (j.job.machine.postprocessor != "laser-cypcut")
      for (const auto& p : machinePaths(MachineLayout(j.sheet.layout("auto")), j.job))
        paths += p.layer == "CUT" && !p.segments.empty();
    return Json{{"name", j.name},
                {"data", file.text},
                {"extension", file.extension},
                {"mime", file.mime},
                {"paths", paths}};
  });

  t.add("machine.trial", [&app](const Json& a) {
    const Job j = jobOf(app, argText(a, "key"));
    TrialSettings settings;
    if (a.contains("rapid")) settings.rapidFeed = argNumber(a, "rapid");
    if (a.contains("pierce")) settings.pierceSeconds = argNumber(a, "pierce");
    const TrialRun run = machineTrial(j.sheet.layout("auto"), j.job, settings);
    Json out = trialRunJson(run, trialSpeedNote(j.job.machine));
    out["title"] = "Cut dry run report";
    out["lines"] = runReportLines(run, j.job.machine.postprocessor);
    Json order = Json::array();
    for (const auto& leg : run.legs)
      if (leg.cut)
        order.push_back("PATH " + std::to_string(leg.pathIndex + 1) + " · " +
                        (leg.partId.empty() ? std::string("Unnamed") : leg.partId) + " · " +
                        formatRunLength(leg.length) + " · Start " +
                        formatRunPoint(leg.segments.front().start) + " mm");
    out["order"] = order;
    return out;
  });
}

} // namespace pf::app
