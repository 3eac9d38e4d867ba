// The typed unit and fabrication mode, and the texts and indices stored files and the page use for them.
#include "base/fab_mode.hpp"
#include "base/number_format.hpp"
#include "base/units.hpp"

#include <gtest/gtest.h>

namespace pf {
namespace {

TEST(Unit, StoredIndexTextScaleAndDecimals) {
  struct Case {
    Unit unit;
    int index;
    const char* text;
    double mm;
    std::string len;
  };
  const Case cases[] = {
      {Unit::In, 0, "in", 25.4, "12.50"}, {Unit::Mm, 1, "mm", 1, "12.5"}, {Unit::Cm, 2, "cm", 10, "12.50"}};
  for (const auto& c : cases) {
    EXPECT_EQ(unitIndex(c.unit), c.index);
    EXPECT_EQ(unitAt(c.index), c.unit);
    EXPECT_EQ(unitNamed(c.text), c.unit);
    EXPECT_EQ(unitText(c.unit), c.text);
    EXPECT_EQ(mmScale(c.unit), c.mm);
    EXPECT_EQ(fmtLen(12.5, c.unit), c.len);
  }
  EXPECT_EQ(unitAt(7), Unit::Mm); // an index outside the list counts as millimetres, as unitToMm does
  EXPECT_EQ(unitAt(-1), Unit::Mm);
  EXPECT_FALSE(unitNamed("ft"));
  EXPECT_EQ(fmtFrac(12.35, Unit::In), "12-3/8\"");
  EXPECT_EQ(fmtFrac(12.35, Unit::Cm), "");
}

TEST(FabMode, StoredTexts) {
  EXPECT_EQ(fabModeText(FabMode::Manual), "MANUAL");
  EXPECT_EQ(fabModeText(FabMode::Auto), "AUTO");
  EXPECT_EQ(fabModeNamed("AUTO"), FabMode::Auto);
  EXPECT_EQ(fabModeNamed("MANUAL"), FabMode::Manual);
  EXPECT_FALSE(fabModeNamed("auto")); // the stored texts are upper case
  EXPECT_FALSE(fabModeNamed(""));
}

} // namespace
} // namespace pf
