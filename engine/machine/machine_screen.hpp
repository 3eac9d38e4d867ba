#pragma once
// The machine and process steps of the nesting page hold one input per configuration member. These turn the
// inputs into the record the MachineConfig constructor validates, and a configuration back into what the
// inputs show.
#include <optional>
#include <string>

#include "base/json.hpp"
#include "machine/machine_config.hpp"

namespace pf {

// The inputs as typed: choice values and the texts of the number boxes. Members: postprocessor,
// programUnit, startCorner, laserSource, material, fileExtension, openPathPolicy, thickness, kerf, speed,
// arcCenterMode, power, powerMaximum, customName, customInit, customOn, customOff, customEnd.
// The machine type follows the postprocessor; an empty number box reads as 0 (power boxes: absent).
Json machineRecordFromInputs(const Json& inputs);

// What the inputs show for a layout's configuration (or, without one, a default configuration with the
// project material): {config, corner, customName, customInit, customOn, customOff, customEnd}. The corner
// is the configuration's, else the remembered one, else the postprocessor's default.
Json machineInputsFor(const std::optional<MachineConfig>& layoutMachine, const std::string& projectMaterial,
                      const std::string& rememberedCorner);

} // namespace pf
