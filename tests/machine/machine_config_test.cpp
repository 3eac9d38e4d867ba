/*
 * Checks how a machine record in JSON is judged, filled with defaults and written back, and which
 * commands a custom profile may hold. The tables pair an input with the sentence of its refusal or
 * with a fragment of the written text. Refusals arrive as UserError, which small helpers turn into
 * a string, empty when the input was accepted. The sentences and the default text are compared
 * exactly, so a change of wording, member order or number format shows up here.
 */
#include "base/error.hpp"
#include "machine/machine_config.hpp"

#include <gtest/gtest.h>

using pf::Json;
using pf::MachineConfig;

namespace {

// Only UserError is caught; another exception leaves the helper and fails the test.
std::string refusal(const Json& o) {
  try {
    MachineConfig c(o);
  } catch (const pf::UserError& e) {
    return e.what();
  }
  return "";
}

} // namespace

TEST(MachineConfig, EmptyRecordGivesTheDefaultsAndNoOptionalMembers) {
  // The exact text also shows that unset members such as programUnit and startCorner are left out
  // and not written as null.
  MachineConfig c;
  EXPECT_EQ(c.toJson().dump(),
            R"({"machineType":"plasma","material":"galvanized","thickness":1.0,"kerf":0.0,)"
            R"("speed":1200.0,"postprocessor":"plasma-generic","fileExtension":"txt",)"
            R"("openPathPolicy":"reject"})");
}

TEST(MachineConfig, RefusesTheFirstBrokenRuleWithItsSentence) {
  // Nearly every record breaks one rule and leaves the rest to the defaults, so the sentence can
  // be traced to the member given. Numbers must be JSON numbers: "1.5" and true are refused as a
  // thickness. The records after the order note break two rules, which pins down the one judged
  // first; moving a check in the constructor can change these results.
  const std::pair<const char*, const char*> cases[] = {
      {R"([])", "Machine config must be an object"},
      {R"("plasma")", "Machine config must be an object"},
      {R"({"machineType":"waterjet"})", "Invalid machine type"},
      {R"({"machineType":"plasma","laserSource":"fiber"})",
       "Invalid laser source type or it does not match the machine"},
      {R"({"machineType":"laser","laserSource":"uv"})",
       "Invalid laser source type or it does not match the machine"},
      {R"({"material":"copper"})", "Invalid material type"},
      {R"({"thickness":0})", "Plate thickness must be greater than zero"},
      {R"({"thickness":"1.5"})", "Plate thickness must be greater than zero"},
      {R"({"thickness":true})", "Plate thickness must be greater than zero"},
      {R"({"kerf":-0.1})", "Kerf must be non-negative"},
      {R"({"speed":"1200"})", "Speed must be greater than zero"},
      {R"({"speed":0})", "Speed must be greater than zero"},
      {R"({"programUnit":"cm"})", "CNC program unit must be mm or in"},
      {R"({"dxfUnit":"ft"})", "DXF unit must be mm or in"},
      {R"({"startCorner":"middle"})",
       "Cut start must be one of bottom-left, bottom-right, top-left, top-right"},
      {R"({"openPathPolicy":"ignore"})", "Invalid open-path compensation policy"},
      {R"({"fileExtension":"dxf"})", "Invalid machine file extension"},
      {R"({"machineType":"laser","postprocessor":"plasma-generic"})",
       "Machine type does not match the postprocessor"},
      {R"({"postprocessor":"plasma-unknown"})", "Machine type does not match the postprocessor"},
      {R"({"postprocessor":"plasma-custom"})", "Custom postprocessor must be a JSON object"},
      {R"({"arcCenterMode":null})", "Invalid arc center mode"},
      {R"({"arcCenterMode":"center"})", "Invalid arc center mode"},
      {R"({"postprocessor":"plasma-fangling-f2100","arcCenterMode":"absolute"})",
       "I/J for Fangling F2100B must be relative to the arc center"},
      {R"({"power":null})", "Invalid laser power parameter"},
      {R"({"powerMaximum":-1})", "Invalid laser power parameter"},
      // order: the machine type is judged before the material, the thickness before the postprocessor
      {R"({"machineType":"x","material":"y"})", "Invalid machine type"},
      {R"({"thickness":0,"postprocessor":"nope"})", "Plate thickness must be greater than zero"},
  };
  for (const auto& [input, message] : cases)
    EXPECT_EQ(refusal(Json::parse(input)), message) << input;
}

