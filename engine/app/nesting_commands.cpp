// nesting.*: the nesting page's commands. Every change goes through the job's session; an action that
// nests runs on a worker of its own (progress, cancel) and is taken into the session as one step when the
// page collects it.
#include "app/app.hpp"
#include "app/command_table.hpp"
#include "app/engine_commands.hpp"
#include "app/nesting_export.hpp"
#include "app/nesting_host.hpp"
#include "app/nesting_start.hpp"
#include "app/workgroup_commands.hpp"

#include "base/error.hpp"
#include "base/js_number.hpp"

#include <chrono>

namespace pf::app {

namespace {

constexpr const char* BUSY = "Automatic nesting is still running; wait for it to finish or cancel it";

// The reply with the job's view: only what changed when the request names the view the page holds.
Json viewWith(NestingHost& host, const Json& request, Json extra = Json::object()) {
  putView(host, extra, optText(request, "since"));
  return extra;
}

void notBusy(const NestingHost& host) {
  if (host.job) throw UserError(BUSY);
}

// The page's selection after a change: kept when the part is still on the sheet, else the first sheet part.
void keepSelection(NestingHost& host) {
  const auto& l = host.current().layout();
  if (!l.part(host.page.selected)) host.page.selected = l.parts().empty() ? "" : l.parts().front().id;
  for (auto it = host.page.picked.begin(); it != host.page.picked.end();)
    it = l.part(*it) ? std::next(it) : host.page.picked.erase(it);
}

void startBackground(NestingHost& host, const std::string& type, const Json& args) {
  auto job = std::make_unique<BackgroundNest>();
  job->type = type;
  job->args = args;
  job->working = host.current().state();
  job->started = std::chrono::steady_clock::now();
  job->budgetMs = host.budgetMs;
  BackgroundNest* j = job.get();
  ActionEnv env;
  env.maxMs = host.budgetMs;
  env.stop = j->stop.get_token();
  env.progress = [j](int placed, double ratio) {
    std::lock_guard g(j->resultLock);
    if (ratio > j->bestRatio) {
      j->bestRatio = ratio;
      j->bestPlaced = placed;
    }
  };
  j->thread = std::jthread([j, env, type, args] {
    try {
      Json r = applyAction(j->working, type, args, env);
      std::lock_guard g(j->resultLock);
      j->result = std::move(r);
    } catch (const std::exception& e) {
      std::lock_guard g(j->resultLock);
      j->error = e.what();
    }
    j->done = true;
  });
  host.job = std::move(job);
}

// A finished background action taken into the session: one undo step and the draft, or nothing at all.
Json collect(NestingHost& host) {
  std::unique_ptr<BackgroundNest> job = std::move(host.job);
  job->thread.join();
  if (job->error) throw UserError(*job->error);
  Json result = *job->result;
  host.current().adopt(std::move(job->working));
  const Json nest = result.contains("nest") ? result["nest"] : result;
  if (nest.contains("approx")) host.page.approx = nest["approx"].get<std::vector<std::string>>();
  keepSelection(host);
  Json out{{"type", job->type}, {"result", result}};
  if (nest.contains("placed")) out["report"] = nestReport(nest, host.page.approx);
  return out;
}

Json act(NestingHost& host, const Json& request, std::string type, Json args) {
  notBusy(host);
  if (type == "machine" && args.value("fromApp", false)) {
    // The job takes the configuration the machine steps just validated and stored.
    args = Json{{"machine", host.machine(true).toJson()}};
  }
  if (type == "add-sets") {
    // "Add N sets" of a workgroup item: its planned (or single) sets, checked against the sheet first.
    args = addSetsArgs(host, args.value("groupId", std::string()), args.value("itemId", std::string()));
    type = "add-component";
  }
  if (type == "add-current") {
    // "Add 1 set of the current full component" on the import screen.
    if (host.page.external)
      throw UserError("No current component for an external file import. Import the DXF directly");
    const DeclaredComponent c = declareCurrentComponent(host.app);
    type = "add-component";
    args = Json{{"snapshot", toJson(c.snapshot)}, {"quantity", 1}, {"groupId", ""}};
  }
  if (actionNests(type, args)) {
    // Every nesting of the page uses its spacing and rotation setting unless the request names its own.
    if (type == "auto" && !args.contains("options")) args["options"] = pageNestOptions(host);
    if (type != "auto" && !args.contains("nestOptions")) args["nestOptions"] = pageNestOptions(host);
    startBackground(host, type, args);
    return viewWith(host, request, Json{{"running", true}, {"type", type}});
  }
  Json r = host.current().act(type, args);
  keepSelection(host);
  return viewWith(host, request, Json{{"type", type}, {"result", r}});
}

} // namespace

void registerNestingCommands(CommandTable& t, App& app) {
  auto host = std::make_shared<NestingHost>(app);
  registerWorkgroupCommands(t, app, host);

  t.add("nesting.open", [host](const Json& a) {
    notBusy(*host);
    Json r = openForComponent(*host, optText(a, "intent").value_or(""));
    if (r.contains("ask")) return r;
    return viewWith(*host, a, r);
  });

  // The home page hands over the chosen file's name and bytes; no path chosen by the page is ever opened.
  t.add("nesting.importDxf", [host](const Json& a) {
    notBusy(*host);
    Json r = openExternalDxf(*host, argText(a, "name"), argText(a, "bytes"));
    return viewWith(*host, a, r);
  });

  // A DXF picked on the import screen: its layers for review.
  t.add("nesting.reviewDxf", [host](const Json& a) {
    const DxfUpload u = readDxfUpload(argText(a, "name"), argText(a, "bytes"));
    return dxfReview(argText(a, "name"), u.doc);
  });

  // The reviewed DXF added with the chosen layer purposes; a component job nests the sheet right after.
  t.add("nesting.addDxf", [host](const Json& a) {
    notBusy(*host);
    const std::string name = argText(a, "name");
    const DxfUpload u = readDxfUpload(name, argText(a, "bytes"));
    if (!u.doc.unitsDeclared && !optBool(a, "confirmedScale").value_or(false))
      throw UserError(
          "First check the original drawing against a known dimension, and confirm import at 1:1 in "
          "millimeters");
    Json args{{"text", u.text}, {"layerMap", argObject(a, "layerMap")}};
    if (!host->page.external) {
      args["nestOptions"] = pageNestOptions(*host);
      return act(*host, a, "add-dxf", args);
    }
    Json r = act(*host, a, "add-dxf", args);
    host->page.step = "1";
    const std::size_t shapes = geo::mapDxfLayers(u.doc, args["layerMap"]).entities.size();
    r["notices"] =
        Json::array({{{"text", "Imported " + std::to_string(shapes) +
                                   " shapes: confirm the sheet width and height, then click \"Next\" to "
                                   "auto-nest"},
                      {"error", false}}});
    r.erase("view");
    r.erase("viewDelta");
    return viewWith(*host, a, r);
  });

  t.add("nesting.view", [host](const Json& a) { return viewWith(*host, a); });

  t.add("nesting.act", [host](const Json& a) {
    Json args = a.contains("args") && a["args"].is_object() ? a["args"] : Json::object();
    return act(*host, a, argText(a, "type"), std::move(args));
  });

  t.add("nesting.progress", [host](const Json& a) {
    if (!host->job) return viewWith(*host, a, Json{{"running", false}});
    BackgroundNest& j = *host->job;
    if (!j.done) {
      const double elapsed =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - j.started).count();
      std::lock_guard g(j.resultLock);
      return Json{{"running", true},        {"type", j.type},
                  {"placed", j.bestPlaced}, {"utilization", j.bestRatio},
                  {"elapsedMs", elapsed},   {"msLeft", std::max(0.0, j.budgetMs - elapsed)},
                  {"budgetMs", j.budgetMs}};
    }
    try {
      Json out = collect(*host);
      out["running"] = false;
      return viewWith(*host, a, out);
    } catch (const UserError& e) {
      // The layout stays as it was; the page shows why.
      return viewWith(*host, a, Json{{"running", false}, {"error", e.what()}});
    }
  });

