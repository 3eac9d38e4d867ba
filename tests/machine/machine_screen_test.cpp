/*
 * Checks the trip between the text boxes of the machine screen and a validated MachineConfig, in
 * both directions. Box values go through machineRecordFromInputs and then the MachineConfig
 * constructor, and either step may raise the sentence shown to the user. The way back,
 * machineInputsFor, fills the boxes from a configuration or from defaults, and a round trip must
 * reproduce the configuration. The last test compares the material and thickness of parts with the
 * machine settings.
 */
#include "base/error.hpp"
#include "machine/machine_screen.hpp"
#include "machine/material_review.hpp"

#include <gtest/gtest.h>

using pf::Json;
using pf::MachineConfig;

namespace {

// Supplies a complete set of boxes, all as text, and lets a test replace some by key. The header
// commands are deliberately untidy, with lower case, stray spaces and empty entries, so that the
// cleaning is exercised.
Json inputs(Json overrides = Json::object()) {
  Json in{{"postprocessor", "plasma-generic"},
          {"programUnit", ""},
          {"startCorner", ""},
          {"laserSource", "fiber"},
          {"material", "galvanized"},
          {"fileExtension", "txt"},
          {"openPathPolicy", "reject"},
          {"thickness", "1.2"},
          {"kerf", ""},
          {"speed", "1200"},
          {"arcCenterMode", ""},
          {"power", ""},
          {"powerMaximum", ""},
          {"customName", "Shop"},
          {"customInit", " m7 ;; g4 p1 ;"},
          {"customOn", "M3"},
          {"customOff", "M5"},
          {"customEnd", "M30"}};
  for (auto it = overrides.begin(); it != overrides.end(); ++it)
    in[it.key()] = it.value();
  return in;
}

// Conversion and validation both run inside the try, so the result does not tell which of them
// refused; an empty string means neither did.
std::string refusal(const Json& in) {
  try {
    MachineConfig c(pf::machineRecordFromInputs(in));
  } catch (const pf::UserError& e) {
    return e.what();
  }
  return "";
}

} // namespace

TEST(MachineScreen, InputsBecomeAValidatedConfiguration) {
  MachineConfig plasma(pf::machineRecordFromInputs(inputs()));
  // Comparing the dumped text also fixes the order of the keys. The blank start corner is left out
  // entirely, whereas the blank program unit becomes mm.
  EXPECT_EQ(
      plasma.toJson().dump(),
      R"({"machineType":"plasma","material":"galvanized","thickness":1.2,"kerf":0.0,"speed":1200.0,)"
      R"("postprocessor":"plasma-generic","fileExtension":"txt","openPathPolicy":"reject","programUnit":"mm"})")
      << "a plasma postprocessor drops the laser source and the custom profile; the empty kerf box reads 0";

  MachineConfig laser(pf::machineRecordFromInputs(
      inputs({{"postprocessor", "laser-custom"}, {"power", "80"}, {"startCorner", "top-left"}})));
  EXPECT_EQ(laser.machineType, "laser");
  EXPECT_EQ(laser.laserSource, "fiber");
  EXPECT_EQ(laser.power, 80);
  // A blank power box stays unset and does not become 0, unlike the blank kerf box.
  EXPECT_FALSE(laser.powerMaximum);
  EXPECT_EQ(laser.startCorner, "top-left");
  ASSERT_TRUE(laser.customProfile);
  // The header text is split at semicolons, trimmed and put in upper case, and empty entries are
  // dropped, so " m7 ;; g4 p1 ;" leaves two commands.
  EXPECT_EQ(laser.customProfile->header, (std::vector<std::string>{"M7", "G4 P1"}));
}

TEST(MachineScreen, BadBoxesAreRefusedWithTheMembersSentence) {
  // A blank thickness is refused although a blank kerf is allowed, and text that is no number gets
  // the same sentence as a value that is not positive.
  EXPECT_EQ(refusal(inputs({{"thickness", ""}})), "Plate thickness must be greater than zero");
  EXPECT_EQ(refusal(inputs({{"speed", "fast"}})), "Speed must be greater than zero");
  EXPECT_EQ(refusal(inputs({{"kerf", "-1"}})), "Kerf must be non-negative");
  EXPECT_EQ(refusal(inputs({{"postprocessor", "laser-generic"}, {"power", "-5"}})),
            "Invalid laser power parameter");
  EXPECT_EQ(
      refusal(inputs({{"postprocessor", "plasma-custom"}, {"customOn", "G0 X0"}})),
      "Custom commands only support M/T/S and G4 dwell; they cannot change coordinates or units or insert "
      "motion");
}

TEST(MachineScreen, InputsShowTheLayoutsConfigurationOrTheDefaults) {
  Json none = pf::machineInputsFor(std::nullopt, "aluminum", "");
  EXPECT_EQ(none["config"]["material"], "aluminum");
  EXPECT_EQ(none["corner"], "bottom-left");
  EXPECT_EQ(none["customName"], "Custom machine");
  EXPECT_EQ(none["customOn"], "M3");
  // The third argument gives the corner when there is no configuration. With one, its own start
  // corner wins, as bottom-right does over top-left below, and plasma-cam-std without a corner
  // shows top-left.
  EXPECT_EQ(pf::machineInputsFor(std::nullopt, "", "top-right")["corner"], "top-right");
  EXPECT_EQ(pf::machineInputsFor(MachineConfig(Json{{"postprocessor", "plasma-cam-std"}}), "", "")["corner"],
            "top-left");
  EXPECT_EQ(
      pf::machineInputsFor(MachineConfig(Json{{"startCorner", "bottom-right"}}), "", "top-left")["corner"],
      "bottom-right");
  // what the inputs show reads back into the same configuration
  MachineConfig custom(pf::machineRecordFromInputs(inputs({{"postprocessor", "plasma-custom"}})));
  // The header list comes back as one box joined with semicolons. Feeding the five custom boxes
  // back in must give an equal configuration, so a save without edits changes nothing.
  Json shown = pf::machineInputsFor(custom, "", "");
  EXPECT_EQ(shown["customInit"], "M7;G4 P1");
  Json again = inputs({{"postprocessor", "plasma-custom"}});
  for (const char* k : {"customName", "customInit", "customOn", "customOff", "customEnd"})
    again[k] = shown[k];
  EXPECT_EQ(MachineConfig(pf::machineRecordFromInputs(again)).toJson(), custom.toJson());
}

TEST(MaterialReview, MismatchesAndUnknownParts) {
  // The odd thickness differs from 1.0 by 5e-7, and part c must still match it. Part a differs in
  // material and d in thickness; b, e and f lack a material or a usable thickness and are listed
  // as unknown, with 0 treated like a missing value.
  MachineConfig machine(Json{{"material", "galvanized"}, {"thickness", 1.0000005}});
  auto r = pf::manufacturingMaterialReview({{"a", "304", 1.0},
                                            {"b", "", 1.0000005},
                                            {"c", "galvanized", 1.0},
                                            {"d", "galvanized", 1.2},
                                            {"e", "galvanized", std::nullopt},
                                            {"f", "galvanized", 0.0}},
                                           machine);
  EXPECT_EQ(r.mismatch, (std::vector<std::string>{"a", "d"}));
  EXPECT_EQ(r.unknown, (std::vector<std::string>{"b", "e", "f"}));
}
