// Which stored ids are lengths, from the declarations of every registered type (the unit switch converts
// the values of every component by id).
#include "catalog/field_lookup.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pf {
namespace {

TEST(IsLengthField, ClassifiesStoredIdsByTheirTypesDeclarations) {
  struct Case {
    std::string id;
    bool length;
  };
  const std::vector<Case> cases{
      {"t1_Cm", true},         {"t1_L", true},      {"v1_B", true},      {"v1_fB", true},
      {"v4_B", true},          {"v7_A", true},      {"v7_C", true},      {"r5_cs", true},
      {"v1_meas", true},       {"h2_by", false},    {"e1_12_C", true},   {"e1_12_a", true},
      {"t1_n", false},         {"t1e_n", false},    {"r1_parts", false}, {"e2_80_Ps", false},
      {"v7_E", false},         {"v5_a1", false},    {"t1_mode", false},  {"t3_view", false},
      {"e1_view", false},      {"v5_ends", false},  {"e1_12_P", false},  {"e1_48_f", false},
      {"e1_16_hearts", false}, {"e1_24_cd", false}, {"e2_12_P", false},  {"e2_80_P", false},
      {"e2_16_P", true},       {"e1_80_P", true},   {"h1_10_N", false},  {"h1_20_sf", false},
      {"h1_11_N", true},       {"h1_15_h", true},   {"r1_mode", false},  {"e1_12_seam_mode", false},
      {"h2_v", true},          {"v5_L", true},      {"v6_align", false}, {"h1_n", false},
      {"x_mode", true}, // not a type's mode
  };
  for (const auto& c : cases)
    EXPECT_EQ(isLengthField(c.id), c.length) << c.id;
  EXPECT_TRUE(isLengthList("r5_cs"));
  EXPECT_FALSE(isLengthList("v1_meas"));
  EXPECT_FALSE(isLengthList("t1_Cm"));
}

} // namespace
} // namespace pf
