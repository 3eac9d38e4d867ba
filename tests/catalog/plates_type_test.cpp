// The flat types' results: every check of v5, v6 and v7 in its order with its exact sentence (the notch
// that is too wide named, a notch of no depth taking an angle of 0), the worked examples' rows and pieces,
// and the triangle's notes before three values stand.
#include "base/js_number.hpp"
#include "catalog/compute.hpp"
#include "catalog/plate_figure.hpp"
#include "support/catalog_results.hpp"

#include <gtest/gtest.h>

#include <string>

namespace pf {
namespace {

using test::calcManual;
using test::expectRefusals;
using test::keyRow;
using test::runManual;

// The flat is lap 5, sides 30, 20, 30 and 20, and lap 5 again: 110 in all. The five intersections
// between them lie from 5.00 to 105.00 along it.
TEST(PlateTypes, BucketWorkedExample) {
  const Result r = runManual("v5", {});
  EXPECT_TRUE(r.solid);
  EXPECT_EQ(keyRow(r, "Flat length").value, "110.00");
  EXPECT_EQ(keyRow(r, "Bucket length").value, "100.00");
  EXPECT_EQ(keyRow(r, "Forming").value, "4-sided square bucket");
  // By hand, two side edges and five other-end notches make 7; the mouth end only gets bend lines.
  EXPECT_EQ(keyRow(r, "Lines to cut").value, "7 lines");
  EXPECT_EQ(keyRow(r, "Lines to cut").desc, "Two side edges + each notch (ends not cut)");
  EXPECT_EQ(keyRow(r, "Mouth-end notches").value, "0.90 long, 10°");
  EXPECT_EQ(keyRow(r, "Mouth-end notches").desc, "Not cut on hand drawing; draw bend lines");
  EXPECT_EQ(keyRow(r, "Other-end notches").value, "4.30 long, 35°");
  // The angle is the whole opening of the V, so the width at the edge is 2 × 4.30 × tan(17.5°) =
  // 2.712.
  EXPECT_EQ(keyRow(r, "Other-end notches").desc, "Every intersection · V shape (opens at edge: 2.712)");
  ASSERT_EQ(r.list.size(), 5u);
  EXPECT_EQ(r.list[0].label, "Intersection 1");
  EXPECT_EQ(r.list[0].detail, "Lap on one side | Side 1 opening length");
  EXPECT_EQ(r.list[0].value, "5.00");
  EXPECT_EQ(r.list[4].detail, "Side 4 opening width | Lap on other side");
  EXPECT_EQ(r.list[4].value, "105.00");
  EXPECT_EQ(r.cutGeo.size(), 7u);
  EXPECT_EQ(r.nestingGeo.size(), 12u) << "the cut lines and a bend line at each intersection";
  ASSERT_EQ(r.cutPieces.size(), 1u);
  EXPECT_EQ(r.cutPieces[0].label, "Square bucket flat pattern");
  EXPECT_EQ(r.figName, "Square bucket flat pattern (1 sheet)");
  EXPECT_EQ(r.figData.kind(), BoxFigure::KIND);

  const Result cnc = calcOutput("v5", CalcInput{{}, Unit::In, FabMode::Auto});
  ASSERT_TRUE(cnc.ok());
  // In automatic mode the mouth-end notches are cut too: 2 side edges + 5 + 5 = 12.
  EXPECT_EQ(keyRow(cnc, "Lines to cut").value, "12 lines");
  EXPECT_EQ(keyRow(cnc, "Mouth-end notches").desc, "Every intersection · V shape");
  const Result cut = runManual("v5", {{"v5_ends", "Cut"}});
  // With the ends cut as well, edges and notches count as one outline.
  EXPECT_EQ(keyRow(cut, "Lines to cut").value, "1 lines");
  EXPECT_EQ(keyRow(cut, "Lines to cut").desc, "Full outline + notches");
}

TEST(PlateTypes, BucketFormsAndOlderRecords) {
  const Result u = runManual("v5", {{"v5_s4", "0"}});
  EXPECT_EQ(keyRow(u, "Forming").value, "U-shaped 3-sided box");
  // A side of length 0 drops out together with its intersection: 30 + 20 + two laps of 5 = 60,
  // with three intersections instead of five.
  const Result l = runManual("v5", {{"v5_s3", "0"}, {"v5_s4", "0"}});
  EXPECT_EQ(keyRow(l, "Forming").value, "2-sided angle box");
  EXPECT_EQ(keyRow(l, "Flat length").value, "60.00");
  EXPECT_EQ(l.list.size(), 3u);
  // An older record holds one length for sides 1 and 3 and one width for sides 2 and 4: 40 + 25 +
  // 40 + 25 + 10 of laps = 140.
  const Values old{{"v5_L", "40"}, {"v5_W", "25"}};
  EXPECT_EQ(keyRow(runManual("v5", old), "Flat length").value, "140.00");
  const auto fields = fieldsOf("v5", CalcInput{old, Unit::In, FabMode::Manual});
  ASSERT_TRUE(fields);
  // The older values come in as the fields' defaults, which is why a side typed in the current
  // form can win over them.
  EXPECT_EQ(fields->at(1).def, 40);
  EXPECT_EQ(fields->at(2).def, 25);
  // Side 1 typed in the current form wins over the older value; side 3 still takes it: 10 + 20 + 40 + 20 +
  // laps.
  EXPECT_EQ(keyRow(runManual("v5", {{"v5_L", "40"}, {"v5_s1", "10"}}), "Flat length").value, "100.00");
}

TEST(PlateTypes, BucketChecksInOrder) {
  const std::string dims =
      "Bucket length, side 1 length and side 2 width must be positive; sides 3 and 4 can be 0.";
  const std::string lap = "Lap and notch depth can't be negative; notch angle must be between 0 and 90°.";
  // Some cases break a later check too, which proves the order. Depths of 50 + 50 are refused at
  // equality with the length of 100, although the mouth notch would also open 2 × 50 × tan(5°) =
  // 8.75, too wide. Angles of exactly 0 and 90 are out of range. The narrowest face is the 5.00
  // lap, not a side, so a notch 10 deep at 35° already opens too wide at 6.306.
  expectRefusals(
      "v5",
      {
          {{{"v5_s1", "0"}}, "Dimensions don't match", dims},
          {{{"v5_s4", "-1"}}, "Dimensions don't match", dims},
          {{{"v5_s3", "0"}},
           "Side 4 can't be kept on its own",
           "When side 3 length is 0, side 4 width must also be 0. For a U shape, set only side 4 width to "
           "0."},
          {{{"v5_lw", "-1"}}, "Invalid lap / notch", lap},
          {{{"v5_a1", "90"}}, "Invalid lap / notch", lap},
          {{{"v5_a2", "0"}}, "Invalid lap / notch", lap},
          {{{"v5_d1", "50"}, {"v5_d2", "50"}},
           "Notch too deep",
           "Combined notch depth at both ends 100.00 is already longer than the bucket length."},
          {{{"v5_d2", "10"}},
           "Notch too wide",
           "Other-end notch opens 6.306 at the edge, wider than the narrowest face 5.00; adjacent notches "
           "would merge."},
          {{{"v5_d1", "20"}, {"v5_a1", "20"}},
           "Notch too wide",
           "Mouth-end notch opens 7.053 at the edge, wider than the narrowest face 5.00; adjacent notches "
           "would merge."},
      });
  // A notch of no depth is not cut: its angle may be 0.
  const Result none = runManual("v5", {{"v5_d2", "0"}, {"v5_a2", "0"}});
  // Only the two side edges remain, since the mouth end is not cut by hand either.
  EXPECT_EQ(keyRow(none, "Lines to cut").value, "2 lines");
}

TEST(PlateTypes, SteppedPlate) {
  // Widths add up, 20 + 20, while the total length is that of the longest plate, 50. The third
  // plate is 0 × 0 by default, so it is listed as Hidden and not counted.
  const Result r = runManual("v6", {{"v6_l2", "30"}});
  EXPECT_FALSE(r.solid);
  EXPECT_EQ(keyRow(r, "Total width").value, "40.00");
  EXPECT_EQ(keyRow(r, "Total length").value, "50.00");
  EXPECT_EQ(keyRow(r, "Total length").desc, "Longest plate length (short plates centered)");
  EXPECT_EQ(keyRow(r, "Effective plates").value, "2");
  ASSERT_EQ(r.list.size(), 3u);
  EXPECT_EQ(r.list[1].value, "20.00 × 30.00");
  EXPECT_EQ(r.list[2].value, "Hidden");
  ASSERT_EQ(r.cutGeo.size(), 1u);
  // A centered short plate steps in at both ends, which gives 8 corners. Flush at one end, as
  // below, it leaves a single step and 6 corners.
  EXPECT_EQ(r.cutGeo[0].points.size(), 8u);
  EXPECT_EQ(r.cutPieces[0].label, "Merged plate");
  // Both spellings of this alignment must be accepted and give the same result.
  for (const char* flush : {"One end flush", "One end aligned"}) {
    const Result f = runManual("v6", {{"v6_l2", "30"}, {"v6_align", flush}});
    EXPECT_EQ(keyRow(f, "Total length").desc, "Longest plate length (aligned at same end)") << flush;
    EXPECT_EQ(f.cutGeo[0].points.size(), 6u) << flush;
  }
  const std::string msg =
      "Each plate must have both length and width greater than 0, or both set to 0; at least "
      "one plate must be nonzero.";
  // The first case gives the third plate a width while its length stays 0; the second empties both
  // default plates, so nothing is left to cut.
  expectRefusals(
      "v6", {{{{"v6_w3", "10"}}, "Invalid plate size", msg},
             {{{"v6_w1", "0"}, {"v6_l1", "0"}, {"v6_w2", "0"}, {"v6_l2", "0"}}, "Invalid plate size", msg},
             {{{"v6_l1", "-5"}}, "Invalid plate size", msg}});
}

TEST(PlateTypes, TriangleWaitsForThreeValues) {
  const std::string enter = "Enter any 3 valid values among sides A/B/C and angles E/F/G, then click 'Start' "
                            "below. Click 'Clear' to empty all 6 fields at once.";
  struct Case {
    Values vals;
    std::string title;
  };
  // A blank and a text that is no number count as not entered, so 3 and 4 alone still leave one
  // value to go.
  for (const Case& c :
       {Case{{}, "Enter 3 values first"}, Case{{{"v7_A", "3"}}, "Need 2 more values"},
        Case{{{"v7_A", "3"}, {"v7_F", " "}, {"v7_G", "x"}, {"v7_B", "4"}}, "Need 1 more values"}}) {
    const Result r = calcManual("v7", c.vals);
    // Waiting for values is a note, not an error, and no geometry may come with it.
    EXPECT_FALSE(r.err);
    ASSERT_TRUE(r.note);
    EXPECT_EQ(r.note->title, c.title);
    EXPECT_EQ(r.note->message, enter);
    EXPECT_TRUE(r.cutGeo.empty());
  }
  // Three angles of 60° add up to 180° and still fix no size. Sides 1, 2 and 3 are refused at
  // equality, 1 + 2 = 3, because that triangle is flat. An angle of exactly 180° is refused for
  // the same reason.
  expectRefusals("v7", {{{{"v7_A", "3"}, {"v7_B", "4"}, {"v7_C", "5"}, {"v7_E", "30"}},
                         "Too many values entered",
                         "Keep 3 base values, then click 'Start'. Click 'Clear' to reset all extra values."},
                        {{{"v7_E", "60"}, {"v7_F", "60"}, {"v7_G", "60"}},
                         "Three angles cannot determine size",
                         "Three angles define only the shape, not the size; enter at least one side as well"},
                        {{{"v7_A", "1"}, {"v7_B", "2"}, {"v7_C", "3"}},
                         "These values cannot form a triangle",
                         "Any two sides must add up to more than the third side"},
                        {{{"v7_A", "3"}, {"v7_B", "4"}, {"v7_G", "180"}},
                         "These values cannot form a triangle",
                         "G angle must be between 0° and 180°"}});
}

TEST(PlateTypes, TriangleSolved) {
  const Result r = runManual("v7", {{"v7_A", "3"}, {"v7_B", "4"}, {"v7_C", "5"}});
  EXPECT_EQ(keyRow(r, "Side C").value, "5.00");
  EXPECT_EQ(keyRow(r, "Side C").desc, "Opposite angle G");
  // Angle E faces side A: in the 3-4-5 triangle sin E = 3 ÷ 5, which gives 36.87°.
  EXPECT_EQ(keyRow(r, "Angle E").value, "36.87");
  EXPECT_EQ(keyRow(r, "Angle E").unit, "°");
  EXPECT_EQ(keyRow(r, "Angle E").desc, "Opposite side A");
  EXPECT_EQ(keyRow(r, "Angle G").value, "90.00");
  ASSERT_EQ(r.tables.size(), 1u);
  const Table& t = r.tables[0];
  EXPECT_EQ(t.title, "Three-side triangle calculation table");
  ASSERT_EQ(t.rows.size(), 6u);
  EXPECT_EQ(std::get<std::string>(t.rows[0][3]), "Given");
  // Sides come before angles, so row 4 is angle F, and value 5 of tri below is angle G.
  EXPECT_EQ(std::get<std::string>(t.rows[4][2]), "53.13°");
  EXPECT_EQ(std::get<std::string>(t.rows[4][3]), "Calculated");
  ASSERT_TRUE(r.tri);
  EXPECT_EQ((*r.tri)["values"].size(), 6u);
  EXPECT_DOUBLE_EQ((*r.tri)["values"][5].get<double>(), 90);
  EXPECT_EQ(r.cutPieces[0].id, "triangle");
  EXPECT_EQ(r.figName, "Arbitrary triangle (actual size)");

  // The angle is not between the two sides: sin F = 5 × sin(40°) ÷ 4 = 0.8035 fits both 53.46° and
  // 126.54°. Either leaves a positive G, 86.54° or 13.46°, so two triangles exist. The acute F is
  // taken, giving C = 4 × sin(86.54°) ÷ sin(40°) = 6.212, and the tip must name the other.
  const Result two = runManual("v7", {{"v7_A", "4"}, {"v7_B", "5"}, {"v7_E", "40"}});
  EXPECT_EQ(keyRow(two, "Angle F").value, "53.46");
  EXPECT_EQ(keyRow(two, "Side C").value, "6.212");
  EXPECT_NE(two.tip.find("<b>Two sides and an angle have two solutions; using the acute solution. The other "
                         "solution is E=40.00°, F=126.54°, G=13.46°</b>"),
            std::string::npos);
}

} // namespace
} // namespace pf
