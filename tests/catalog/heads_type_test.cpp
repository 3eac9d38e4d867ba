// The head types' results: every check of h1 and h2 in its order with its exact sentence (with the mended
// checks of the apex hole, lap, taper trim and stretch), the worked example's rows, hole table and pieces,
// and the full circle in both methods.
#include "base/js_number.hpp"
#include "catalog/compute.hpp"
#include "catalog/head_figure.hpp"
#include "support/catalog_results.hpp"

#include <gtest/gtest.h>

#include <string>

namespace pf {
namespace {

using test::calcManual;
using test::expectRefusals;
using test::keyRow;
using test::runManual;

// A text cell comes back unchanged and a numeric cell goes through jsNumber, so both kinds compare
// against a string. The at() calls throw on a missing row or column instead of reading past the
// end.
std::string cell(const Table& t, size_t r, size_t c) {
  const Cell& v = t.rows.at(r).at(c);
  return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : jsNumber(std::get<double>(v));
}

// The lengths form a chain: 131.44 plus the base allowance of 5 is 136.44, and taking off the
// inner circle cut of 10.058 leaves 126.383 (the last digit comes from unrounded values). The
// widths start from a circumference of 600 over 32 gores, 18.75, plus the lap of 0.40 on both
// sides, 19.55.
TEST(HeadTypes, GoreWorkedExampleInInches) {
  const Result r = runManual("h1", {});
  EXPECT_TRUE(r.solid);
  const std::vector<std::pair<std::string, std::string>> rows{
      {"Total gore length", "131.44"},
      {"Inner circle cut length", "10.058"},
      {"Total gore length (incl. large-end allowance)", "136.44"},
      {"Cut gore length", "126.383"},
      {"Gore large-end width", "18.75"},
      {"Full gore width", "19.55"},
      {"Center width per gore", "1.963"},
      {"Hole spacing", "12.638"},
      {"Holes per gore", "19"},
      {"Small-end centered hole", "2.00"},
  };
  // The spacing is the cut length over ten hole divisions, 126.383 / 10 = 12.638. Ten divisions
  // give nine rows of two holes, and the centered small-end hole makes 19.
  for (const auto& [name, value] : rows)
    EXPECT_EQ(keyRow(r, name).value, value) << name;
  // One entry for each of the 15 segments; the full table has 16 rows because it lists the
  // boundaries between segments, including both ends.
  ASSERT_EQ(r.list.size(), 15u);
  EXPECT_EQ(r.list[0].label, "Band 1 segment");
  // rfind with position 0 tests that the text starts with this prefix. The first band already
  // carries the whole 131.44, so the lengths accumulate towards the base.
  EXPECT_EQ(r.list[0].detail.rfind("Axial segment length · cumulative added length 131.44", 0), 0u);
  ASSERT_EQ(r.tables.size(), 2u);
  const Table& all = r.tables[0];
  EXPECT_EQ(all.title, "All data");
  ASSERT_EQ(all.rows.size(), 16u);
  EXPECT_EQ(cell(all, 0, 1), "0.40");
  EXPECT_EQ(cell(all, 15, 3), "0");
  const Table& holes = r.tables[1];
  EXPECT_EQ(holes.title, "Hole locations (two holes per row, same on both sides)");
  EXPECT_FALSE(holes.open) << "open in the cut view only";
  // Nine pair rows and the centered hole. The first row sits at 1.40 and each next one 12.638
  // further, so the ninth is at 1.40 + 8 · 12.638 = 102.506.
  ASSERT_EQ(holes.rows.size(), 10u);
  EXPECT_EQ(cell(holes, 0, 0), "1");
  EXPECT_EQ(cell(holes, 0, 1), "1.40");
  EXPECT_EQ(cell(holes, 8, 1), "102.506");
  EXPECT_EQ(cell(holes, 0, 3), "1.40");
  EXPECT_EQ(cell(holes, 9, 0), "Small end, centered");
  EXPECT_EQ(cell(holes, 9, 2), "2.00");
  EXPECT_EQ(cell(holes, 9, 3), "—");
  EXPECT_EQ(cell(holes, 9, 4), "1 hole, centered");
  EXPECT_EQ(r.figName, "Single gore cut");
  EXPECT_EQ(r.figData.kind(), GoreFigure::KIND);
  // The piece is always the cut gore with its holes, whatever view is shown.
  ASSERT_EQ(r.cutPieces.size(), 1u);
  EXPECT_EQ(r.cutPieces[0].id, "gore");
  EXPECT_EQ(r.cutPieces[0].label, "Head single gore cut piece");
  EXPECT_EQ(r.cutPieces[0].perComponent, 32);
  // The outline and its 19 holes, 20 shapes in all.
  EXPECT_EQ(r.cutPieces[0].geo.size(), 20u);
  EXPECT_EQ(r.cutGeo.size(), 2u) << "the original gore and its apex cut line";
}

// The cut view shows the same 20 shapes that the cut piece holds, and opens the hole table that
// stays folded in the default view.
TEST(HeadTypes, CutGoreViewAndNoHoles) {
  const Result cut = runManual("h1", {{"h1_view", "Cut gore"}});
  EXPECT_EQ(cut.figName, "Cut gore (inner circle cut · large-end allowance · punching)");
  EXPECT_EQ(cut.figData.kind(), GoreCutFigure::KIND);
  EXPECT_EQ(cut.cutGeo.size(), 20u);
  EXPECT_TRUE(cut.tables[1].open);
  // Zero hole divisions or a zero hole diameter is enough, each by itself, to switch off punching
  // altogether. The hole table and the spacing row disappear, and the piece keeps only its
  // outline, without even the centered small-end hole.
  for (const Values& none : {Values{{"h1_hn", "0"}}, Values{{"h1_hd", "0"}}}) {
    const Result r = runManual("h1", none);
    EXPECT_EQ(r.tables.size(), 1u);
    for (const auto& k : r.key)
      EXPECT_NE(k.name, "Hole spacing");
    EXPECT_EQ(r.cutPieces[0].geo.size(), 1u);
  }
  const Result plain = runManual("h1", {{"h1_view", "Cut gore"}, {"h1_hn", "0"}});
  EXPECT_EQ(plain.figName, "Cut gore (inner circle cut · large-end allowance)");
  // No apex hole: the cut gore starts at the pole.
  EXPECT_EQ(keyRow(runManual("h1", {{"h1_15_hole", "0"}}), "Inner circle cut length").value, "0.00");
}

// The lines with a segment count in their id belong to that count alone, while h1_ext and the hole
// fields are shared by all counts. The list is compared in order because the page shows it that
// way, and the indices checked below rely on it: 2 is h1_12_C, 7 is h1_12_st and 8 is h1_12_sf.
TEST(HeadTypes, SegmentCountChoosesItsFieldsAndDefaults) {
  const Values v{{"h1_n", "12"}};
  const auto fields = fieldsOf("h1", CalcInput{v, Unit::Mm, FabMode::Manual});
  ASSERT_TRUE(fields);
  std::vector<std::string> ids;
  for (const auto& f : *fields)
    ids.push_back(f.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"h1_n", "h1_view", "h1_12_C", "h1_12_h", "h1_12_N", "h1_12_a",
                                           "h1_12_hole", "h1_12_st", "h1_12_sf", "h1_12_nw", "h1_ext",
                                           "h1_hd", "h1_hn", "h1_hg", "h1_ht"}));
  EXPECT_EQ((*fields)[2].def, 299);
  EXPECT_EQ((*fields)[7].def, 0.05);
  EXPECT_EQ((*fields)[8].def, 3);
  const Result r = runManual("h1", v, 1);
  EXPECT_EQ(r.list.size(), 12u);
}

