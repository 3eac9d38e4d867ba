/*
 * Builds a machine configuration from a JSON record, field by field, and writes it back. The small
 * readers in the unnamed namespace each fetch one member, apply its rule and throw the given
 * message when it is broken; they differ in whether null counts as absent. The constructor then
 * checks the fields that depend on each other: laser source and postprocessor against the machine
 * type, the custom profile and arc centre mode against the postprocessor. The order of reading
 * therefore matters, and it also decides which message a record with several errors produces.
 */
#include "machine/machine_config.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "base/error.hpp"
#include "machine/program.hpp"

namespace pf {

// Each key starts with its machine type and a dash, which the constructor relies on. A name must
// not be empty, because postprocessorName answers an unknown key with the empty text.
const std::vector<PostprocessorInfo> POSTPROCESSORS = {
    {"plasma-generic", "Generic Plasma M3/M5"},
    {"plasma-hypertherm", "Hypertherm EDGE Connect EIA"},
    {"laser-generic", "Generic Laser M3/M5 + S"},
    {"laser-cypcut", "CypCut DXF Import"},
    {"plasma-fangling-f2100", "Fangling F2100B / ARCBRO Scout-II (plasma)"},
    {"plasma-cam-std",
     "Common standard (selectable corner origin · relative coordinates · Example 1 format)"},
    {"plasma-qtplasmac", "LinuxCNC QtPlasmaC (material selected at machine)"},
    {"plasma-custom", "Custom plasma"},
    {"laser-custom", "Custom laser"},
};

std::string postprocessorName(std::string_view key) {
  for (const auto& p : POSTPROCESSORS)
    if (p.key == key) return std::string(p.name);
  return {};
}

// The constructor does not store this corner; startCorner stays absent until the record gives one.
// The top-left case matches the fallback in camStdProgram, so the two must change together.
std::string defaultStartCorner(std::string_view postprocessor) {
  return postprocessor == "plasma-cam-std" ? "top-left" : "bottom-left";
}

namespace {

// The pointer refers into o and is valid only while o lives unchanged.
const Json* member(const Json& o, const char* key) {
  auto it = o.find(key);
  return it == o.end() ? nullptr : &*it;
}

// Absent or null: the default (nullopt). Otherwise a text from the allowed list, else the message.
std::optional<std::string> choice(const Json& o, const char* key,
                                  std::initializer_list<std::string_view> allowed, const char* message) {
  const Json* v = member(o, key);
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_string()) throw UserError(message);
  const auto& s = v->get_ref<const std::string&>();
  if (std::find(allowed.begin(), allowed.end(), s) == allowed.end()) throw UserError(message);
  return s;
}

// Only a true JSON number counts: text such as "1.5" is refused rather than read.
double number(const Json& v, const char* message) {
  if (!v.is_number()) throw UserError(message);
  double d = v.get<double>();
  if (!std::isfinite(d)) throw UserError(message);
  return d;
}

// The default is returned without a range check. With allowZero a kerf of 0 passes; without it a
// thickness of 0 is refused.
double numberOr(const Json& o, const char* key, double def, bool allowZero, const char* message) {
  const Json* v = member(o, key);
  if (!v || v->is_null()) return def;
  double d = number(*v, message);
  if (allowZero ? d < 0 : d <= 0) throw UserError(message);
  return d;
}

// Present means validated: here null is refused, only a missing member is absent.
std::optional<double> optionalPower(const Json& o, const char* key) {
  const Json* v = member(o, key);
  if (!v) return std::nullopt;
  double d = number(*v, "Invalid laser power parameter");
  if (d < 0) throw UserError("Invalid laser power parameter");
  return d;
}

} // namespace

