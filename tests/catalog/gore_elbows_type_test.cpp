// The gore elbow types' results: every check of e1 and e2 in its order with its exact sentence, the faults
// refused (heights that are not positive, a trim that leaves nothing, a division count that is not
// offered), the reference rows, the field set of each division count, and the pieces of each view.
#include "catalog/compute.hpp"
#include "catalog/elbow_figure.hpp"
#include "support/catalog_results.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace pf {
namespace {

using test::keyRow;
using test::runManual;

// Each case lists only the values it changes and leaves the other fields at their defaults, so the
// refusal comes from what was typed. The chord case also has to set e1_mode, because the chord
// length stands in for the steel outer arc only in that mode.
TEST(GoreElbowTypes, E1ChecksInOrder) {
  const std::string dims =
      "End plus center gore count must be at least 2; circumference, steel diameter, and steel "
      "outer arc (or measured chord length) must be positive; seam lap and gore nesting gap "
      "cannot be negative.";
  // The heights in the sentences can be traced from the defaults. Station 1 is normally 1.883
  // high, so an end cuff extension of -2 gives -0.117. The center r is the steel outer arc over a
  // quarter turn less half the pipe OD: an arc of 10 gives 6.366 - 10.95 = -4.584. At station 3
  // the half gore is about 3.133 high and a factor of 20 takes 5 off, giving -1.867. That it
  // equals the result for a circumference of 300 is a coincidence.
  test::expectRefused({
      {"e1", {{"e1_12_P", "1"}}, "Dimensions don't match", dims},
      {"e1", {{"e1_12_C", "0"}}, "Dimensions don't match", dims},
      {"e1", {{"e1_12_seam", "-1"}}, "Dimensions don't match", dims},
      {"e1", {{"e1_12_gap", "-0.5"}}, "Dimensions don't match", dims},
      {"e1", {{"e1_mode", "chord"}, {"e1_12_ch", "0"}}, "Dimensions don't match", dims},
      {"e1",
       {{"e1_12_P", "501"}},
       "Gore count is too large",
       "Gore count max 500, you entered 501. Probably a typo in the number of digits."},
      {"e1",
       {{"e1_n", "20"}},
       "Invalid division count",
       "Divisions must be 12, 16, 24 or 48; choose one of them."},
      {"e1",
       {{"e1_n", "18"}},
       "Invalid division count",
       "Divisions must be 12, 16, 24 or 48; choose one of them."},
      // Beyond the bite the throat's half-gore height is negative.
      {"e1",
       {{"e1_12_C", "300"}},
       "Gore height is not positive",
       "The half-gore height at station 1 is -1.867; a gore needs a positive height at every station. Check "
       "the "
       "steel outer arc, the bare pipe OD and the circumference."},
      {"e1",
       {{"e1_12_arc", "10"}},
       "Center r is not positive",
       "The center r comes out at -4.584; it must be greater than 0. Check the steel outer arc, the bare "
       "pipe OD "
       "and the circumference."},
      {"e1",
       {{"e1_12_edge", "-2"}},
       "Gore height is not positive",
       "End 1 comes out at -0.117 at its lowest station; a gore needs a positive height at every station. "
       "Check "
       "the end cuff extension."},
      {"e1",
       {{"e1_12_f", "20"}},
       "Gore height is not positive",
       "The expansion-joint lower gore height at station 3 is -1.867; a gore needs a positive height at "
       "every "
       "station. Reduce the anti-bulge factor or check the steel outer arc."},
  });
}

// The rows depend on each other, so a change in one formula normally breaks several. The default
// circumference of 120 gives a diameter of 120/π = 38.197, and the inside bend r is the center r
// less half of that, 30.43 - 19.099, about 11.33.
TEST(GoreElbowTypes, E1DefaultsGiveTheReferenceRows) {
  const Result r = runManual("e1", {});
  EXPECT_EQ(keyRow(r, "Insulated diameter").value, "38.197");
  EXPECT_EQ(keyRow(r, "Center r").value, "30.43");
  EXPECT_EQ(keyRow(r, "Inside bend r").value, "11.332");
  EXPECT_EQ(keyRow(r, "Outer arc half-gore height").desc, "Station 7");
  // The seven gores hold twelve half gores, two in each center gore and one in each end. The outer
  // arc 77.80 / 12 = 6.483 and the inner arc 17.80 / 12 = 1.483; both then gain 0.4, which gives
  // 6.883 and 1.883.
  EXPECT_EQ(keyRow(r, "Outer arc half-gore height").value, "6.883");
  EXPECT_EQ(keyRow(r, "Inner arc half-gore height").value, "1.883");
  // Both arcs are quarter circles, so they differ by half the circumference: 77.80 - 17.80 = 60.
  // The inner chord is the inside bend r times √2, about 16.025.
  EXPECT_EQ(keyRow(r, "Insulated outer arc").value, "77.80");
  EXPECT_EQ(keyRow(r, "Insulated inner arc").value, "17.80");
  EXPECT_EQ(keyRow(r, "Inner arc chord length").value, "16.025");
  EXPECT_EQ(keyRow(r, "Division pitch").desc, "12 equal divisions");
  EXPECT_EQ(keyRow(r, "Material width per elbow set").desc, "Includes edge allowance on both sides");
  EXPECT_EQ(keyRow(r, "Side Lap").desc, "Added to each side of circumference");
  // Twelve divisions give seven stations, since only the half turn from the inner arc (0°) to the
  // outer arc (180°) is listed, in steps of 30°.
  ASSERT_EQ(r.list.size(), 7u);
  EXPECT_EQ(r.list[0].label, "Station 1 inner arc");
  EXPECT_EQ(r.list[3].label, "Station 4 side");
  EXPECT_EQ(r.list[6].label, "Station 7 outer arc");
  EXPECT_EQ(r.list[6].detail, "180.0°");
  EXPECT_EQ(r.seamPos, "side");
  ASSERT_TRUE(r.seamAllowance);
  // The allowance stays in millimetres even though this run shows inches; the same 25 mm reads as
  // 0.984 in a row.
  EXPECT_NEAR(*r.seamAllowance, 25, 1e-12);
  EXPECT_EQ(r.figName, "Half gore flat pattern (Side Lap)");
  ASSERT_TRUE(r.profile);
  EXPECT_EQ(r.profile->at("name"), "Half-gore height");
  EXPECT_TRUE(r.cutGeo.empty());
  // Every page of the set is its own piece in the half-gore view.
  ASSERT_EQ(r.cutPieces.size(), 7u);
  EXPECT_EQ(r.cutPieces.front().id, "page-1");
  EXPECT_EQ(r.cutPieces.front().label, "End 1");
  EXPECT_EQ(r.cutPieces.back().label, "End 2");
  EXPECT_TRUE(r.tip.find("Note:") == std::string::npos);
}

// The full-set view replaces the seven page pieces with a single strip and drops the height
// profile. The view id has no division count in it, while the seam mode id does (e1_12_), so a
// test that changes the count must change the seam mode id as well.
TEST(GoreElbowTypes, E1FullSetIsOneStripPiece) {
  const Result r = runManual("e1", {{"e1_view", "Full set"}, {"e1_12_seam_mode", "Heel Lap"}});
  EXPECT_FALSE(r.profile);
  ASSERT_EQ(r.cutPieces.size(), 1u);
  EXPECT_EQ(r.cutPieces[0].id, "set");
  EXPECT_EQ(r.cutPieces[0].label, "Full set (end gore 1 to gore 7)");
  EXPECT_EQ(r.figName, "Full set nesting (7 gores · Heel Lap)");
  EXPECT_FALSE(r.cutGeo.empty());
  // The nesting drawing holds more shapes than the cut geometry, so the two lists must not be
  // swapped when cutting.
  EXPECT_GT(r.nestingGeo.size(), r.cutGeo.size());
  EXPECT_EQ(r.seamPos, "outer");
  EXPECT_EQ(keyRow(r, "Heel Lap").value, "0.984");
  // Two rows report the same strip under different names; comparing them with each other keeps
  // them in step without fixing a number.
  EXPECT_EQ(keyRow(r, "Full set material length").value, keyRow(r, "Material width per elbow set").value);
  const Table& set = r.tables.back();
  EXPECT_EQ(set.title, "Full-Set Gore Nesting (Bottom to Top)");
  EXPECT_TRUE(set.open);
  ASSERT_EQ(set.rows.size(), 7u);
  // The chosen seam applies to every gore of the set. std::get throws if the cell is not text, so
  // a numeric cell fails the test too.
  for (const auto& row : set.rows)
    EXPECT_EQ(std::get<std::string>(row[1]), "Heel (outer arc)");
  EXPECT_NE(r.tip.find("heel"), std::string::npos);
}

// With an anti-bulge factor the upper and lower gore heights differ, so the set gets its own table
// and a width measured from the actual nesting, where the default run only adds the edge allowance
// on both sides.
TEST(GoreElbowTypes, E1AntiBulgeCutsEveryPageSeparately) {
  const Result r = runManual("e1", {{"e1_view", "Full set"}, {"e1_12_f", "0.6"}});
  EXPECT_EQ(keyRow(r, "Material width per elbow set").desc, "Based on actual full-set gore nesting span");
  ASSERT_FALSE(r.tables.empty());
  EXPECT_EQ(r.tables.front().title, "Anti-flare upper/lower gores");
  EXPECT_NE(r.list[6].detail.find(" · lower gore "), std::string::npos);
  // Closed outlines are counted instead of the size of cutGeo, so other open lines in the list
  // would not disturb the check; seven closed outlines means one for each gore.
  int closed = 0;
  for (const auto& g : r.cutGeo)
    closed += g.closed ? 1 : 0;
  EXPECT_EQ(closed, 7);
}

// A circumference of 200 lies in the narrow band that is warned about but still computed. The
// inside bend r would be 30.43 - 31.831 = -1.401 and is shown as 0.00, yet the half gore at
// station 1 keeps about 0.217 of height thanks to the added 0.4. The warning starts near a
// circumference of 191 and the refusal near 210, so a new value here must stay between them.
TEST(GoreElbowTypes, E1CenterRBelowTheInsulationRadiusWarnsAndShowsNoNegativeLength) {
  const Result r = runManual("e1", {{"e1_12_C", "200"}});
  EXPECT_EQ(keyRow(r, "Inside bend r").value, "0.00");
  EXPECT_EQ(keyRow(r, "Insulated inner arc").value, "0.00");
  EXPECT_NE(
      r.tip.find("<b>Note:</b> Center r 30.43 is less than the insulation radius 31.831; the inner arc has "
                 "been squeezed out. Check the steel outer arc and circumference."),
      std::string::npos);
}

// Field ids carry the division count, so choosing 48 brings in a separate group of fields with its
// own defaults, and the seam field takes its label from the selected seam mode.
TEST(GoreElbowTypes, E1FieldsFollowTheDivisionCountAndTheSeamMode) {
  const Values v{{"e1_n", "48"}, {"e1_48_seam_mode", "Throat Lap"}};
  const auto fields = fieldsOf("e1", CalcInput{v, Unit::Mm, FabMode::Manual});
  ASSERT_TRUE(fields);
  // Indexing the fields by id keeps the checks independent of their order on the page. An id that
  // is absent yields an empty Field, which then fails the comparison.
  std::map<std::string, Field> byId;
  for (const auto& f : *fields)
    byId[f.id] = f;
  ASSERT_TRUE(byId.count("e1_48_C"));
  EXPECT_EQ(byId["e1_48_C"].def, 540);
  EXPECT_EQ(byId["e1_48_seam"].label, "Throat Lap");
  EXPECT_EQ(byId["e1_48_seam"].def, 25);
  EXPECT_EQ(byId["e1_48_hearts"].def, 4);
  // Defaults are converted to the requested unit without rounding: 25 mm becomes 25/25.4, about
  // 0.984 in.
  const auto inches = fieldsOf("e1", CalcInput{Values{}, Unit::In, FabMode::Manual});
  for (const auto& f : *inches)
    if (f.id == "e1_12_seam") {
      EXPECT_NEAR(f.def.get<double>(), 25 / 25.4, 1e-12);
    }
  // The last argument selects millimetres; without it the runs are in inches. The default of 4
  // center gores must reach the row's description.
  const Result r = runManual("e1", v, 1);
  EXPECT_EQ(keyRow(r, "Center gores material width").desc, "4 center gores staggered nesting");
  EXPECT_EQ(r.seamPos, "inner");
}

// The chord of a quarter circle is its radius times √2, so the arc is worked back as chord / √2 ·
// π/2. The default chord lands on 65.001, within rounding of the 65 that the default center r
// implies.
TEST(GoreElbowTypes, E1ChordModeShowsTheCalculatedArc) {
  const Result r = runManual("e1", {{"e1_mode", "chord"}});
  EXPECT_EQ(keyRow(r, "Steel outer arc (calculated)").value, "65.001");
}

// The offered division counts differ from e1: 16 is refused here but accepted there, and 80 is
// offered only here.
TEST(GoreElbowTypes, E2ChecksInOrder) {
  const std::string dims =
      "Gores must be at least 2; circumference, iron size and outer arc must be positive; "
      "seam lap and gore nesting spacing cannot be negative.";
  // The same inner-against-outer check speaks of arcs at 12 divisions and of center widths at 80.
  // A set count of 2.5 is refused, not rounded. The trim limit is strict: 3.636 is the default
  // width at station 1, and typing exactly that is already refused because nothing would remain
  // there.
  test::expectRefused({
      {"e2", {{"e2_12_P", "1"}}, "Dimensions don't match", dims},
      {"e2", {{"e2_12_i", "-1"}}, "Dimensions don't match", dims},
      {"e2",
       {{"e2_12_i", "45"}},
       "Outer arc must exceed inner arc",
       "Iron outer arc must be greater than Iron inner arc."},
      {"e2",
       {{"e2_n", "80"}, {"e2_80_i", "200"}},
       "Outer arc must exceed inner arc",
       "Iron center outer width must be greater than Iron center inner width."},
      {"e2",
       {{"e2_n", "80"}, {"e2_80_Ps", "1"}},
       "Invalid set gore count",
       "The ends + centers count for an 80-set run must be an integer from 2 to 500; the actual cut quantity "
       "cannot "
       "be changed automatically."},
      {"e2",
       {{"e2_n", "80"}, {"e2_80_Ps", "2.5"}},
       "Invalid set gore count",
       "The ends + centers count for an 80-set run must be an integer from 2 to 500; the actual cut quantity "
       "cannot "
       "be changed automatically."},
      {"e2",
       {{"e2_n", "16"}},
       "Invalid division count",
       "Divisions must be 12, 24, 48 or 80; choose one of them."},
      {"e2",
       {{"e2_12_cut", "3.636"}},
       "Uniform trim too large",
       "Uniform Half-Gore Trim 3.636 must be less than the smallest half-gore width 3.636, or a gore would "
       "have no "
       "height left."},
      {"e2",
       {{"e2_12_cut", "5"}},
       "Uniform trim too large",
       "Uniform Half-Gore Trim 5.00 must be less than the smallest half-gore width 3.636, or a gore would "
       "have no "
       "height left."},
  });
}

// Unlike e1, whose numbers follow a quarter turn, this elbow's angle is a result of its own,
// 39.64° with the defaults. Station 1 holds the smallest width, 3.636, which is the limit used by
// the trim check.
TEST(GoreElbowTypes, E2DefaultsGiveTheReferenceRows) {
  const Result r = runManual("e2", {});
  EXPECT_EQ(keyRow(r, "Center r").value, "57.095");
  EXPECT_EQ(keyRow(r, "Elbow angle").value, "39.64");
  EXPECT_EQ(keyRow(r, "Elbow angle").unit, "°");
  EXPECT_EQ(keyRow(r, "Segment length").desc, "12 of 1 division");
  ASSERT_EQ(r.list.size(), 7u);
  EXPECT_EQ(r.list[0].value, "3.636");
  EXPECT_EQ(r.list[6].value, "6.989");
  ASSERT_TRUE(r.profile);
  EXPECT_EQ(r.profile->at("name"), "Half-gore width");
  EXPECT_EQ(r.cutPieces.size(), 5u);
}

TEST(GoreElbowTypes, E2TrimAndTheEightyDivisionSet) {
  // The 48-division defaults already include a trim, so nothing has to be typed for the profile to
  // change its name and for each checked detail to show the width before trimming.
  const Result trimmed = runManual("e2", {{"e2_n", "48"}}, 1);
  ASSERT_TRUE(trimmed.profile);
  EXPECT_EQ(trimmed.profile->at("name"), "Adjusted half-gore height");
  EXPECT_NE(trimmed.list[0].detail.find(" · before "), std::string::npos);
  // The set count e2_80_Ps decides how many gores the strip and its table hold, seven here, and
  // they still leave as one cut piece.
  const Result set = runManual("e2", {{"e2_n", "80"}, {"e2_view", "Full set"}, {"e2_80_Ps", "7"}});
  ASSERT_EQ(set.cutPieces.size(), 1u);
  EXPECT_EQ(set.cutPieces[0].label, "Full set (end gore 1 to gore 7)");
  EXPECT_EQ(set.tables.back().rows.size(), 7u);
  EXPECT_NE(set.tip.find("one center gore"), std::string::npos);
}

} // namespace
} // namespace pf
