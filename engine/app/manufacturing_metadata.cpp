#include "app/manufacturing_metadata.hpp"
#include "app/record_text.hpp"

#include <algorithm>
#include <cctype>

#include "base/gauge_presets.hpp"
#include "catalog/pages.hpp"

namespace pf::app {

namespace {

bool isMaterialKey(std::string_view key) {
  return std::any_of(MATERIAL_NAMES.begin(), MATERIAL_NAMES.end(),
                     [&](const auto& m) { return m.key == key; });
}

} // namespace

FabMode recordManufacturingMode(const Json& record) {
  return record.is_object() && record.value("manufacturingMode", Json()) == "AUTO" ? FabMode::Auto
                                                                                   : FabMode::Manual;
}

Json manufacturingMetadata(const AppState& s, std::string_view key) {
  const PageInfo* p = pageOf(key);
  return Json{{"manufacturingMode", std::string(fabModeText(s.manufacturingMode))},
              {"projectName", s.projectName},
              {"shapeType", p ? p->name : std::string(key)},
              {"material", s.material},
              {"machine", s.machine ? MachineConfig(s.machine->toJson()).toJson() : Json(nullptr)}};
}

void restoreManufacturingMetadata(AppState& s, const Json& record) {
  std::optional<MachineConfig> machine;
  if (auto it = record.find("machine"); it != record.end() && !it->is_null()) machine = MachineConfig(*it);
  s.projectName = textOf(record, "projectName");
  std::string material = textOf(record, "material");
  s.material = machine ? machine->material : isMaterialKey(material) ? material : "";
  setMachine(s, std::move(machine));
  s.manufacturingMode = recordManufacturingMode(record);
  s.modeChosen = true;
}

std::string manufacturingSummary(const Json& record) {
  std::vector<std::string> items;
  if (auto name = textOf(record, "projectName"); !name.empty()) items.push_back(name);
  const Json* mode = nullptr;
  for (const char* key : {"manufacturingMode", "workMode"})
    if (auto it = record.find(key); !mode && it != record.end() && !it->is_null()) mode = &*it;
  if (mode) {
    std::string m = mode->is_string() ? mode->get<std::string>() : mode->dump();
    std::transform(m.begin(), m.end(), m.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    items.push_back(m == "AUTO" ? "Automatic" : "Manual");
  }
  if (auto material = textOf(record, "material"); isMaterialKey(material))
    items.emplace_back(materialName(material));
  if (auto it = record.find("machine"); it != record.end() && it->is_object()) {
    if (auto name = postprocessorName(textOf(*it, "postprocessor")); !name.empty()) items.push_back(name);
  }
  std::string out;
  for (const auto& i : items)
    out += (out.empty() ? "" : " · ") + i;
  return out;
}

} // namespace pf::app
