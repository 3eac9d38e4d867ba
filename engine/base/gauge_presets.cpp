/*
 * Holds the fixed gauge and material tables and searches them from front to back. gaugePresetFor
 * compares thicknesses as numbers, materialName compares keys as text, and projectPanelSummary
 * builds its middle part with materialName. Both lookups return pointers or views into static
 * data, so a result stays valid after the call.
 */
#include "base/gauge_presets.hpp"

#include "base/js_number.hpp"

namespace pf {

const std::array<GaugePreset, 11> US_GAUGE_PRESETS{{
    {"", "Custom / Manual Thickness"},
    {"0.40", "0.016\" Aluminum Jacketing (0.40 mm)"},
    {"0.50", "0.020\" Aluminum / SS Jacketing (0.50 mm)"},
    {"0.60", "0.024\" Aluminum / 24 GA Galv (0.60 mm)"},
    {"0.80", "0.032\" Aluminum Jacketing (0.80 mm)"},
    {"1.00", "0.040\" Aluminum Jacketing (1.00 mm)"},
    {"0.45", "26 GA Galvanized Steel (0.018\" / 0.45 mm)"},
    {"0.75", "22 GA Galvanized Steel (0.030\" / 0.75 mm)"},
    {"0.90", "20 GA Galvanized Steel (0.036\" / 0.90 mm)"},
    {"1.20", "18 GA Galvanized Steel (0.048\" / 1.20 mm)"},
    {"1.52", "16 GA Galvanized Steel (0.060\" / 1.52 mm)"},
}};

const std::array<MaterialName, 3> MATERIAL_NAMES{{
    {"galvanized", "Galvanized Steel (GA)"},
    {"304", "304 Stainless Steel"},
    {"aluminum", "Aluminum Jacketing"},
}};

const GaugePreset* gaugePresetFor(double thicknessMm) {
  // The custom entry has to be skipped: jsToNumber reads its empty value as 0, so a thickness of 0
  // would match it. Equality is exact, with no nearest gauge: 0.41 finds nothing.
  for (const auto& p : US_GAUGE_PRESETS)
    if (!p.value.empty() && jsToNumber(p.value) == thicknessMm) return &p;
  return nullptr;
}

std::string projectPanelSummary(std::string_view projectName, std::string_view materialKey,
                                double thicknessMm) {
  std::string s;
  auto add = [&s](std::string_view part) {
    if (part.empty()) return;
    if (!s.empty()) s += " · ";
    s += part;
  };
  add(projectName);
  // An unknown key still adds "Unspecified"; only an empty one leaves the part out.
  if (!materialKey.empty()) add(materialName(materialKey));
  if (thicknessMm > 0) add(jsNumber(thicknessMm) + " mm");
  return s.empty() ? "Optional · Used when saving & exporting" : s;
}

std::string_view materialName(std::string_view key) {
  for (const auto& m : MATERIAL_NAMES)
    if (m.key == key) return m.name;
  return "Unspecified";
}

} // namespace pf
