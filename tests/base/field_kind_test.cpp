// Which fields are lengths, angles, counts, choices or texts, and the unit hint after their label.
#include "base/field.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pf {
namespace {

TEST(IsLengthField, ClassifiesIdsByTheirNames) {
  struct Case {
    std::string id;
    bool length;
  };
  const std::vector<Case> cases{
      {"t1_Cm", true},         {"t1_L", true},      {"v1_B", true},      {"v1_fB", true},
      {"v4_B", true},          {"v7_A", true},      {"v7_C", true},      {"r5_cs", true},
      {"v1_meas", true},       {"h2_by", true},     {"e1_12_C", true},   {"e1_12_a", true},
      {"t1_n", false},         {"t1e_n", false},    {"r1_parts", false}, {"e2_80_Ps", false},
      {"v7_E", false},         {"v5_a1", false},    {"t1_mode", false},  {"t3_view", false},
      {"x_out", false},        {"v5_ends", false},  {"e1_12_P", false},  {"e1_48_f", false},
      {"e1_16_hearts", false}, {"e1_24_cd", false}, {"e2_12_P", false},  {"e2_80_P", false},
      {"e2_16_P", true},       {"e1_80_P", true},   {"h1_10_N", false},  {"h1_20_sf", false},
      {"h1_11_N", true},       {"h1_15_h", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(isLengthField(c.id), c.length) << c.id;
}

TEST(FieldMeasure, FirstMatchingKindWinsAndGivesTheHint) {
  struct Case {
    Field f;
    Measure kind;
    std::string hintMm;
  };
  const std::vector<Case> cases{
      {{"t1_n", "Divisions", "sel:12,16,24", 12, ""}, Measure::Choice, ""},
      {{"v5_a1", "End 1 V-Notch Angle", "Degrees", 90, ""}, Measure::Angle, "°"},
      {{"s1_ma", "Angle of marks", "", 10, ""}, Measure::Angle, "°"},
      {{"e1_12_f", "Anti-bulge factor", "", 1, ""}, Measure::Ratio, ""},
      {{"r1_parts", "Segments", "", 1, ""}, Measure::Count, "int"},
      {{"v6_align", "Align", "", "Centered", "txt"}, Measure::Text, ""},
      {{"r5_cs", "Course lengths", "", "", "txt"}, Measure::Length, "mm"},
      {{"v1_meas", "Measured strip", "", "", "txt"}, Measure::Length, "mm"},
      {{"t1_Cm", "Header Circumference", "Over insulation", 450, ""}, Measure::Length, "mm"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fieldMeasure(c.f), c.kind) << c.f.id;
    EXPECT_EQ(measureHint(c.f, 1), c.hintMm) << c.f.id;
  }
  Field cm{"t1_Cm", "Header Circumference", "", 450, ""};
  EXPECT_EQ(measureHint(cm, 0), "in");
  EXPECT_EQ(measureHint(cm, 2), "cm");
}

TEST(Field, ChoiceOptionsAndDefaultText) {
  Field f{"t1_n", "Divisions", "sel:12,16,24", 12, ""};
  EXPECT_EQ(f.options(), (std::vector<std::string>{"12", "16", "24"}));
  Field v{"t3_view", "Output", "sel:Pipe miter flat pattern,Plane ellipse hole", "Pipe miter flat pattern",
          ""};
  EXPECT_EQ(v.options(), (std::vector<std::string>{"Pipe miter flat pattern", "Plane ellipse hole"}));
  EXPECT_TRUE((Field{"a", "b", "Over insulation", 1, ""}.options().empty()));
  Field len{"t1_Cm", "Header Circumference", "", 450, ""};
  Field count{"r1_parts", "Segments", "", 1, ""};
  Field list{"r5_cs", "Course lengths", "", "", "txt"};
  EXPECT_TRUE(entryAcceptsText(len, 0)); // inches take fractions
  EXPECT_FALSE(entryAcceptsText(len, 1));
  EXPECT_FALSE(entryAcceptsText(count, 0));
  EXPECT_TRUE(entryAcceptsText(list, 1));
  EXPECT_TRUE(entryAcceptsText(f, 2));
  EXPECT_EQ(defaultText(Json(1509.5)), "1509.5");
  EXPECT_EQ(defaultText(Json(450)), "450");
  EXPECT_EQ(defaultText(Json(25 / 25.4)), "0.984251968503937");
  EXPECT_EQ(defaultText(Json("Centered")), "Centered");
  EXPECT_EQ(defaultText(Json(nullptr)), "");
}

} // namespace
} // namespace pf