// machineType is read first, because the laser source and the postprocessor are checked against
// it.
MachineConfig::MachineConfig(const Json& o) {
  if (!o.is_object()) throw UserError("Machine config must be an object");
  machineType = choice(o, "machineType", {"plasma", "laser"}, "Invalid machine type").value_or("plasma");
  laserSource = choice(o, "laserSource", {"fiber", "co2"},
                       "Invalid laser source type or it does not match the machine");
  if (laserSource && machineType != "laser")
    throw UserError("Invalid laser source type or it does not match the machine");
  material = choice(o, "material", {"galvanized", "304", "aluminum"}, "Invalid material type")
                 .value_or("galvanized");
  thickness = numberOr(o, "thickness", 1, false, "Plate thickness must be greater than zero");
  kerf = numberOr(o, "kerf", 0, true, "Kerf must be non-negative");
  speed = numberOr(o, "speed", 1200, false, CUTTING_SPEED_RULE);
  programUnit = choice(o, "programUnit", {"mm", "in"}, "CNC program unit must be mm or in");
  dxfUnit = choice(o, "dxfUnit", {"mm", "in"}, "DXF unit must be mm or in");
  startCorner = choice(o, "startCorner", {"bottom-left", "bottom-right", "top-left", "top-right"},
                       "Cut start must be one of bottom-left, bottom-right, top-left, top-right");
  openPathPolicy =
      choice(o, "openPathPolicy", {"reject", "centerline"}, "Invalid open-path compensation policy")
          .value_or("reject");
  fileExtension =
      choice(o, "fileExtension", {"txt", "nc", "gcode"}, "Invalid machine file extension").value_or("txt");

  const Json* pp = member(o, "postprocessor");
  if (!pp || pp->is_null()) {
    // A laser record without a postprocessor gets "laser-generic", not the plasma default of the
    // member initializer.
    postprocessor = machineType + "-generic";
  } else {
    const char* mismatch = "Machine type does not match the postprocessor";
    if (!pp->is_string()) throw UserError(mismatch);
    postprocessor = pp->get<std::string>();
    // rfind from position 0 tests only the start of the text, so "laser-cypcut" is a known key but
    // still fails on a plasma machine.
    if (postprocessorName(postprocessor).empty() || postprocessor.rfind(machineType + "-", 0) != 0)
      throw UserError(mismatch);
  }
  if (postprocessor == "plasma-custom" || postprocessor == "laser-custom") {
    // A missing profile is handed on as null, which customProfile refuses, so a custom
    // postprocessor cannot exist without one. For other postprocessors the member is neither
    // checked nor kept.
    const Json* cp = member(o, "customProfile");
    customProfile = pf::customProfile(cp ? *cp : Json());
  }

  // Unlike the choices above, a null is refused here; only a missing member leaves the mode unset.
  if (const Json* am = member(o, "arcCenterMode")) {
    if (!am->is_string() || (*am != "relative" && *am != "absolute"))
      throw UserError("Invalid arc center mode");
    arcCenterMode = am->get<std::string>();
  }
  // An absent mode does not compare equal to "absolute", so it passes.
  if (postprocessor == "plasma-fangling-f2100" && arcCenterMode == "absolute")
    throw UserError("I/J for Fangling F2100B must be relative to the arc center");
  power = optionalPower(o, "power");
  powerMaximum = optionalPower(o, "powerMaximum");
}

// Absent options are left out and not written as null, because the constructor refuses null for
// arcCenterMode, power and powerMaximum.
Json MachineConfig::toJson() const {
  Json j = Json::object();
  j["machineType"] = machineType;
  j["material"] = material;
  if (laserSource) j["laserSource"] = *laserSource;
  j["thickness"] = thickness;
  j["kerf"] = kerf;
  j["speed"] = speed;
  j["postprocessor"] = postprocessor;
  j["fileExtension"] = fileExtension;
  j["openPathPolicy"] = openPathPolicy;
  if (programUnit) j["programUnit"] = *programUnit;
  if (dxfUnit) j["dxfUnit"] = *dxfUnit;
  if (startCorner) j["startCorner"] = *startCorner;
  if (customProfile) j["customProfile"] = pf::toJson(*customProfile);
  if (arcCenterMode) j["arcCenterMode"] = *arcCenterMode;
  if (power) j["power"] = *power;
  if (powerMaximum) j["powerMaximum"] = *powerMaximum;
  return j;
}

} // namespace pf