TEST(MachineConfig, AcceptsAndKeepsValidOptionalMembers) {
  // The first pair shows that the default postprocessor follows the machine type. Zero is a valid
  // kerf, although not a valid thickness. A null laserSource or startCorner counts as absent,
  // unlike a null power or arcCenterMode, which the table above refuses; the closing brace in that
  // fragment proves that no member follows openPathPolicy.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"machineType":"laser"})", R"("postprocessor":"laser-generic")"},
      {R"({"machineType":"laser","laserSource":"fiber"})", R"("laserSource":"fiber")"},
      {R"({"kerf":0})", R"("kerf":0.0)"},
      {R"({"postprocessor":"plasma-fangling-f2100"})", R"("postprocessor":"plasma-fangling-f2100")"},
      {R"({"startCorner":"top-right","programUnit":"in"})",
       R"("programUnit":"in","startCorner":"top-right")"},
      {R"({"laserSource":null,"startCorner":null})", R"("openPathPolicy":"reject"})"},
      {R"({"machineType":"laser","power":80,"powerMaximum":100})", R"("power":80.0,"powerMaximum":100.0)"},
  };
  for (const auto& [input, part] : cases) {
    auto text = MachineConfig(Json::parse(input)).toJson().dump();
    EXPECT_NE(text.find(part), std::string::npos) << input << " gave " << text;
  }
}

// What toJson() writes must be accepted by the constructor and come back unchanged. The second
// input fills the optional members and has a profile with stray blanks and lower-case commands, so
// it also shows that cleaning an already cleaned profile changes nothing.
TEST(MachineConfig, RebuildingFromItsOwnMembersIsIdentical) {
  const char* inputs[] = {
      R"({})",
      R"({"machineType":"laser","laserSource":"co2","material":"304","thickness":0.8,"kerf":0.15,"speed":3000,)"
      R"("postprocessor":"laser-custom","fileExtension":"nc","openPathPolicy":"centerline","programUnit":"in",)"
      R"("dxfUnit":"mm","startCorner":"top-left","customProfile":{"name":" Shop laser ","header":["m7"," g4 p0.5"],)"
      R"("on":"M3","off":"M5","end":"M30"},"arcCenterMode":"relative","power":0,"powerMaximum":1000})",
  };
  for (const char* input : inputs) {
    Json once = MachineConfig(Json::parse(input)).toJson();
    EXPECT_EQ(MachineConfig(once).toJson(), once) << input;
  }
}

TEST(MachineConfig, CustomProfileIsCleanedAndDroppedForFixedPostprocessors) {
  // Commands are trimmed and put in upper case, " m7 " becoming "M7"; the name is only trimmed and
  // keeps its case.
  Json profile =
      Json::parse(R"({"name":" Shop ","header":[" m7 ","G04 P1"],"on":"m3","off":"M5","end":"M30"})");
  MachineConfig custom(Json{{"postprocessor", "plasma-custom"}, {"customProfile", profile}});
  // An ASSERT, because the lines below dereference the optional.
  ASSERT_TRUE(custom.customProfile);
  EXPECT_EQ(custom.customProfile->name, "Shop");
  EXPECT_EQ(custom.customProfile->header, (std::vector<std::string>{"M7", "G04 P1"}));
  EXPECT_EQ(custom.customProfile->on, "M3");
  // The same profile under a fixed postprocessor is dropped without a refusal.
  MachineConfig fixed(Json{{"postprocessor", "plasma-generic"}, {"customProfile", profile}});
  EXPECT_FALSE(fixed.customProfile);
}

TEST(CustomProfile, RefusesCommandsThatCouldMoveTheMachine) {
  // Starts from a valid profile and replaces one member, so a refusal can only come from that
  // member. An empty result means the profile was accepted.
  auto with = [](const char* key, Json v) {
    Json p = Json::parse(R"({"name":"Shop","header":[],"on":"M3","off":"M5","end":"M30"})");
    p[key] = std::move(v);
    try {
      pf::customProfile(p);
    } catch (const pf::UserError& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  const std::string form = "Custom commands only support M/T/S and G4 dwell; they cannot change coordinates "
                           "or units or insert motion";
  // Lower case passes, and so does a P word beside S or G4.
  EXPECT_EQ(with("on", "m7"), "");
  EXPECT_EQ(with("on", "G4 P0.5"), "");
  EXPECT_EQ(with("on", "S1200 P2"), "");
  EXPECT_EQ(with("on", "G1 X10"), form);
  // A permitted first word does not carry the rest of the line: X10 after M3 is still refused.
  EXPECT_EQ(with("on", "M3 X10"), form);
  EXPECT_EQ(with("on", "G20"), form);
  // The line break would otherwise put a G0 motion on a line of its own in the program.
  EXPECT_EQ(with("on", "M3\nG0 X0"), "Custom command must be single-line text");
  EXPECT_EQ(with("off", 5), "Custom command must be single-line text");
  // One character above the longest length accepted, going by the sentence for overlong text; a
  // length fault is reported before the words are judged.
  EXPECT_EQ(with("end", std::string(161, 'M')), "Custom command must be single-line text");
  // The bad command comes second, so the check has to go past the first header line.
  EXPECT_EQ(with("header", Json::array({"M7", "G0 X1"})), form);
  EXPECT_EQ(with("header", Json(std::vector<std::string>(21, "M7"))),
            "Initialization commands must be an array of at most 20 lines");
  // Blanks are trimmed before the length is measured, so three spaces count as an empty name.
  EXPECT_EQ(with("name", "   "), "Custom postprocessor name must be 1 to 80 characters");
  EXPECT_EQ(with("name", std::string(81, 'a')), "Custom postprocessor name must be 1 to 80 characters");
}