// Fields that a case does not type keep their defaults, and these show up in the sentences. With a
// lap of -0.1 the taper trim is reported as 0.00, its default, so the negative lap is what gets
// refused.
TEST(HeadTypes, GoreChecksInOrder) {
  const std::string allowance = "Large-end allowance, hole diameter, hole divisions, hole edge distance and "
                                "small-end center hole distance from end cannot be negative.";
  // The taper trim may not pass the lap, so 0.50 against the default 0.40 is refused. Segment 1 is
  // 9.989 long before stretching, and an allowance of -20 makes that -10.011. The opening diameter
  // is 600/π = 190.986, which a hole of 200 exceeds.
  expectRefusals(
      "h1",
      {
          {{{"h1_15_C", "0"}},
           "Dimensions don't match",
           "Circumference and arc height must be positive; gores must be at least 3."},
          {{{"h1_15_N", "2"}},
           "Dimensions don't match",
           "Circumference and arc height must be positive; gores must be at least 3."},
          {{{"h1_15_N", "2001"}},
           "Gore count is too large",
           "Gore count max 2000, you entered 2001. Probably a typo in the number of digits."},
          {{{"h1_hn", "201"}},
           "Hole divisions is too large",
           "Hole divisions max 200, you entered 201. Probably a typo in the number of digits."},
          {{{"h1_ext", "-1"}}, "Invalid allowance / punching", allowance},
          {{{"h1_ht", "-0.5"}}, "Invalid allowance / punching", allowance},
          {{{"h1_15_hole", "-2"}},
           "Invalid apex hole",
           "Apex hole diameter cannot be negative. Enter 0 for no polar cap."},
          {{{"h1_15_nw", "0.5"}},
           "Invalid lap / taper trim",
           "Side seam lap and apex end taper trim cannot be negative, and the taper trim cannot be "
           "more than the side seam lap 0.40 (you entered 0.50)."},
          {{{"h1_15_a", "-0.1"}},
           "Invalid lap / taper trim",
           "Side seam lap and apex end taper trim cannot be negative, and the taper trim cannot be "
           "more than the side seam lap -0.10 (you entered 0.00)."},
          {{{"h1_15_st", "-20"}},
           "Stretch allowance too small",
           "Segment stretch allowance -20.00 leaves segment 1 a length of -10.011; every segment "
           "must stay longer than 0."},
          {{{"h1_15_hole", "200"}},
           "Inner circle diameter too large",
           "Inner circle diameter 200.00 already exceeds the tank opening diameter 190.986, so the "
           "polar cap hole cannot be cut. Enter 0 for no polar cap."},
          {{{"h1_n", "11"}}, "Invalid segment count", "Meridional segments must be 10, 12, 15, 18 or 20."},
      });
}

