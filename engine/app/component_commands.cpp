// component.*, project.set and quickfill.apply: the component page's questions to the engine.
#include "app/app.hpp"
#include "app/command_table.hpp"
#include "app/engine_commands.hpp"
#include "app/figure_reply.hpp"
#include "app/page_model.hpp"
#include "app/record_text.hpp"

#include "app/input_advice_view.hpp"
#include "app/key_callouts.hpp"

#include "base/error.hpp"
#include "base/gauge_presets.hpp"
#include "base/js_number.hpp"
#include "base/number_format.hpp"
#include "base/quick_fill.hpp"
#include "base/units.hpp"
#include "catalog/component_flow.hpp"
#include "catalog/component_registry.hpp"
#include "catalog/compute.hpp"
#include "catalog/done_keys.hpp"
#include "catalog/json_object.hpp"
#include "catalog/pages.hpp"
#include "catalog/quick_fill_for.hpp"
#include "catalog/triangle_input.hpp"
#include "catalog/view_defaults.hpp"
#include "drawing/hot_spot.hpp"
#include "drawing/render_figure.hpp"
#include "drawing/sheet_drawing_adapter.hpp"
#include "geometry/svg_writer.hpp"

#include <regex>
#include <set>

namespace pf::app {

namespace {

using drawing::computeWithFigures;

// Several commands call this without using the result, just to refuse an unknown key before they
// go on.
const PageInfo& pageFor(const std::string& key) {
  const PageInfo* p = pageOf(key);
  if (!p) throw UserError("There is no component \"" + key + "\" in the catalog.");
  return *p;
}

// A configuration reaches the values through component.mode and through a typed value of <key>_mode alike;
// both refuse one the component does not have.
void checkMode(const PageInfo& page, const std::string& mode) {
  // none_of() is true for an empty list, so a component without configurations refuses any mode.
  if (std::none_of(page.modes.begin(), page.modes.end(), [&](const ModeInfo& m) { return m.id == mode; }))
    throw UserError("\"" + mode + "\" is not a configuration of " + page.name + ".");
}

// Only the id made of the component's key and "_mode" is checked. Other values are stored even
// when they are unusable; fieldProblem() reports on them afterwards.
void checkTyped(const PageInfo& page, const std::string& id, const std::string& value) {
  if (id == page.key + "_mode") checkMode(page, value);
}

CalcInput inputOf(const AppState& s) {
  return calcInputOf(s);
}

// A component whose roll was never set counts as 0; the lookup adds no entry to the map.
double tauOf(const AppState& s, const std::string& key) {
  auto it = s.tau.find(key);
  return it == s.tau.end() ? 0.0 : it->second;
}

// The elevation is clamped here as well because s.rot may hold an unclamped one: the resetAngles
// branch of component.view stores openElevation() as it comes.
FigureRequest requestFor(const AppState& s, double tau) {
  FigureRequest req;
  req.tau = tau;
  req.yaw = s.rot.yaw;
  req.el = clampElevation(s.rot.el);
  return req;
}

// Builds the result part shared by component.open, component.refresh and component.triangleClear
// from the values now in the state, so callers must store their changes first. A failed
// calculation still returns a model, without figures and with a null machine. The held content
// says which drawings the page already has; by default it has none.
Json refreshModel(App& app, const std::string& key, const HeldContent& held = {}) {
  AppState& s = app.state();
  const CalcInput in = inputOf(s);
  Result r = computeWithFigures(key, in);
  // The callback looks up the done mark with the same doneKey() arguments that component.check
  // uses to set it. Change one and the other must follow, or ticks no longer show.
  Json m = resultView(toJson(r, {.geometry = false}), unitIndex(in.unit),
                      [&](const std::string& row) { return s.done.count(doneKey(key, in, row)) > 0; });
  // Room for the members added below: a full ordered object would copy its rows and tables to grow.
  m.get_ref<Json::object_t&>().reserve(m.size() + 4);
  Json figs = jsonObjectFor(2);
  if (r.ok()) {
    // The stored roll value applies only to the main figure of a solid; a result that is not a
    // solid and the second figure are drawn at 0.
    const double tau = r.solid ? tauOf(s, key) : 0.0;
    figs["main"] =
        figureReply(app.shownDrawings(), r.fig, requestFor(s, tau), r.figName, held.main, held.lazyHot);
    figs["second"] =
        figureReply(app.shownDrawings(), r.fig2, requestFor(s, 0), r.fig2Name, held.second, held.lazyHot);
  }
  m["figs"] = std::move(figs);
  // Has to run once the figures are in the model, since the main figure is passed in; when the
  // calculation failed it gets null instead.
  markKeyCallouts(m["key"], m["figs"].value("main", Json()));
  // The solved triangle's values for the fields the user left empty: shown in them, never stored.
  Json shown = Json::object();
  if (r.ok() && r.tri)
    for (size_t i = 0; i < TRI_FIELDS.size(); ++i) {
      // TRI_FIELDS and the solved values run in parallel by index. The first three are written as
      // lengths in the page's unit, the other three as plain numbers.
      const std::string id(TRI_FIELDS[i]);
      const double v = (*r.tri)["values"][i].get<double>();
      if (!triHolds(s.vals, id)) shown[id] = i < 3 ? fmtLen(v, unitIndex(in.unit)) : fmt(v, 2);
    }
  m["triShown"] = std::move(shown);
  m["woLabel"] = "Work Order PDF";
  m["advice"] = inputAdviceJson(key, in, r, carriedExamples(s.typedLengths, s.vals));
  // CNC mode previews the machine geometry in millimetres (CUT and BEND only).
  m["machine"] = nullptr;
  if (s.manufacturingMode == FabMode::Auto && r.ok()) {
    const PageInfo* page = pageOf(key);
    // A UserError from the preview costs only the preview: machine keeps the null set above and
    // the rest of the result still reaches the page. Other exceptions go on to the dispatcher.
    try {
      if (auto g = drawing::adapter::autoSourceGeometry(r, mmScale(s.unit), page && page->nestCutOnly))
        m["machine"] = machineReply(geo::sheetSvg(*g, "auto"), held.machineRev);
    } catch (const UserError&) {
      // geometry that cannot be drawn is shown as "no standalone machine geometry"
    }
  }
  return m;
}

// A typed triangle value keeps the three most recent: the values it pushes out are deleted, and their ids
// returned so the page empties their boxes.
Json linkTriangleField(AppState& s, const std::string& id) {
  // Callers put the typed value into s.vals first, because triLinkField() works from the values as
  // well as from the order. An id outside the triangle changes nothing and returns an empty list.
  Json cleared = Json::array();
  if (!isTriangleField(id)) return cleared;
  TriLink link = triLinkField(s.vals, s.triOrder, id);
  for (const auto& f : link.dropped) {
    s.vals.erase(f);
    cleared.push_back(f);
  }
  s.triOrder = std::move(link.order);
  return cleared;
}

std::vector<std::string> idsOf(const std::vector<Field>& fields) {
  std::vector<std::string> ids;
  for (const auto& f : fields)
    ids.push_back(f.id);
  return ids;
}

// Returns null when no field can be filled this way.
Json quickFillJson(const std::vector<Field>& fields, Unit unit) {
  Json targets = Json::array();
  for (const auto& f : quickFillTargets(fields))
    targets.push_back(Json{{"id", f.id}, {"label", f.label}});
  if (targets.empty()) return nullptr;
  // quickfill.apply takes the chosen size and thickness as indexes into NPS_OD_IN and
  // US_INS_THK_IN, so both lists must keep the order of their tables, with no entry left out.
  Json nps = Json::array();
  for (const auto& n : NPS_OD_IN)
    nps.push_back(Json{{"name", n.name}, {"od", n.odIn}, {"label", npsOptionLabel(n)}});
  Json ins = Json::array();
  // The millimetre text is the inch value times 25.4 to one decimal: 2 in gives 50.8.
  for (double t : US_INS_THK_IN)
    ins.push_back(Json{{"in", t}, {"mm", fmt(t * 25.4, 1)}, {"label", insThkOptionLabel(t)}});
  return Json{{"targets", std::move(targets)},   {"nps", std::move(nps)},
              {"ins", std::move(ins)},           {"subtitle", quickFillSubtitle(unit)},
              {"npsDefault", NPS_DEFAULT_INDEX}, {"insDefault", INS_THK_DEFAULT_INDEX}};
}

// Project name, material name and machine thickness + "mm", joined by " · ".
std::string projectSummary(const AppState& s, bool withThickness) {
  // Parts that are not set are left out together with their separator. A project "Tank" with no
  // material and a machine thickness of 3 gives "Tank · 3mm", or just "Tank" when withThickness is
  // false.
  std::vector<std::string> parts;
  if (!s.projectName.empty()) parts.push_back(s.projectName);
  if (!s.material.empty()) parts.emplace_back(materialName(s.material));
  if (withThickness && s.machine) parts.push_back(jsNumber(s.machine->thickness) + "mm");
  if (parts.empty())
    return withThickness ? "Optional · Used when saving & exporting"
                         : "Optional · used when saving and exporting";
  std::string out;
  for (const auto& p : parts)
    out += (out.empty() ? "" : " · ") + p;
  return out;
}

Json projectJson(const AppState& s) {
  Json materials = Json::array({Json{{"value", ""}, {"label", "Unspecified"}}});
  for (const auto& m : MATERIAL_NAMES)
    materials.push_back(Json{{"value", m.key}, {"label", m.name}});
  Json gauges = Json::array();
  for (const auto& g : US_GAUGE_PRESETS)
    gauges.push_back(Json{{"value", g.value}, {"label", g.label}});
  // The gauge is not stored as a choice; it is found again from the machine's thickness. Without a
  // machine or a matching preset the page gets an empty text.
  const GaugePreset* current = s.machine ? gaugePresetFor(s.machine->thickness) : nullptr;
  return Json{{"projectName", s.projectName},
              {"material", s.material},
              {"materials", std::move(materials)},
              {"gauges", std::move(gauges)},
              {"gauge", current ? std::string(current->value) : std::string()},
              {"summary", projectSummary(s, true)}};
}

} // namespace

// The handlers keep a reference to app, which must therefore outlive the table. They are
// registered with the default lock, so they run one at a time and may change the state directly,
// but must not call back into the dispatcher. Typed values, roll and angles live in AppState
// between calls, and the results are calculated anew from them.
void registerComponentCommands(CommandTable& table, App& app) {
  table.add("component.open", [&app](const Json& args) {
    AppState& s = app.state();
    const std::string key = argText(args, "key");
    const PageInfo& page = pageFor(key);
    // Without "enter" the command describes a component without switching to it. With it, the
    // switch comes before the model is built, so that the angles in the reply are the new ones;
    // triRestore() gives the triangle an entry order that fits the values already present.
    if (optBool(args, "enter").value_or(false)) {
      s.view = "calc";
      s.cur = key;
      applyDefaultElevation(s, key);
      s.triOrder = triRestore(s.vals);
    }
    const CalcInput in = inputOf(s);
    Json model{{"key", key},           {"name", page.name},
               {"desc", page.desc},    {"cat", page.cat},
               {"icon", page.icon},    {"solid", page.solid},
               {"tau", tauOf(s, key)}, {"rot", Json{{"yaw", s.rot.yaw}, {"el", clampElevation(s.rot.el)}}}};
    auto fields = fieldsOf(key, in);
    if (!fields) {
      // The family is not built yet: the page says so instead of showing a broken page.
      Result r = calcOutput(key, in);
      // The error from calcOutput() supplies the title and message when there is one, otherwise a
      // sentence with the page's name does. The reply ends here, without modes, steps or result.
      model["unavailable"] =
          r.err ? Json{{"title", r.err->title}, {"message", r.err->message}}
                : Json{{"title", page.name}, {"message", page.name + " is not available yet."}};
      return model;
    }
    const std::string mode = modeOf(key, s.vals).value_or("");
    Json modes = Json::array();
    if (!page.modes.empty()) {
      // Both the component type and its hideModes function are optional; without them no
      // configuration is hidden.
      std::set<std::string> hidden;
      const ComponentType* t = componentType(key);
      if (t && t->hideModes)
        for (auto& h : t->hideModes(in))
          hidden.insert(h);
      for (const auto& m : page.modes)
        if (!hidden.count(m.id))
          modes.push_back(Json{{"id", m.id},
                               {"title", m.title},
                               {"sub", t && t->modeSubtitle ? t->modeSubtitle(m, in) : m.subtitle}});
      // If the current input hides the stored configuration, the first visible one is shown as
      // selected: with a, b and c, where a is stored but hidden, the page gets b. Only the reply
      // differs; s.vals keeps a.
      std::string shown = mode;
      if (hidden.count(shown) && !modes.empty()) shown = modes[0]["id"];
      model["mode"] = shown;
    }
    model["modes"] = std::move(modes);
    Json steps = Json::array();
    // The flow arranges the ids of the fields that exist for the present input into steps. The
    // lookup below relies on it naming only ids from that list.
    const auto flowSteps = CVComponentFlow::steps(key, mode, idsOf(*fields));
    if (!flowSteps) throw UserError(page.name + " has no input task defined");
    for (const auto& step : *flowSteps) {
      Json list = Json::array();
      for (const auto& id : step.fields) {
        const Field& f =
            *std::find_if(fields->begin(), fields->end(), [&](const Field& x) { return x.id == id; });
        list.push_back(fieldJson(f, in, fieldProblem(f, in)));
      }
      steps.push_back(Json{{"name", step.name}, {"fields", std::move(list)}});
    }
    model["steps"] = std::move(steps);
    model["triangle"] =
        std::any_of(fields->begin(), fields->end(), [](const Field& f) { return isTriangleField(f.id); });
    model["quickFill"] = quickFillJson(*fields, in.unit);
    model["project"] = projectJson(s);
    // The first result comes with the page, so opening a component needs no separate refresh.
    model["result"] = refreshModel(app, key);
    return model;
  });

  // The page's request while typing: the values typed since the last one (id -> text), then the refreshed
  // result, with the problem of each typed field. With "have" and "lazyHot" (figure_reply.hpp) the figures
  // the page already shows come back as {id, rev, kept: true} or are redrawn under their ids, without hot
  // spots.
  table.add("component.refresh", [&app](const Json& args) {
    const std::string key = argText(args, "key");
    const PageInfo& page = pageFor(key);
    const HeldContent held = heldContent(args);
    Json problems = Json::object();
    Json cleared = Json::array();
    // Without "set" nothing is stored, and the command just recalculates from the state.
    if (args.contains("set") && !args["set"].is_null()) {
      const Json& typed = argObject(args, "set");
      // Checks the whole record before anything is stored, so one refused value leaves the state
      // as it was. Merging the two loops would keep the values that came before the bad one.
      for (const auto& [id, value] : typed.items()) {
        if (!value.is_string()) throw UserError("The typed value of " + id + " must be text.");
        checkTyped(page, id, value.get<std::string>());
      }
      for (const auto& [id, value] : typed.items()) {
        app.state().vals[id] = value;
        // Triangle values are linked one after another in the order of the record, so with more
        // than three of them a later one can push out one stored earlier in this same loop.
        for (auto& c : linkTriangleField(app.state(), id))
          cleared.push_back(std::move(c));
      }
      // The input is taken once all typed values are stored, because a field's problem is judged
      // against the complete input.
      const CalcInput in = inputOf(app.state());
      if (auto fields = fieldsOf(key, in))
        for (const auto& f : *fields)
          if (typed.contains(f.id)) {
            auto p = fieldProblem(f, in);
            // A typed field without a problem gets an explicit null, which the page can tell apart
            // from a field that was not part of this request.
            problems[f.id] = p ? Json(*p) : Json(nullptr);
          }
    }
    Json m = refreshModel(app, key, held);
    m["problems"] = std::move(problems);
    m["cleared"] = std::move(cleared);
    return m;
  });

  // Stores one typed value exactly as typed and reports the field's problem, if any.
  table.add("component.set", [&app](const Json& args) {
    AppState& s = app.state();
    const std::string key = argText(args, "key");
    const std::string id = argText(args, "id");
    const std::string value = argText(args, "value");
    // Comes before the value is stored, so an unknown component or configuration changes nothing.
    checkTyped(pageFor(key), id, value);
    s.vals[id] = value;
    Json cleared = linkTriangleField(s, id);
    const CalcInput in = inputOf(s);
    Json problem = nullptr;
    // Only the problem is worked out here, not the result. An id that is not among the component's
    // present fields is stored all the same and reports no problem.
    if (auto fields = fieldsOf(key, in)) {
      for (const auto& f : *fields)
        if (f.id == id) {
          if (auto p = fieldProblem(f, in)) problem = *p;
        }
    }
    return Json{{"problem", problem}, {"cleared", std::move(cleared)}};
  });

  // The triangle's "Clear": all six values go, and nothing is solved until three are entered again.
  table.add("component.triangleClear", [&app](const Json& args) {
    AppState& s = app.state();
    const std::string key = argText(args, "key");
    pageFor(key);
    for (std::string_view f : TRI_FIELDS)
      s.vals.erase(std::string(f));
    // The order lists fields whose values have just been erased, so it must be emptied with them.
    s.triOrder.clear();
    return refreshModel(app, key);
  });

  // Writes to the same entry that a typed value of that id would, then saves at once. The reply's
  // ok tells whether the save worked; the new configuration holds in memory either way.
  table.add("component.mode", [&app](const Json& args) {
    const std::string key = argText(args, "key");
    const PageInfo& page = pageFor(key);
    const std::string mode = argText(args, "mode");
    checkMode(page, mode);
    app.state().vals[key + "_mode"] = mode;
    Outcome o;
    o.ok = app.save();
    return Json{{"ok", o.ok}};
  });

  // One figure at a roll value and view angles (rotation drag, roll animation, full screen).
  table.add("component.figure", [&app](const Json& args) {
    AppState& s = app.state();
    const std::string key = argText(args, "key");
    pageFor(key);
    const std::string which = optText(args, "which").value_or("main");
    // The roll and angles of the request serve this one drawing and are not stored; component.view
    // does that. A missing angle comes from the state, but a missing tau means 0, not the stored
    // roll. Values outside 0 to 1 are clamped, so 1.4 is drawn as 1.
    FigureRequest req = requestFor(s, std::clamp(optNumber(args, "tau").value_or(0.0), 0.0, 1.0));
    if (auto y = optNumber(args, "yaw")) req.yaw = *y;
    if (auto e = optNumber(args, "el")) req.el = clampElevation(*e);
    Result r = computeWithFigures(key, inputOf(s));
    // A failed calculation is a successful reply holding null, not an error.
    if (!r.ok()) return Json(nullptr);
    const bool lazyHot = optBool(args, "lazyHot").value_or(false);
    // Any name other than "second" gives the main figure.
    return which == "second"
               ? figureReply(app.shownDrawings(), r.fig2, req, r.fig2Name, std::nullopt, lazyHot)
               : figureReply(app.shownDrawings(), r.fig, req, r.figName, std::nullopt, lazyHot);
  });

  // The hot spots of a drawing the page shows, for a figure that came without them.
  table.add("figure.hot", [&app](const Json& args) {
    const std::string id = argText(args, "id");
    // Reads what was kept when the figure was drawn and recalculates nothing, so an id that is no
    // longer kept can only be refused.
    auto spots = app.shownDrawings().get(id);
    if (!spots)
      throw UserError("The drawing \"" + id +
                      "\" is no longer on the page; it is drawn again at the next change.");
    return Json{{"id", id}, {"hot", drawing::hotJson(*spots)}};
  });

  // The drawings now on the page: their hot spots are kept, older ones give way as new drawings come.
  table.add("figure.shown", [&app](const Json& args) {
    std::vector<std::string> ids;
    for (const auto& id : argArray(args, "ids")) {
      if (!id.is_string()) throw UserError("figure.shown takes the drawing ids as texts.");
      ids.push_back(id.get<std::string>());
    }
    // Reached only when the entire list has been read, so an id that is not text leaves the
    // earlier list in force.
    app.shownDrawings().setShown(std::move(ids));
    return Json{{"ok", true}};
  });

  // Roll value and view angles; `save` writes the snapshot at once (end of a drag, a reset).
  table.add("component.view", [&app](const Json& args) {
    AppState& s = app.state();
    const std::string key = argText(args, "key");
    const PageInfo& page = pageFor(key);
    bool save = optBool(args, "save").value_or(false);
    // The roll is kept per component, while the angles are shared by all of them.
    if (auto t = optNumber(args, "tau")) s.tau[key] = std::clamp(*t, 0.0, 1.0);
    if (auto y = optNumber(args, "yaw")) s.rot.yaw = *y;
    if (auto e = optNumber(args, "el")) s.rot.el = clampElevation(*e);
    // Comes after the single angles, so a reset wins over a yaw or el in the same request. It
    // leaves the roll alone and forces a save.
    if (optBool(args, "resetAngles").value_or(false)) {
      s.rot = ViewAngles{VIEW_YAW, openElevation(page.cat)};
      save = true;
    }
    // Without a save the change stays in memory for now, and ok is true because nothing was
    // attempted.
    bool ok = save ? app.save() : true;
    return Json{{"ok", ok}, {"rot", Json{{"yaw", s.rot.yaw}, {"el", s.rot.el}}}, {"tau", tauOf(s, key)}};
  });

  table.add("component.check", [&app](const Json& args) {
    AppState& s = app.state();
    const std::string key = argText(args, "key");
    pageFor(key);
    const std::string row = argText(args, "row");
    // A row is k or l followed by digits: "k3" passes, while "k", "x3" and "k3a" are refused. The
    // pattern is built once, at the first call.
    static const std::regex ROW(R"(^[kl]\d+$)");
    if (!std::regex_match(row, ROW)) throw UserError("\"" + row + "\" is not a result row.");
    // The key includes the current input, so the tick belongs to the values as they stand now. The
    // reply reads the mark back after the toggle.
    const std::string k = doneKey(key, inputOf(s), row);
    app.toggleDone(k);
    return Json{{"done", s.done.count(k) > 0}};
  });

  table.add("project.set", [&app](const Json& args) {
    AppState& s = app.state();
    Json notices = Json::array();
    if (auto name = optText(args, "projectName")) s.projectName = firstChars(*name, PROJECT_NAME_MAX);
    if (auto material = optText(args, "material")) {
      const bool known = std::any_of(MATERIAL_NAMES.begin(), MATERIAL_NAMES.end(),
                                     [&](const MaterialName& m) { return m.key == *material; });
      if (!material->empty() && !known) throw UserError("\"" + *material + "\" is not one of the materials.");
      s.material = *material;
      // Choosing no material also removes the machine.
      if (material->empty()) {
        setMachine(s, std::nullopt);
      } else if (s.machine) {
        // The machine carries its own copy of the material, so a changed record goes through
        // setCurrentMachine(), whose notices are passed to the page. Without a machine only
        // s.material changes.
        Json m = s.machine->toJson();
        m["material"] = *material;
        Outcome o = app.setCurrentMachine(m);
        for (auto& n : o.notices)
          notices.push_back(toJson(n));
      }
    }
    // Handled after the material, so a request with both applies the gauge when the new material
    // is already in the state.
    if (auto gauge = optText(args, "gauge")) {
      Outcome o = app.applyGaugePreset(*gauge);
      for (auto& n : o.notices)
        notices.push_back(toJson(n));
    }
    // The outer summary leaves out the thickness, while the one inside project includes it. Both
    // are made after the changes above.
    return Json{{"summary", projectSummary(s, false)}, {"notices", notices}, {"project", projectJson(s)}};
  });

  table.add("quickfill.apply", [&app](const Json& args) {
    AppState& s = app.state();
    const std::string key = argText(args, "key");
    pageFor(key);
    const std::string id = argText(args, "id");
    const auto nps = argInteger(args, "nps");
    const auto ins = argInteger(args, "ins");
    // The index is compared as a signed number and a negative one is refused first; cast to
    // size_t, -1 would become a huge index.
    if (nps < 0 || nps >= static_cast<long long>(NPS_OD_IN.size()))
      throw UserError("Choose a nominal pipe size from the list.");
    if (ins < 0 || ins >= static_cast<long long>(US_INS_THK_IN.size()))
      throw UserError("Choose an insulation thickness from the list.");
    const CalcInput in = inputOf(s);
    auto fields = fieldsOf(key, in);
    // Uses the same quickFillTargets() that fills the list in component.open, but with the present
    // input, so a field that has since gone is refused. A component without fields has no targets
    // and refuses any id.
    const auto targets = fields ? quickFillTargets(*fields) : std::vector<Field>{};
    if (std::none_of(targets.begin(), targets.end(), [&](const Field& f) { return f.id == id; }))
      throw UserError("\"" + id + "\" is not a circumference field of this component.");
    QuickFill q = quickFillFor(id, NPS_OD_IN[static_cast<size_t>(nps)].odIn,
                               US_INS_THK_IN[static_cast<size_t>(ins)], in);
    // Stored as text, like a value the user typed. The reply holds no new result and nothing is
    // saved here; the page gets the result with its next refresh.
    s.vals[id] = q.text;
    return Json{{"id", id}, {"value", q.text}, {"notice", q.notice}};
  });
}

} // namespace pf::app