  t.add("nesting.cancel", [host](const Json& a) {
    if (host->job) {
      host->job->stop.request_stop();
      host->job.reset(); // joins: the worker stops at its next check; its copy of the state is dropped
    }
    return viewWith(*host, a, Json{{"cancelled", true}});
  });

  t.add("nesting.undo", [host](const Json& a) {
    notBusy(*host);
    const bool undone = host->current().undo();
    keepSelection(*host);
    return viewWith(*host, a, Json{{"undone", undone}});
  });

  // The start corner chosen on the machine step: remembered for every later job, and the layout's manual cut
  // order gives way, since the parts are ordered from the corner. The order is cleared on its own path so
  // that the draft is written even when the layout's machine already had this corner.
  t.add("nesting.startCorner", [host](const Json& a) {
    notBusy(*host);
    NestingSession& session = host->current();
    const auto& order = session.layout().cutOrder();
    const bool manual = order && !order->empty();
    const Outcome o =
        host->app.rememberStartCorner(argText(a, "corner"), manual, host->machine(true).toJson());
    Json out = toJson(o);
    if (o.ok) {
      if (manual) session.act("cut-order", Json{{"order", nullptr}});
      session.act("machine", Json{{"machine", host->machine(true).toJson()}});
    }
    return viewWith(*host, a, out);
  });