// A hole exactly as wide as the base with no extension leaves nothing to cut.
TEST(HeadTypes, HoleAsWideAsTheBaseLeavesNoGore) {
  // A circumference of 200π gives a base diameter of 200, equal to the hole rather than below it,
  // so this reaches a different sentence from the hole that exceeds the opening. The value is
  // passed as a number, since a typed decimal would round π and miss the exact match.
  const Result r =
      calcManual("h1", {{"h1_15_C", 200 * 3.141592653589793}, {"h1_15_hole", 200}, {"h1_ext", 0}});
  ASSERT_TRUE(r.err);
  EXPECT_EQ(r.err->title, "Inner circle diameter too large");
  EXPECT_EQ(r.err->message,
            "Inner circle diameter 200.00 reaches the tank opening diameter 200.00 and leaves no "
            "gore to cut. Make it smaller, add a base skirt extension, or enter 0 for no polar cap.");
  // Only the extension differs: its default adds a strip below the base, and that strip is the
  // gore that remains.
  EXPECT_FALSE(calcManual("h1", {{"h1_15_C", 200 * 3.141592653589793}, {"h1_15_hole", 200}}).err)
      << "with the base extension there is a gore to cut";
}

// An inset below half the hole diameter would put every row's holes through the side edge.
TEST(HeadTypes, EdgeInsetTooSmallPunchesNoRow) {
  // The zero distance for the small-end hole matters as well, because the centered hole does not
  // depend on the side inset and would otherwise remain. The hole divisions keep their default, so
  // the table is still there and explains each empty row.
  const Result r = runManual("h1", {{"h1_hg", "0.1"}, {"h1_ht", "0"}});
  EXPECT_EQ(keyRow(r, "Holes per gore").value, "0");
  for (size_t i = 0; i < r.tables[1].rows.size(); ++i)
    EXPECT_NE(cell(r.tables[1], i, 0).find(" (too narrow, no holes)"), std::string::npos) << i;
  EXPECT_EQ(r.cutPieces[0].geo.size(), 1u);
}

