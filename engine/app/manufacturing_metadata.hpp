#pragma once
// The project metadata a record or template carries (fabrication mode, project name, shape, material,
// machine) and its one-line summary.
#include <string>
#include <string_view>

#include "app/app_state.hpp"
#include "base/fab_mode.hpp"
#include "base/json.hpp"

namespace pf::app {

// AUTO when the record's manufacturingMode is "AUTO", else MANUAL.
FabMode recordManufacturingMode(const Json& record);

// manufacturingMode, projectName, shapeType (the component's display name), material, machine.
Json manufacturingMetadata(const AppState& s, std::string_view key);

// Takes a record's metadata into the state. The machine is validated first: when the constructor refuses
// it, the UserError goes to the caller and nothing has changed.
void restoreManufacturingMetadata(AppState& s, const Json& record);

// Project name, "Automatic"/"Manual", material name and postprocessor name, the non-empty ones joined by
// " · ".
std::string manufacturingSummary(const Json& record);

} // namespace pf::app
