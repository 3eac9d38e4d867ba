// Units, the pipe-and-insulation quick fill and the gauge presets.
#include "base/gauge_presets.hpp"
#include "base/quick_fill.hpp"
#include "base/units.hpp"

#include <gtest/gtest.h>

namespace pf {
namespace {

TEST(Units, MillimetresPerUnit) {
  EXPECT_EQ(unitToMm("in"), 25.4);
  EXPECT_EQ(unitToMm("cm"), 10);
  EXPECT_EQ(unitToMm("mm"), 1);
  // A name outside the list counts as 1, the same as mm, and so does the index 7 below;
  // unitIndexOf instead answers -1 for an unknown name.
  EXPECT_EQ(unitToMm("ft"), 1);
  EXPECT_EQ(mmScale(0), 25.4);
  EXPECT_EQ(mmScale(2), 10);
  EXPECT_EQ(mmScale(7), 1);
  EXPECT_EQ(unitText(0), "in");
  EXPECT_EQ(unitIndexOf("cm"), 2);
  EXPECT_EQ(unitIndexOf("yd"), -1);
}

TEST(QuickFill, CircumferenceOfPipePlusInsulationInTheUnit) {
  struct Case {
    const char* field;
    double od, ins;
    bool byDia;
    int unit;
    const char* text;
    const char* notice;
  };
  const Case cases[] = {
      // 4" pipe with 2" insulation: OD 8.5", pi x 8.5 = 26.7035"
      {"t1_Cm", 4.5, 2, false, 0, "26.70", "Applied 26.70 in (OD 8.500\") to t1_Cm"},
      {"t1_Cm", 4.5, 2, false, 1, "678.3", "Applied 678.3 mm (OD 8.500\") to t1_Cm"},
      {"t1_Cb", 4.5, 2, false, 2, "67.83", "Applied 67.83 cm (OD 8.500\") to t1_Cb"},
      {"h2_v", 4.5, 2, true, 1, "215.9", "Applied 215.9 mm (OD 8.500\") to h2_v"},
      {"t1_Cm", 0.84, 0, false, 0, "2.64", "Applied 2.64 in (OD 0.840\") to t1_Cm"},
  };
  // The unit sets the decimals: two for in and cm, one for mm. With byDia the diameter itself is
  // filled in, 8.5 x 25.4 = 215.9, without the factor pi. The notice gives the OD in inches
  // whatever the unit.
  for (const auto& c : cases) {
    QuickFill q = quickFill(c.field, c.od, c.ins, c.byDia, c.unit);
    EXPECT_EQ(q.text, c.text);
    EXPECT_EQ(q.notice, c.notice);
  }
  // The defaults are positions in the tables, so inserting a row before them would change the size
  // they pick.
  EXPECT_EQ(NPS_OD_IN[NPS_DEFAULT_INDEX].odIn, 4.5);
  EXPECT_EQ(US_INS_THK_IN[INS_THK_DEFAULT_INDEX], 2);
  EXPECT_EQ(npsOptionLabel(NPS_OD_IN[3]), "1-1/4\" NPS (OD 1.66\")");
  EXPECT_EQ(insThkOptionLabel(1.5), "1.5\" (38.1 mm)");
}

TEST(GaugePresets, MatchThicknessAsANumber) {
  ASSERT_NE(gaugePresetFor(0.4), nullptr);
  // The preset's text is 0.40, so comparing it as text with 0.4 would miss; the numbers must
  // agree, and 0.41 finds nothing.
  EXPECT_EQ(gaugePresetFor(0.4)->value, "0.40");
  EXPECT_EQ(gaugePresetFor(1.52)->label, "16 GA Galvanized Steel (0.060\" / 1.52 mm)");
  EXPECT_EQ(gaugePresetFor(0.41), nullptr);
  EXPECT_EQ(gaugePresetFor(0), nullptr);
  EXPECT_EQ(materialName("304"), "304 Stainless Steel");
  EXPECT_EQ(materialName(""), "Unspecified");
  // Empty parts and a thickness of 0 drop out of the summary; when nothing is left, the hint text
  // takes its place.
  EXPECT_EQ(projectPanelSummary("", "", 0), "Optional · Used when saving & exporting");
  EXPECT_EQ(projectPanelSummary("Line 7", "304", 0.5), "Line 7 · 304 Stainless Steel · 0.5 mm");
  EXPECT_EQ(projectPanelSummary("", "galvanized", 0), "Galvanized Steel (GA)");
}

} // namespace
} // namespace pf