// One number field, h2_v, serves both methods, and h2_by decides how it is read and labelled. As a
// circumference, 100 gives a diameter of 31.831 and an area of 100² / 4π = 795.775; as a diameter,
// it gives a circumference of 314.159.
TEST(HeadTypes, FullCircleBothMethods) {
  const Result c = runManual("h2", {});
  EXPECT_FALSE(c.solid);
  EXPECT_EQ(keyRow(c, "Diameter").value, "31.831");
  EXPECT_EQ(keyRow(c, "Circumference").value, "100.00");
  EXPECT_EQ(keyRow(c, "Radius").value, "15.915");
  EXPECT_EQ(keyRow(c, "Area").value, "795.775");
  EXPECT_EQ(keyRow(c, "Area").unit, "in²");
  ASSERT_EQ(c.cutGeo.size(), 1u);
  ASSERT_TRUE(c.cutGeo[0].circ);
  // The drawn radius is 50/π in the entered unit and unrounded, unlike the 15.915 shown in the
  // row.
  EXPECT_NEAR(c.cutGeo[0].circ->r, 50 / 3.141592653589793, 1e-12);
  ASSERT_EQ(c.cutPieces.size(), 1u);
  EXPECT_EQ(c.cutPieces[0].id, "circle");
  EXPECT_EQ(c.cutPieces[0].label, "Full circle");
  EXPECT_EQ(c.figName, "Full circle (round blank)");
  const Result d = runManual("h2", {{"h2_by", "By diameter"}});
  EXPECT_EQ(keyRow(d, "Circumference").value, "314.159");
  EXPECT_EQ(keyRow(d, "Diameter").value, "100.00");
  const Values byD{{"h2_by", "By diameter"}};
  EXPECT_EQ(fieldsOf("h2", CalcInput{byD, Unit::Mm, FabMode::Manual})->at(1).label, "Diameter");
  EXPECT_EQ(fieldsOf("h2", CalcInput{{}, Unit::Mm, FabMode::Manual})->at(1).label, "Circumference");
  expectRefusals("h2",
                 {{{{"h2_v", "0"}}, "Invalid value", "Circumference or diameter must be greater than 0."},
                  {{{"h2_v", "-3"}}, "Invalid value", "Circumference or diameter must be greater than 0."}});
}

// The area is in square units: a disc 2 m across (over three million mm²) is not an unreasonable number.
TEST(HeadTypes, LargeDiscAreaIsNoMagnitudeError) {
  // A diameter of 2000 gives π · 1000² = 3141592.65, shown with one decimal in millimetres.
  const Result r = runManual("h2", {{"h2_by", "By diameter"}, {"h2_v", "2000"}}, 1);
  EXPECT_EQ(keyRow(r, "Area").value, "3141592.7");
  EXPECT_EQ(keyRow(r, "Area").unit, "mm²");
  // The magnitude check still applies to the result: a diameter of two million millimetres is
  // refused.
  const Result huge = calcManual("h2", {{"h2_by", "By diameter"}, {"h2_v", "2000000"}}, 1);
  ASSERT_TRUE(huge.err);
  EXPECT_EQ(huge.err->title, "Number is unreasonably large");
}

} // namespace
} // namespace pf
