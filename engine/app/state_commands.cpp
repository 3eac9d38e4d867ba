// The channel commands of the application state: app.state/save/refresh/setMode/toggleDone, settings.*,
// and the list operations records.* and templates.* (delete, undo, note and name edits).
#include "app/app.hpp"
#include "app/engine_commands.hpp"
#include "app/record_text.hpp"
#include "app/records.hpp"
#include "app/state_json.hpp"
#include "app/templates.hpp"
#include "base/error.hpp"
#include "base/gauge_presets.hpp"
#include "catalog/unit_switch.hpp"

#include <algorithm>

namespace pf::app {

namespace {

// The fixed parameter type lets the handlers pass a braced list, such as {false, {notice},
// nullptr}, and have it read as an Outcome.
Json outcome(const Outcome& o) {
  return toJson(o);
}

// Runs a change of the settings that is saved at once; a refused save puts the state back.
Json changeAndSave(App& app, const std::function<void(AppState&)>& change) {
  // The whole state is copied, so change may touch any member and a refused save still undoes all
  // of it.
  AppState before = app.state();
  change(app.state());
  if (app.save()) return outcome({true, {}, stateJson(app)});
  app.state() = std::move(before);
  return outcome({false, {Notice::failure("Setting not changed: local storage is full")}, nullptr});
}

// Null when no item has the id. The pointer goes into the vector itself, so it holds only until
// the list is changed.
Json* findItem(std::vector<Json>& list, const std::string& id) {
  auto it = std::find_if(list.begin(), list.end(), [&](const Json& j) { return itemId(j) == id; });
  return it == list.end() ? nullptr : &*it;
}

// kind is captured by value, because the argument is a temporary that is gone when the command
// runs. Undo passes no kind: the token alone tells undoDelete what to restore.
void registerListEdits(CommandTable& t, App& app, const std::string& area, const std::string& kind) {
  t.add(area + ".delete",
        [&app, kind](const Json& a) { return outcome(app.deleteItem(kind, argText(a, "id"))); });
  t.add(area + ".undo", [&app](const Json& a) { return outcome(app.undoDelete(argInteger(a, "token"))); });
}

} // namespace

// The handlers keep a reference to app, so app must outlive the table.
void registerStateCommands(CommandTable& t, App& app) {
  t.add("app.state", [&app](const Json&) {
    return Json{{"state", stateJson(app)}, {"notices", toJson(app.takeStartNotices())}};
  });
  t.add("app.save", [&app](const Json& a) {
    // A debounced request goes to saveSoon and ignores "replace"; only the direct save reads it.
    if (optBool(a, "debounced").value_or(false)) return outcome(app.saveSoon());
    return outcome({app.save(optBool(a, "replace").value_or(false)), {}, nullptr});
  });
  t.add("app.refresh", [&app](const Json&) {
    bool changed = app.refreshFromOtherCopy();
    // The lists are sent whether or not something changed, so the page must look at "changed" or
    // the revision to tell.
    return Json{{"changed", changed},
                {"revision", app.listsRevision()},
                {"log", app.state().log},
                {"tpl", app.state().tpl}};
  });
  t.add("app.setMode", [&app](const Json& a) {
    Outcome o = app.setManufacturingMode(argText(a, "mode"));
    // Set for a refused mode too, so the page always gets the state that is now in force.
    o.data = stateJson(app);
    return outcome(o);
  });
  t.add("app.toggleDone", [&app](const Json& a) {
    const auto& key = argText(a, "key");
    app.toggleDone(key);
    Outcome o = app.saveSoon();
    // Read after the toggle, so it reports the new state of the check mark.
    o.data = Json{{"done", app.state().done.count(key) > 0}};
    return outcome(o);
  });

  // Each argument is optional, and an absent one leaves its setting alone. All checks come before
  // the first assignment, so a call with one bad value changes nothing.
  t.add("settings.set", [&app](const Json& a) {
    auto big = optNumber(a, "big");
    auto theme = optText(a, "theme");
    auto corner = optText(a, "cutStartCorner");
    auto project = optText(a, "projectName");
    auto material = optText(a, "material");
    if (big && *big != 0 && *big != 1) throw UserError("Large text is either 0 (off) or 1 (on).");
    // The empty text is accepted for theme, corner and material, and is stored as given.
    if (theme && !theme->empty() && *theme != "dark" && *theme != "light")
      throw UserError("The theme must be dark, light or empty (follow the system).");
    if (corner && !corner->empty() &&
        std::find(std::begin(START_CORNERS), std::end(START_CORNERS), *corner) == std::end(START_CORNERS))
      throw UserError("Cut start must be one of bottom-left, bottom-right, top-left, top-right");
    if (material && !material->empty() &&
        std::none_of(MATERIAL_NAMES.begin(), MATERIAL_NAMES.end(),
                     [&](const auto& m) { return m.key == *material; }))
      throw UserError("Invalid material type");
    if (project || material) {
      // typed in the project panel: kept in memory even when the save fails, with the one-time warning
      if (project) app.state().projectName = firstChars(*project, PROJECT_NAME_MAX);
      if (material) app.state().material = *material;
      // Project name and material alone end here with a delayed save. Together with another
      // setting the call goes on to changeAndSave, whose backup is taken after the two assignments
      // above; a refused save then undoes the other settings but keeps these two.
      if (!big && !theme && !corner) {
        Outcome o = app.saveSoon();
        o.data = stateJson(app);
        return outcome(o);
      }
    }
    return changeAndSave(app, [&](AppState& s) {
      if (big) s.big = static_cast<int>(*big);
      if (theme) s.theme = *theme;
      if (corner) s.cutStartCorner = *corner;
    });
  });
  t.add("settings.gauge",
        [&app](const Json& a) { return outcome(app.applyGaugePreset(argText(a, "value"))); });
  t.add("settings.machine",
        [&app](const Json& a) { return outcome(app.setCurrentMachine(argObject(a, "machine"))); });
  t.add("settings.startCorner", [&app](const Json& a) {
    // Stays empty when no machine is sent, so rememberStartCorner can tell that case from a
    // machine object.
    std::optional<Json> machine;
    if (a.contains("machine")) machine = argObject(a, "machine");
    return outcome(app.rememberStartCorner(argText(a, "corner"),
                                           optBool(a, "clearedManualOrder").value_or(false), machine));
  });
  t.add("settings.machineTemplates.save", [&app](const Json& a) {
    return outcome(app.saveMachineTemplate(argText(a, "name"), argObject(a, "machine")));
  });
  t.add("settings.machineTemplates.load",
        [&app](const Json& a) { return outcome(app.loadMachineTemplate(optText(a, "id").value_or(""))); });
  t.add("settings.machineTemplates.delete",
        [&app](const Json& a) { return outcome(app.deleteMachineTemplate(argText(a, "id"))); });

  t.add("settings.unit", [&app](const Json& a) {
    auto next = argInteger(a, "unit");
    // The check must come before the cast and unitAt, which take the number as an index.
    if (next < 0 || next > 2) throw UserError("The unit must be 0 (in), 1 (mm) or 2 (cm).");
    AppState& s = app.state();
    // Choosing the current unit converts nothing, saves nothing and gives no notice.
    if (next == s.unit) return outcome({true, {}, stateJson(app)});
    UnitSwitch sw = convertUnit(s.vals, unitAt(s.unit), unitAt(static_cast<int>(next)), calcInputOf(s).fab);
    auto before = std::make_pair(s.unit, s.vals);
    // A working copy: the live typedLengths change only after the save has succeeded, so the
    // failure path has just unit and values to put back.
    TypedLengths typed = s.typedLengths;
    // Needs the old values and unit next to the converted ones, so it must run before the two
    // assignments below.
    keepTypedLengths(s.vals, sw.vals, unitAt(s.unit), sw.unit, typed);
    s.vals = std::move(sw.vals);
    s.unit = unitIndex(sw.unit);
    // save() writes the live state, so the new unit and values have to be in place before the call
    // and are taken back if it fails.
    if (!app.save()) {
      std::tie(s.unit, s.vals) = std::move(before);
      return outcome({false, {Notice::failure(UNIT_SWITCH_FAILED)}, nullptr});
    }
    s.typedLengths = std::move(typed);
    return outcome({true, {Notice::info(sw.notice)}, stateJson(app)});
  });

  t.add("records.add", [&app](const Json& a) { return outcome(addLog(app, argText(a, "key"))); });
  t.add("records.open", [&app](const Json& a) {
    Outcome o = openLog(app, argText(a, "id"));
    // Only a successful opening changes the state, so only then is the full state sent; on failure
    // the page gets the notices alone.
    if (o.ok) o.data = stateJson(app);
    return outcome(o);
  });
  t.add("records.list", [&app](const Json&) {
    Json rows = Json::array();
    for (const auto& r : app.state().log)
      rows.push_back(recordRow(r));
    // A braced list is evaluated from left to right, so the count is read before rows is moved
    // away.
    return Json{{"count", rows.size()}, {"rows", std::move(rows)}};
  });
  t.add("templates.save", [&app](const Json& a) {
    return outcome(tplSave(app, argText(a, "key"), optText(a, "name").value_or("")));
  });
  t.add("templates.defaultName", [&app](const Json& a) {
    return Json(defaultTemplateName(app.state(), argText(a, "key"), app.now()));
  });
  t.add("templates.open", [&app](const Json& a) {
    // Same reply as records.open: the state goes along only when the template was opened.
    Outcome o = tplOpen(app, argText(a, "id"));
    if (o.ok) o.data = stateJson(app);
    return outcome(o);
  });
  t.add("templates.list", [&app](const Json&) {
    Json rows = Json::array();
    for (const auto& r : app.state().tpl)
      rows.push_back(templateRow(r, app.now()));
    return Json{{"count", rows.size()}, {"rows", std::move(rows)}};
  });

  // The sync switch of the object database; reading it with no argument, writing it with `enabled`.
  t.add("settings.sync", [&app](const Json& a) {
    if (!app.objects())
      throw UserError("The local object database is unavailable, so sync cannot be switched.");
    // An absent "enabled" only reads the switch; false is a value of its own and turns sync off.
    auto enabled = optBool(a, "enabled");
    return Json{
        {"enabled", enabled ? app.objects()->setSyncEnabled(*enabled) : app.objects()->syncEnabled()}};
  });

  registerListEdits(t, app, "records", "record");
  registerListEdits(t, app, "templates", "template");
  t.add("records.setNote", [&app](const Json& a) {
    // Points into the live list, so the assignment below edits the record in place.
    Json* r = findItem(app.state().log, argText(a, "id"));
    if (!r) throw UserError("This project record no longer exists.");
    // Kept in memory only: the page writes it out after its 400 ms typing pause, not on every keystroke.
    (*r)["note"] = argText(a, "note");
    return outcome(Outcome{});
  });
  t.add("templates.setName", [&app](const Json& a) {
    // As with a note, the name changes in memory only, and this handler starts no save.
    Json* r = findItem(app.state().tpl, argText(a, "id"));
    if (!r) throw UserError("This template no longer exists.");
    (*r)["name"] = argText(a, "name");
    return outcome(Outcome{});
  });
}

} // namespace pf::app
