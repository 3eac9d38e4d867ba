// page.*, settings.set, unit.switch, mode.set and nesting.importDxf: what the page frame and the home page
// ask.
#include "app/page_commands.hpp"
#include "app/app.hpp"
#include "app/app_info.hpp"
#include "app/command_table.hpp"
#include "app/current_app.hpp"
#include "app/engine_commands.hpp"

#include "base/error.hpp"
#include "base/units.hpp"
#include "catalog/pages.hpp"
#include "catalog/unit_switch.hpp"
#include "geometry/dxf_reader.hpp"

#include <array>

namespace pf::app {

namespace {

Json stateView(App& app) {
  const AppState& s = app.state();
  return Json{{"unit", s.unit},
              {"unitName", unitText(s.unit)},
              {"big", s.big},
              {"theme", s.theme},
              {"manufacturingMode", s.manufacturingMode},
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

Json catalogJson() {
  Json cats = Json::array();
  for (const auto& c : CATS) {
    Json items = Json::array();
    for (const auto& p : PAGES)
      if (p.cat == c.key)
        items.push_back(Json{{"key", p.key}, {"name", p.name}, {"desc", p.desc}, {"icon", p.icon}});
    cats.push_back(Json{{"key", c.key}, {"title", c.title}, {"items", std::move(items)}});
  }
  return cats;
}

// Standard Base64 (the page sends file bytes this way); anything else is refused.
std::string decodeBase64(const std::string& text) {
  static const std::string ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::array<int, 256> rev{};
  rev.fill(-1);
  for (size_t i = 0; i < ALPHABET.size(); ++i)
    rev[static_cast<unsigned char>(ALPHABET[i])] = static_cast<int>(i);
  if (text.size() % 4 != 0) throw UserError("The file's data did not arrive whole; choose the file again.");
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + static_cast<size_t>(k)];
      if (c == '=' && i + 4 == text.size() && k >= 2) {
        v[k] = 0;
        ++pad;
        continue;
      }
      v[k] = rev[static_cast<unsigned char>(c)];
      if (v[k] < 0 || pad) throw UserError("The file's data did not arrive whole; choose the file again.");
    }
    const unsigned triple = (static_cast<unsigned>(v[0]) << 18) | (static_cast<unsigned>(v[1]) << 12) |
                            (static_cast<unsigned>(v[2]) << 6) | static_cast<unsigned>(v[3]);
    out.push_back(static_cast<char>((triple >> 16) & 0xFF));
    if (pad < 2) out.push_back(static_cast<char>((triple >> 8) & 0xFF));
    if (pad < 1) out.push_back(static_cast<char>(triple & 0xFF));
  }
  return out;
}

} // namespace

void registerPageCommands(CommandTable& table, std::function<App&()> appOf) {
  // The state the page draws from; `screen`/`solid` are the page address's start parameters.
  table.add("page.state", [appOf](const Json& args) {
    App& app = appOf();
    auto screen = optText(args, "screen");
    if (screen) applyStartParameters(app.state(), screen, optBool(args, "solid").value_or(false));
    Json out = stateView(app);
    out["notices"] = toJson(app.takeStartNotices());
    return out;
  });

  table.add("page.home", [appOf](const Json&) {
    appOf().state().view = "home";
    appOf().state().cur.reset();
    return Json{{"cats", catalogJson()}};
  });

  // The page's debounced save after typing.
  table.add("page.save", [appOf](const Json&) {
    Outcome o = appOf().saveSoon();
    return Json{{"ok", o.ok}, {"notices", toJson(o.notices)}};
  });

  // Large text and theme: saved at once.
  table.add("settings.set", [appOf](const Json& args) {
    App& app = appOf();
    AppState& s = app.state();
    const AppState before = s;
    if (auto big = optNumber(args, "big")) s.big = *big != 0 ? 1 : 0;
    if (auto theme = optText(args, "theme")) {
      if (*theme != "" && *theme != "dark" && *theme != "light")
        throw UserError("\"" + *theme + "\" is not a theme; choose light or dark.");
      s.theme = *theme;
    }
    Json out = stateView(app);
    if (!app.save()) {
      s.big = before.big;
      s.theme = before.theme;
      out = stateView(app);
      out["notices"] = Json::array({toJson(Notice::failure("Setting not changed: local storage is full"))});
    }
    return out;
  });

  // Steps in → mm → cm → in, rescaling every stored length; rolled back when the snapshot cannot be saved.
  table.add("unit.switch", [appOf](const Json& args) {
    App& app = appOf();
    AppState& s = app.state();
    int next = (s.unit + 1) % 3;
    if (auto u = optText(args, "unit")) {
      next = unitIndexOf(*u);
      if (next < 0) throw UserError("\"" + *u + "\" is not a unit; choose in, mm or cm.");
    }
    if (next == s.unit) return Json{{"ok", true}, {"notice", nullptr}, {"state", stateView(app)}};
    const Values oldVals = s.vals;
    const int oldUnit = s.unit;
    UnitSwitch sw = convertUnit(s.vals, s.unit, next, s.manufacturingMode);
    s.vals = std::move(sw.vals);
    s.unit = sw.unit;
    if (!app.save()) {
      s.vals = oldVals;
      s.unit = oldUnit;
      return Json{{"ok", false}, {"notice", UNIT_SWITCH_FAILED}, {"state", stateView(app)}};
    }
    return Json{{"ok", true}, {"notice", sw.notice}, {"state", stateView(app)}};
  });

  table.add("mode.set", [appOf](const Json& args) {
    App& app = appOf();
    Outcome o = app.setManufacturingMode(argText(args, "mode"));
    Json out = stateView(app);
    out["notices"] = toJson(o.notices);
    return out;
  });

  // The page hands over the chosen file's name and bytes; no path chosen by the page is ever opened here.
  table.add("nesting.importDxf", [](const Json& args) {
    const std::string name = argText(args, "name");
    const std::string bytes = decodeBase64(argText(args, "bytes"));
    geo::DxfDocument doc = geo::parseDxfR12(geo::decodeDxfBytes(bytes));
    return Json{
        {"notice", "Read " + name + ": " + std::to_string(doc.entities.size()) +
                       " entities. Nesting is not available in this build yet, so the drawing was not "
                       "added to a sheet."}};
  });
}

} // namespace pf::app

namespace pf::app {

void registerUiCommands(CommandTable& table) {
  registerPageCommands(table, currentApp);
  registerComponentCommands(table, currentApp);
}

} // namespace pf::app
