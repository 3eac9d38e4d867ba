#pragma once
// The sheet gauge presets and material names of the project panel. They never enter the unfolding; a preset
// sets the thickness of the project's machine configuration.
#include <array>
#include <string>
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

inline constexpr size_t PROJECT_NAME_MAX = 120; // characters of "Project / Line"

// The summary line of the project panel: project name, material name and "<thickness> mm", those that are
// set, joined by " · "; "Optional · Used when saving & exporting" when none is.
std::string projectPanelSummary(std::string_view projectName, std::string_view materialKey,
                                double thicknessMm);

// The preset whose value equals the thickness as a number (0.40 matches 0.4), or nullptr.
const GaugePreset* gaugePresetFor(double thicknessMm);
// The display name of a material key, or "Unspecified" for an unknown or empty key.
std::string_view materialName(std::string_view key);

} // namespace pf
