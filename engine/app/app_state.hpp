#pragma once
// The application state S of one running copy: the user's settings, all typed input values, the Project Log
// and the Templates, and the view. The saved part of it is the snapshot, one JSON record stored under "pf10".
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/notice.hpp"
#include "base/json.hpp"
#include "base/values.hpp"
#include "catalog/calc_input.hpp"
#include "catalog/unit_switch.hpp"
#include "machine/machine_config.hpp"

namespace pf::app {

inline constexpr std::size_t LOG_CAP = 60;
inline constexpr std::size_t TPL_CAP = 200;
inline constexpr std::size_t DONE_CAP = 600;
inline constexpr std::size_t PROJECT_NAME_MAX = 120;

// The saved fields, in the order the snapshot is written.
inline constexpr std::array<std::string_view, 16> FIELDS = {"unit",
                                                            "big",
                                                            "theme",
                                                            "manufacturingMode",
                                                            "modeChosen",
                                                            "projectName",
                                                            "material",
                                                            "machine",
                                                            "machineTemplates",
                                                            "cutStartCorner",
                                                            "vals",
                                                            "log",
                                                            "tpl",
                                                            "done",
                                                            "wo",
                                                            "rot"};

struct MachineTemplate {
  std::string id; // "machine-" + random UUID
  std::string name;
  MachineConfig machine;
};

struct ViewAngles {
  double yaw = -0.62;
  double el = 0.30;
};

struct AppState {
  int unit = 0;
  int big = 0;
  std::string theme;                           // "", "dark" or "light"
  FabMode manufacturingMode = FabMode::Manual; // stored and sent as "MANUAL" / "AUTO"
  bool modeChosen = false;
  std::string projectName;
  std::string material;
  std::optional<MachineConfig> machine;
  std::vector<MachineTemplate> machineTemplates;
  std::string cutStartCorner;
  Values vals;
  std::vector<Json> log; // project records, newest first
  std::vector<Json> tpl; // template records, newest first
  std::map<std::string, int> done;
  Json wo = nullptr;
  ViewAngles rot;

  // Not saved.
  std::string view = "home"; // home, log, tpl, calc
  std::optional<std::string> cur;
  std::map<std::string, double> tau;
  std::vector<std::string> triOrder; // the triangle fields holding values, in the order they were entered
  TypedLengths typedLengths;         // typed texts converted by a unit switch, to give back on the way back

  // Stored machine configurations that the constructor refused at start-up. They are written back exactly
  // as stored until the user replaces them, so a newer program's (or a repairable) configuration is never
  // lost to a default.
  std::optional<Json> machineSetAside;
  std::vector<Json> machineTemplatesSetAside;
};

// The saved fields of the state as a record, in FIELDS order.
Json snapshotOf(const AppState& s);

// Copies every stored field of the snapshot into the state, checking its type; a field of the wrong type
// is dropped (its default stays). Normalises as at start-up (corner, mode, flags, view angles, machine
// templates). Refused machine configurations are set aside; their messages come back as notices.
std::vector<Notice> hydrateState(AppState& s, const Json& snapshot);

// Start parameters of the page address: `screen` opens that component at once, `solid` 1 in 3D.
void applyStartParameters(AppState& s, const std::optional<std::string>& screen, bool solid);

// Sets the open component's default 3D elevation (by category).
void applyDefaultElevation(AppState& s, std::string_view key);

// Sets the current machine; a set-aside stored configuration is then replaced for good.
void setMachine(AppState& s, std::optional<MachineConfig> machine);

// Fabrication mode texts.
bool isAutoManufacturing(const AppState& s);
// What a computation reads of the state: its values, unit and fabrication mode.
CalcInput calcInputOf(const AppState& s);
std::string workModeName(const AppState& s);
std::string workModeShort(const AppState& s);
std::string workModeHint(const AppState& s);

// Whether the first-time fabrication mode prompt is due.
inline bool modePromptDue(const AppState& s) {
  return !s.modeChosen;
}

} // namespace pf::app