  // Placement test of one intermediate position while dragging or turning; changes nothing.
  t.add("nesting.check", [host](const Json& a) {
    const auto& l = host->current().layout();
    const std::string id = argText(a, "id");
    if (!l.part(id)) throw UserError("Select a component on the sheet first");
    const std::optional<double> gap = optNumber(a, "gap");
    nest::PlacementCheck c;
    if (auto angle = optNumber(a, "angle")) {
      // The pose tested is the one `rotate` commits: turned about the box centre.
      c = l.canPlacePose(id, nest::inPlacePose(*l.part(id), *angle), gap);
    } else {
      nest::PlaceOptions o;
      o.gap = gap;
      c = l.canPlace(id, argNumber(a, "dx"), argNumber(a, "dy"), o);
    }
    return Json{{"ok", c.ok}, {"reason", c.reason}};
  });

  // The page's own state: step, selection, picks, the chosen workgroup and the rotation switch.
  t.add("nesting.page", [host](const Json& a) {
    NestingPage& p = host->page;
    if (auto step = optText(a, "step")) p.step = *step;
    if (auto sel = optText(a, "selected")) p.selected = *sel;
    if (auto pick = optBool(a, "pickMode")) {
      p.pickMode = *pick;
      if (!*pick) p.picked.clear();
    }
    if (auto toggle = optText(a, "togglePick")) {
      if (!p.picked.erase(*toggle)) p.picked.insert(*toggle);
    }
    if (optBool(a, "clearPicks").value_or(false)) p.picked.clear();
    if (auto group = optText(a, "groupId")) p.groupId = *group;
    if (auto rotate = optBool(a, "rotate")) {
      // Switching rotation means the sheet has not been nested with the new setting.
      if (p.rotate != *rotate && host->session) host->current().markNotNested();
      p.rotate = *rotate;
    }
    return viewWith(*host, a);
  });

  // Writes the draft now (closing the page, or retrying a failed autosave).
  t.add("nesting.save", [host](const Json& a) {
    if (host->session) host->current().rememberLayout();
    return viewWith(*host, a);
  });

  t.add("nesting.export", [host](const Json& a) {
    notBusy(*host);
    return exportNesting(*host, argText(a, "format"), optBool(a, "confirmed").value_or(false));
  });

  t.add("nesting.optimize", [host](const Json& a) {
    notBusy(*host);
    Json r = optimizeNesting(*host);
    keepSelection(*host);
    return viewWith(*host, a, r);
  });

  t.add("nesting.trial", [host](const Json& a) {
    notBusy(*host);
    return nestingTrial(*host, a);
  });
}

} // namespace pf::app
