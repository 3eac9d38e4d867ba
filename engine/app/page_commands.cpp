// page.*, settings.set, unit.switch and mode.set: what the page frame and the home page ask.
#include "app/app.hpp"
#include "app/app_info.hpp"
#include "app/catalog_views.hpp"
#include "app/command_table.hpp"
#include "app/engine_commands.hpp"
#include "app/records.hpp"
#include "app/templates.hpp"

#include "base/base64.hpp"
#include "base/error.hpp"
#include "base/units.hpp"
#include "catalog/catalog_listing.hpp"
#include "catalog/compute.hpp"
#include "catalog/pages.hpp"
#include "geometry/dxf_reader.hpp"

namespace pf::app {

namespace {

Json stateView(App& app) {
  const AppState& s = app.state();
  return Json{{"unit", s.unit},
              {"unitName", unitText(s.unit)},
              {"big", s.big},
              {"theme", s.theme},
              {"manufacturingMode", std::string(fabModeText(s.manufacturingMode))},
              {"modeChosen", s.modeChosen},
              {"modeName", workModeName(s)},
              {"modeShort", workModeShort(s)},
              {"modeHint", workModeHint(s)},
              {"version", APP_VERSION},
              {"view", s.view},
              {"cur", s.cur ? Json(*s.cur) : Json(nullptr)},
              {"accountId", nullptr},
              {"signedIn", false}};
}

} // namespace

void registerPageCommands(CommandTable& table, App& app) {
  // The state the page draws from; `screen`/`solid` are the page address's start parameters.
  table.add("page.state", [&app](const Json& args) {
    // A page that starts (or reloads) shows the home page unless its address names a component.
    auto screen = optText(args, "screen");
    if (screen)
      applyStartParameters(app.state(), screen, optBool(args, "solid").value_or(false));
    else if (optBool(args, "start").value_or(false)) {
      app.state().view = "home";
      app.state().cur.reset();
    }
    Json out = stateView(app);
    out["notices"] = toJson(app.takeStartNotices());
    return out;
  });

  // The library and the first three templates and records.
  table.add("page.home", [&app](const Json&) {
    app.state().view = "home";
    app.state().cur.reset();
    Json templates = Json::array();
    for (size_t i = 0; i < app.state().tpl.size() && i < 3; ++i)
      templates.push_back(templateRow(app.state().tpl[i], app.now()));
    Json log = Json::array();
    for (size_t i = 0; i < app.state().log.size() && i < 3; ++i)
      log.push_back(recordRow(app.state().log[i]));
    // A fitting whose family is not built yet is marked on its card; the mark goes once the family is there.
    Json cats = libraryView(toJson(catalogListing()));
    const CalcInput in = calcInputOf(app.state());
    for (auto& cat : cats)
      for (auto& item : cat.at("items"))
        item["available"] = fieldsOf(item.at("key").get<std::string>(), in).has_value();
    return Json{{"cats", std::move(cats)},
                {"templates", std::move(templates)},
                {"tplCount", app.state().tpl.size()},
                {"log", std::move(log)},
                {"logCount", app.state().log.size()}};
  });

  // The list pages: the view changes (the component page returns to it) and its rows.
  table.add("page.list", [&app](const Json& args) {
    const std::string view = argText(args, "view");
    if (view != "log" && view != "tpl") throw UserError("\"" + view + "\" is not a list page.");
    app.state().view = view;
    app.state().cur.reset();
    Json rows = Json::array();
    if (view == "log")
      for (const auto& r : app.state().log)
        rows.push_back(recordRow(r));
    else
      for (const auto& t : app.state().tpl)
        rows.push_back(templateRow(t, app.now()));
    return Json{{"rows", std::move(rows)}};
  });
}

} // namespace pf::app
