/*
 * Converts between the machine step's inputs and configuration data, in both directions.
 * machineRecordFromInputs reads each input through text or box and builds a record without judging
 * the values; machineInputsFor starts from a configuration and lists what the inputs show. The
 * custom header is one semicolon-separated text in the inputs and an array in the record, so
 * splitting and joining must stay each other's counterpart.
 */
#include "machine/machine_screen.hpp"

#include "base/js_number.hpp"

namespace pf {

namespace {

// Missing and null members read as empty text. A string is returned bare because dump would put
// quotes around it; a JSON number such as 1.5 becomes "1.5", which box can read back.
std::string text(const Json& inputs, const char* key) {
  auto it = inputs.find(key);
  if (it == inputs.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

// A number box: the typed text read as a number (JavaScript's rules), empty reading as 0. Text that is no
// number stays a number (NaN), which the constructor refuses with the member's own sentence.
double box(const Json& inputs, const char* key) {
  return jsToNumber(jsTrim(text(inputs, key)));
}

} // namespace

Json machineRecordFromInputs(const Json& inputs) {
  std::string pp = text(inputs, "postprocessor");
  // Only a prefix at position 0 counts, so every other key, the empty one included, is treated as
  // plasma.
  bool laser = pp.rfind("laser-", 0) == 0;
  Json o = Json::object();
  o["machineType"] = laser ? "laser" : "plasma";
  o["material"] = text(inputs, "material");
  // The source is written only for a laser, even if the input still holds a value after a switch
  // to plasma.
  if (std::string src = text(inputs, "laserSource"); laser && !src.empty()) o["laserSource"] = src;
  o["thickness"] = box(inputs, "thickness");
  o["kerf"] = box(inputs, "kerf");
  o["speed"] = box(inputs, "speed");
  o["postprocessor"] = pp;
  o["fileExtension"] = text(inputs, "fileExtension");
  o["openPathPolicy"] = text(inputs, "openPathPolicy");
  std::string unit = text(inputs, "programUnit");
  o["programUnit"] = unit.empty() ? "mm" : unit;
  // An empty choice leaves the member out, so the record has no corner rather than one with an
  // empty name.
  if (std::string c = text(inputs, "startCorner"); !c.empty()) o["startCorner"] = c;
  Json header = Json::array();
  std::string init = text(inputs, "customInit");
  // "G21; G90;;" gives G21 and G90: pieces are trimmed and empty ones skipped. After the last
  // piece start becomes size + 1, which ends the loop.
  for (std::size_t start = 0; start <= init.size();) {
    std::size_t end = init.find(';', start);
    if (end == std::string::npos) end = init.size();
    if (std::string piece = jsTrim(init.substr(start, end - start)); !piece.empty()) header.push_back(piece);
    start = end + 1;
  }
  o["customProfile"] = Json{{"name", text(inputs, "customName")},
                            {"header", std::move(header)},
                            {"on", text(inputs, "customOn")},
                            {"off", text(inputs, "customOff")},
                            {"end", text(inputs, "customEnd")}};
  if (std::string m = text(inputs, "arcCenterMode"); !m.empty()) o["arcCenterMode"] = m;
  // Blank power boxes stay absent, because box would turn them into 0, a value nobody entered.
  for (const char* key : {"power", "powerMaximum"})
    if (!jsTrim(text(inputs, key)).empty()) o[key] = box(inputs, key);
  return o;
}

Json machineInputsFor(const std::optional<MachineConfig>& layoutMachine, const std::string& projectMaterial,
                      const std::string& rememberedCorner) {
  MachineConfig config =
      layoutMachine
          ? *layoutMachine
          : MachineConfig(Json{{"material", projectMaterial.empty() ? "galvanized" : projectMaterial}});
  std::string corner = config.startCorner          ? *config.startCorner
                       : !rememberedCorner.empty() ? rememberedCorner
                                                   : defaultStartCorner(config.postprocessor);
  Json out{{"config", config.toJson()}, {"corner", corner}};
  if (config.customProfile) {
    std::string init;
    // The separator goes in only once there is text, so G21 and G90 become "G21;G90" without a
    // leading semicolon.
    for (const auto& h : config.customProfile->header)
      init += (init.empty() ? "" : ";") + h;
    out["customName"] = config.customProfile->name;
    out["customInit"] = init;
    out["customOn"] = config.customProfile->on;
    out["customOff"] = config.customProfile->off;
    out["customEnd"] = config.customProfile->end;
  } else {
    // Without a custom profile the boxes still get a complete set of values to start from.
    out["customName"] = "Custom machine";
    out["customInit"] = "";
    out["customOn"] = "M3";
    out["customOff"] = "M5";
    out["customEnd"] = "M30";
  }
  return out;
}

} // namespace pf
