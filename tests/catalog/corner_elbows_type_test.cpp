// The corner and cold-insulation elbow types' results: every check of e3, e4 and e5 in its order with its
// exact sentence, the faults refused (both causes of the corner elbow's "#NUM!", an inner arc not below the
// outer arc), the reference rows, the pages each mode shows and the pieces every elbow is cut into.
#include "catalog/component_registry.hpp"
#include "catalog/compute.hpp"
#include "support/catalog_results.hpp"

#include <gtest/gtest.h>

#include <string>

namespace pf {
namespace {

using test::keyRow;
using test::runManual;

// e3, e4 and e5 refuse a negative lap with the same words, so all three tests share these two
// constants. A lap of 0 is valid.
const std::string LAP_TITLE = "Girth seam lap cannot be negative";
const std::string LAP_MESSAGE = "Enter 0 or a positive number; 0 means no end lap.";

TEST(CornerElbowTypes, E3ChecksInOrder) {
  const std::string dims =
      "End circumference and end outer arc height must be positive, center gore count at "
      "least 2, and center circumference cannot be less than end circumference.";
  // Two opposite causes end in this one message, an end height that is too small and one that is
  // too large, so its text names both directions.
  const std::string num =
      "The end outer arc is too large or too small, or the center gore count doesn't fit. "
      "Adjust the end outer arc or change the center gore count.";
  // The e3_nh row uses 1 because two center gores are the least this type can take; the test for
  // exactly 2 is further down. The last two rows pass the dimension check, as their heights are
  // positive, and fail only in the calculation.
  test::expectRefused({
      {"e3", {{"e3_Ch", "190"}}, "Dimensions don't match", dims},
      {"e3", {{"e3_He", "0"}}, "Dimensions don't match", dims},
      {"e3", {{"e3_nh", "1"}}, "Dimensions don't match", dims},
      {"e3", {{"e3_seam", "-1"}}, LAP_TITLE, LAP_MESSAGE},
      {"e3",
       {{"e3_ea", "-1"}},
       "End seam allowance cannot be negative",
       "Enter 0 or a positive number; 0 means none."},
      // Too small an end height puts the centre radius beyond the diagonal; too large leaves no centre angle.
      {"e3", {{"e3_He", "5"}}, "Cannot calculate (source sheet shows #NUM!)", num},
      {"e3", {{"e3_He", "200"}}, "Cannot calculate (source sheet shows #NUM!)", num},
  });
}

TEST(CornerElbowTypes, E3DefaultsAndItsPages) {
  const Result r = runManual("e3", {{"e3_mode", "edge"}});
  // The angles must close a 90° elbow: two ends of 19.42 and the center's 51.15 give 89.99, the
  // rest being rounding. The center itself is two linking gores of 17.18 and one middle gore of
  // 16.78.
  EXPECT_EQ(keyRow(r, "End angle").value, "19.42");
  EXPECT_EQ(keyRow(r, "Center angle").value, "51.15");
  EXPECT_EQ(keyRow(r, "Linking center gore angle (each)").value, "17.18");
  EXPECT_EQ(keyRow(r, "Middle center gore angle").value, "16.78");
  EXPECT_EQ(keyRow(r, "Center arc length at end joint").value, "10.033");
  EXPECT_EQ(keyRow(r, "Near-end center arc length").value, "19.611");
  EXPECT_EQ(keyRow(r, "Center gore outer arc").value, "19.155");
  EXPECT_EQ(keyRow(r, "Inside bend r").value, "0.00");
  EXPECT_EQ(r.figName, "End pattern");
  ASSERT_TRUE(r.profile);
  EXPECT_EQ(r.profile->at("name"), "End height");
  // Three shapes make five gores: two ends, two linking gores and one middle gore. A shape is
  // listed once, and perComponent says how often it is cut.
  ASSERT_EQ(r.cutPieces.size(), 3u);
  EXPECT_EQ(r.cutPieces[0].label, "End gore");
  EXPECT_EQ(r.cutPieces[0].perComponent, 2);
  EXPECT_EQ(r.cutPieces[1].label, "Linking center gore");
  EXPECT_EQ(r.cutPieces[2].label, "Center gore");
  EXPECT_EQ(r.cutPieces[2].perComponent, 1);
  EXPECT_TRUE(r.tables[0].open);
  EXPECT_FALSE(r.tables[1].open);
  // The linking gore has a different curve on either side, so its profile also carries a name for
  // the lower half. The labels count from 0, which makes entry 4 the fifth station.
  const Result link = runManual("e3", {{"e3_mode", "link"}});
  EXPECT_EQ(link.figName, "Linking center gore (top: end side, bottom: center side)");
  EXPECT_EQ(link.profile->at("nameLo"), "Center-side half gore center");
  EXPECT_EQ(link.profile->at("firstName"), "First section");
  EXPECT_EQ(link.profile->at("labels")[4], "Station Small 5");
  EXPECT_EQ(link.profile->at("pos").size(), 21u);
}

TEST(CornerElbowTypes, E3WithTwoCenterGoresHasNoMiddleGore) {
  // The center page is requested on purpose with a gore count that leaves nothing to show on it.
  const Values v{{"e3_mode", "center"}, {"e3_nh", "2"}};
  const Result r = runManual("e3", v);
  EXPECT_EQ(keyRow(r, "Center gore outer arc").value, "0.00");
  EXPECT_EQ(keyRow(r, "Center gore outer arc").desc, "0 with 2 center gores");
  // With two center gores both are linking gores, so the middle shape drops out and its outer arc
  // above is 0. The requested page falls back to the linking gore, as the figure name shows, and
  // the tip tells the user why.
  EXPECT_EQ(r.cutPieces.size(), 2u);
  EXPECT_EQ(r.figName, "Linking center gore (top: end side, bottom: center side)");
  EXPECT_NE(r.tip.find("<b>2 center gores have no middle gore; shown as 'end-joining gore'.</b>"),
            std::string::npos);
  const ComponentType* t = componentType("e3");
  // Both the type and its hideModes function must be present before the calls below. hideModes is
  // optional for a type, so an empty one would throw when called.
  ASSERT_TRUE(t && t->hideModes);
  // The page is hidden by the typed gore count, not by the type: with the default values nothing
  // is hidden.
  EXPECT_EQ(t->hideModes(CalcInput{v, Unit::In, FabMode::Manual}), std::vector<std::string>{"center"});
  EXPECT_TRUE(t->hideModes(CalcInput{Values{}, Unit::In, FabMode::Manual}).empty());
}

TEST(CornerElbowTypes, E3EndAllowanceMovesTheStraightEdge) {
  const Result r = runManual("e3", {{"e3_mode", "edge"}, {"e3_ea", "3"}});
  EXPECT_EQ(keyRow(r, "End seam allowance").value, "3.00");
  EXPECT_EQ(r.profile->at("botDrop"), 3);
  // With an allowance on the straight edge the end piece is one outline. Without it, as the next
  // line shows, the same piece comes as two parts.
  EXPECT_EQ(r.cutPieces[0].geo.size(), 1u) << "the end page has no point contact split";
  EXPECT_EQ(runManual("e3", {{"e3_mode", "edge"}}).cutPieces[0].geo.size(), 2u);
}

TEST(CornerElbowTypes, E4ChecksInOrder) {
  const std::string dims =
      "Circumferences, offset diameter and center outer arc must be positive, and the center "
      "circumference cannot be less than the pipe circumference.";
  // The offset of 20 is refused against the pipe diameter of 22.918, which is a circumference of
  // 72 over pi. In the last row the inner arc equals the outer arc of 23, so equality is refused
  // as well as a larger value.
  test::expectRefused({
      {"e4", {{"e4_Ch", "70"}}, "Dimensions don't match", dims},
      {"e4", {{"e4_nh", "0"}}, "Dimensions don't match", dims},
      {"e4",
       {{"e4_Dd", "20"}},
       "Center 4-direction offset diameter is too small",
       "Must be at least the pipe diameter 22.918 (suggested 25.418); any smaller and the center widening "
       "becomes "
       "negative. Current value: 20.00."},
      {"e4", {{"e4_seam", "-1"}}, LAP_TITLE, LAP_MESSAGE},
      {"e4",
       {{"e4_ai", "23"}},
       "Center inner arc must be less than the outer arc",
       "Center inner arc (23.00) must be less than Center outer arc (23.00); otherwise the inside radius "
       "collapses "
       "and the center gore comes out inverted."},
  });
}

TEST(CornerElbowTypes, E4DefaultsAndTheSuggestedOffset) {
  const Result r = runManual("e4", {{"e4_mode", "heart"}});
  EXPECT_EQ(keyRow(r, "End outer height").value, "10.419");
  EXPECT_EQ(keyRow(r, "Center r").value, "12.716");
  EXPECT_EQ(keyRow(r, "Center 4-part position length").value, "2.492");
  EXPECT_EQ(r.figName, "Center gore (full gore)");
  ASSERT_EQ(r.cutPieces.size(), 2u);
  EXPECT_EQ(r.cutPieces[1].perComponent, 2);
  // Asks for the field list alone; no calculation is run. The hint must already be right while the
  // user is still typing.
  const auto fields = fieldsOf("e4", CalcInput{Values{{"e4_Cp", "80"}}, Unit::In, FabMode::Manual});
  ASSERT_TRUE(fields);
  for (const auto& f : *fields)
    if (f.id == "e4_Dd") {
      EXPECT_EQ(f.hint, "Suggested 23.96");
    }
}

TEST(CornerElbowTypes, E5ChecksInOrder) {
  const std::string dims = "Circumferences and center outer arc must be positive, and the middle gore "
                           "circumference cannot be less than the pipe circumference.";
  // The inner arc of 30 lies above the outer arc of 27, the other side of the equal case tried for
  // e4. The message prints both values so that the user can see which one to change.
  test::expectRefused({
      {"e5", {{"e5_Cc", "90"}}, "Dimensions don't match", dims},
      {"e5", {{"e5_ne", "0"}}, "Dimensions don't match", dims},
      {"e5", {{"e5_seam", "-2"}}, LAP_TITLE, LAP_MESSAGE},
      {"e5",
       {{"e5_ai", "30"}},
       "Center inner arc must be less than the outer arc",
       "Center inner arc (30.00) must be less than Center outer arc (27.00); otherwise the inside radius "
       "collapses "
       "and the center gore comes out inverted."},
  });
}

TEST(CornerElbowTypes, E5DefaultsAndOneCenterGore) {
  const Result r = runManual("e5", {{"e5_mode", "link"}});
  // Two end gores of 21° and the center's 48° make the full 90°. These angles are printed without
  // decimals, unlike those of e3.
  EXPECT_EQ(keyRow(r, "Reference end gore angle").value, "21");
  EXPECT_EQ(keyRow(r, "Reference center gore angle").value, "48");
  EXPECT_EQ(keyRow(r, "Center gore offset").value, "31.285");
  EXPECT_EQ(r.figName, "Linking center gore (top: toward edge, bottom: toward center)");
  ASSERT_EQ(r.cutPieces.size(), 3u);
  EXPECT_EQ(r.cutPieces[0].perComponent, 2);
  EXPECT_FALSE(r.manufacturingError);
  // One center gore is not an input error. The result keeps its profile, but it has no cut pieces
  // and carries the reason in manufacturingError, so it can be viewed while the missing pieces are
  // explained.
  const Result one = runManual("e5", {{"e5_nh", "1"}});
  EXPECT_TRUE(one.cutPieces.empty());
  EXPECT_EQ(one.manufacturingError,
            "With a center gore count of 1 there is no complete cutting drawing that joins "
            "both end gores. Set the center gore count to at least 2 before adding to the "
            "work group");
  EXPECT_TRUE(one.profile) << "it still computes and draws";
}

} // namespace
} // namespace pf
