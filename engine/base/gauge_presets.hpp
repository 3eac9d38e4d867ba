#pragma once
// The sheet gauge presets and material names of the project panel. They never enter the unfolding; a preset
// sets the thickness of the project's machine configuration.
#include <array>
#include <string_view>

namespace pf {

struct GaugePreset {
  std::string_view value; // thickness in mm as text; empty = custom
  std::string_view label;
};

extern const std::array<GaugePreset, 11> US_GAUGE_PRESETS;

struct MaterialName {
  std::string_view key;
  std::string_view name;
};

extern const std::array<MaterialName, 3> MATERIAL_NAMES;

// The preset whose value equals the thickness as a number (0.40 matches 0.4), or nullptr.
const GaugePreset* gaugePresetFor(double thicknessMm);
// The display name of a material key, or "Unspecified" for an unknown or empty key.
std::string_view materialName(std::string_view key);

} // namespace pf
