// The cone types' results: every check of r3, r5 and r7 in its order with its exact sentence (with the
// mended slant check), the course list as typed, and the reference rows, pieces and tables.
#include "base/js_number.hpp"
#include "base/number_format.hpp"
#include "catalog/compute.hpp"
#include "catalog/cone_figure.hpp"
#include "kernel/geometry_helpers.hpp"

#include <gtest/gtest.h>

#include <string>

namespace pf {
namespace {

// Returns the Result with its error, if there is one, for the tests that expect a refusal; run
// below is the variant for inputs that must succeed.
Result calc(const std::string& key, const Values& vals, int unit = 0) {
  CalcInput in{vals, unitAt(unit), FabMode::Manual};
  return calcOutput(key, in);
}

// EXPECT is used because gtest's ASSERT macros need a function returning void. After a failure the
// Result is still handed back, so the caller goes on and may report further mismatches caused by
// the same error.
Result run(const std::string& key, const Values& vals, int unit = 0) {
  Result r = calc(key, vals, unit);
  EXPECT_FALSE(r.err) << r.err->title << ": " << r.err->message;
  return r;
}

// Finds a key row by its exact name and takes the first match. The reference points into r.key, so
// the Result must outlive it; the tests keep theirs in named variables for this reason.
const KeyRow& row(const Result& r, const std::string& name) {
  for (const auto& k : r.key)
    if (k.name == name) return k;
  // Static, so that the returned reference stays valid after the call. A missing name fails the
  // test through ADD_FAILURE, and the caller then compares against an empty value instead of
  // crashing.
  static const KeyRow none{"missing", "", "", false, {}};
  ADD_FAILURE() << "no key row " << name;
  return none;
}

// Gives a cell as text whichever type it holds, with numbers written through jsNumber. The checked
// at() throws on a row or column that does not exist, so a table that is too short fails the test
// and is not read out of bounds.
std::string cell(const Table& t, size_t r, size_t c) {
  const Cell& v = t.rows.at(r).at(c);
  return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : jsNumber(std::get<double>(v));
}

struct Bad {
  std::string key;
  Values vals;
  std::string title, message;
};

// Both title and message must match to the letter. The ASSERT returns from this helper only, which
// skips the remaining rows while the calling test carries on after the call.
void expectErrors(const std::vector<Bad>& cases) {
  for (const auto& c : cases) {
    std::string what = c.key;
    for (const auto& [id, v] : c.vals)
      what += " " + id + "=" + v.dump();
    // Attaches the key and the typed values to any failure up to the end of this iteration.
    // Without it, a mismatch would point at the same line for the whole table.
    SCOPED_TRACE(what);
    const Result r = calc(c.key, c.vals);
    ASSERT_TRUE(r.err);
    EXPECT_EQ(r.err->title, c.title);
    EXPECT_EQ(r.err->message, c.message);
  }
}

const std::string ALLOWANCE =
    "Large-end allowance, small-end allowance, and circumferential seam lap cannot be negative.";

TEST(ConeTypes, ConeReducerChecksInOrder) {
  const std::string dims =
      "Large-end circumference must be greater than small-end circumference; slant length "
      "and number of parts must be positive.";
  // The rows for r3_c show an open interval: 0 and the full slant of 30 are both refused. The row
  // with a slant of 9 also lowers r3_c to 5, so the first segment still fits inside the shorter
  // slant and only the slant itself is wrong.
  expectErrors({
      {"r3", {{"r3_Cs", "300"}}, "Dimensions don't match", dims},
      {"r3", {{"r3_p", "0"}}, "Dimensions don't match", dims},
      // A slant shorter than the radius difference would develop a 382° fan.
      {"r3",
       {{"r3_L", "9"}, {"r3_c", "5"}},
       "Slant length too short",
       "Slant length must be greater than 9.549, the difference of the large-end and small-end radii; a "
       "shorter "
       "slant cannot join the two ends (you entered 9.00)."},
      {"r3",
       {{"r3_p", "501"}},
       "Number of parts is too large",
       "Number of parts max 500, you entered 501. Probably a typo in the number of digits."},
      {"r3",
       {{"r3_sheets", "0"}},
       "Invalid circumferential division",
       "Circumferential pieces must be an integer greater than 0."},
      {"r3",
       {{"r3_sheets", "25"}},
       "Circumferential pieces is too large",
       "Circumferential pieces max 24, you entered 25. Probably a typo in the number of digits."},
      {"r3",
       {{"r3_c", "30"}},
       "Invalid first segment slant length",
       "First segment slant length must be greater than 0 and less than the actual slant length 30.00 (you "
       "entered 30.00)."},
      {"r3",
       {{"r3_c", "0"}},
       "Invalid first segment slant length",
       "First segment slant length must be greater than 0 and less than the actual slant length 30.00 (you "
       "entered 0.00)."},
      {"r3", {{"r3_ab", "-1"}}, "Invalid allowance", ALLOWANCE},
      {"r3",
       {{"r3_as", "117.5"}},
       "Small-end allowance too large",
       "Small r is only 120.00, small-end allowance + lap = 120.00 does not fit."},
      // Nearly flat: the fan is almost a full turn and its laps would meet.
      {"r3",
       {{"r3_L", "9.6"}, {"r3_c", "5"}, {"r3_lap", "5"}},
       "Seam laps overlap",
       "The flat pattern with its seam laps would reach past a full circle and overlap itself; reduce the "
       "seam "
       "lap or make the cone steeper."},
  });
  // The ends differ by 300 - 240 = 60, so a slant of 9.6 opens the fan to 60 / 9.6 = 6.25 rad,
  // about 358.1°. At the small radius of 240 / 6.25 = 38.4 the gap left is about 1.27. The lap of
  // 5 in the last row above cannot fit there; 0.2 can.
  EXPECT_FALSE(calc("r3", {{"r3_L", "9.6"}, {"r3_c", "5"}, {"r3_lap", "0.2"}}).err);
}

TEST(ConeTypes, MultiCourseConeChecksInOrder) {
  std::string many;
  // Builds 61 items of "1", one more than the limit of 60. The count is refused before the sum is
  // compared with the total slant, which 61 would not match either.
  for (int i = 0; i < 61; ++i)
    many += i ? ", 1" : "1";
  const std::string lengths = "Each band slant length must be a positive number, separated by commas.";
  // "300, -300, 1000" adds up to the total slant of 1000, so its sign alone is at fault. In "300
  // 1/2" the blank separates two items and "1/2" is not accepted as one. The row with both r5_k
  // and r5_n at 201 shows that bands are checked before pieces.
  expectErrors({
      {"r5",
       {{"r5_Cb", "600"}},
       "Dimensions don't match",
       "Large-end circumference must be greater than small-end circumference; bands and pieces must be at "
       "least "
       "1."},
      {"r5",
       {{"r5_n", "0"}},
       "Dimensions don't match",
       "Large-end circumference must be greater than small-end circumference; bands and pieces must be at "
       "least "
       "1."},
      {"r5",
       {{"r5_k", "201"}, {"r5_n", "201"}},
       "Bands is too large",
       "Bands max 200, you entered 201. Probably a typo in the number of digits."},
      {"r5",
       {{"r5_n", "201"}},
       "Pieces is too large",
       "Pieces max 200, you entered 201. Probably a typo in the number of digits."},
      {"r5",
       {{"r5_L", "150"}},
       "Slant length too short",
       "Total slant length must be greater than 159.155, the difference of the large-end and small-end "
       "radii; a "
       "shorter slant cannot join the two ends (you entered 150.00)."},
      {"r5", {{"r5_cs", "300, abc, 700"}}, "Invalid band slant lengths", lengths},
      {"r5", {{"r5_cs", "300, -300, 1000"}}, "Invalid band slant lengths", lengths},
      {"r5", {{"r5_cs", "300, 1e3"}}, "Invalid band slant lengths", lengths},
      {"r5", {{"r5_cs", "300 1/2"}}, "Invalid band slant lengths", lengths},
      {"r5",
       {{"r5_cs", many}},
       "Too many bands",
       "Maximum 60 (currently 61 entered). Too many bands are too heavy to calculate on a phone and cannot "
       "be "
       "pasted."},
      {"r5",
       {{"r5_cs", "300 300 300"}},
       "Band slant lengths do not add up to total slant length",
       "Total 900.00, total slant length 1000.00. If they differ, the last band will not meet the small "
       "end."},
      {"r5", {{"r5_lap", "-2"}}, "Invalid allowance", ALLOWANCE},
      {"r5",
       {{"r5_as", "646"}},
       "Small-end allowance too large",
       "Band 10 small-end flat radius is only 648.00; small-end allowance + lap does not fit."},
  });
}

TEST(ConeTypes, CourseListAsTyped) {
  // Commas, the full-width comma, blanks and tabs all separate; empty items drop out.
  for (const char* text : {"300, 300, 400", "300 300 400", "300，300,\t400", " ,300,, 300 400 ,"}) {
    SCOPED_TRACE(text);
    // The list replaces the band count: the default cone has ten bands, yet three typed lengths
    // give three pieces. The pick of 9 lies beyond them on purpose.
    const Result r = run("r5", {{"r5_cs", text}, {"r5_pick", "9"}}, 1);
    ASSERT_EQ(r.cutPieces.size(), 3u);
    EXPECT_EQ(r.figName, "Band 3 single piece (incl. edge allowance, lap)"); // the pick is clamped to 3
    // Highlighted rows count from 0 while bands count from 1, so band 3 is row 2. The next line
    // reads the typed 400 from that same row.
    EXPECT_EQ(r.tables[0].hl, std::vector<int>{2});
    EXPECT_EQ(cell(r.tables[0], 2, 1), "400.0");
  }
  // A text of blanks only counts as no list and is not an error. The total slant is then shared
  // equally over r5_k bands: 1000 / 4 = 250.0.
  const Result blank = run("r5", {{"r5_cs", "   "}, {"r5_k", "4"}}, 1);
  EXPECT_EQ(blank.cutPieces.size(), 4u);
  EXPECT_EQ(cell(blank.tables[0], 0, 1), "250.0");
}

TEST(ConeTypes, DomeCapChecksInOrder) {
  // The tank radius at full precision, about 294.5003. Typing the rounded 294.50 would stay just
  // below it and would not reach the limit, although the message prints both numbers as 294.50.
  const std::string a = jsNumber(1850.4 / (2 * PI));
  // The two large counts sit one past their limits, 2001 and 201. A pole cap of 700 has a radius
  // of 350, more than the half arc of 306.3, so no length is left for the gores.
  expectErrors({
      {"r7",
       {{"r7_g", "2"}},
       "Dimensions don't match",
       "Tank circumference and rise must be positive; gores at least 3, segments at least 1."},
      {"r7",
       {{"r7_h", "0"}},
       "Dimensions don't match",
       "Tank circumference and rise must be positive; gores at least 3, segments at least 1."},
      {"r7",
       {{"r7_g", "2001"}},
       "circumferential divisions is too large",
       "circumferential divisions max 2000, you entered 2001. Probably a typo in the number of digits."},
      {"r7",
       {{"r7_s", "201"}},
       "arc length divisions is too large",
       "arc length divisions max 200, you entered 201. Probably a typo in the number of digits."},
      {"r7",
       {{"r7_h", a}},
       "Rise out of range",
       "Rise 294.50 has reached the tank radius 294.50, so this is no longer a spherical cap."},
      {"r7", {{"r7_cap", "-1"}}, "Pole cap diameter cannot be negative", "Enter 0 for no pole cap."},
      {"r7",
       {{"r7_cap", "700"}},
       "Pole cap too large",
       "The pole cap radius uses up the entire meridian arc, leaving no gores to divide."},
      {"r7", {{"r7_ab", "-1"}}, "Invalid allowance", ALLOWANCE},
      {"r7",
       {{"r7_as", "18"}},
       "Small-end allowance too large",
       "Band 5 small-end unfolded radius is too small; the small-end allowance + lap does not fit (no "
       "small-end "
       "allowance is kept at the pole)."},
  });
  // Without a pole cap the top ring closes at the pole and keeps no small-end collar, whatever it is.
  EXPECT_FALSE(calc("r7", {{"r7_cap", "0"}, {"r7_as", "18"}}).err);
}

TEST(ConeTypes, ConeReducerReferenceRows) {
  const Result r = run("r3", {}, 1);
  EXPECT_TRUE(r.solid);
  // The fan radii follow from the ends and the slant: (300 - 240) / 30 = 2 rad, so the large
  // radius is 300 / 2 = 150 and the small one 240 / 2 = 120. The 114.59° below is the same 2 rad.
  EXPECT_EQ(row(r, "Large r").value, "150.0");
  EXPECT_EQ(row(r, "Small r").value, "120.0");
  // The straight distance across the fan's ends: 2 × 150 × sin(1 rad) = 252.4, and 2 × 120 × sin(1
  // rad) = 202.0 at the small end.
  EXPECT_EQ(row(r, "Large chord").value, "252.4");
  EXPECT_EQ(row(r, "Small chord").value, "202.0");
  EXPECT_EQ(row(r, "Large r / small r with allowance").value, "155.0 / 115.0");
  // Up to a half turn the inner corners are the lowest points, so the height is 150 - 120 × cos(1
  // rad) = 85.2.
  EXPECT_EQ(row(r, "Full material height (net)").value, "85.2");
  EXPECT_EQ(row(r, "Flat pattern angle").value, "114.59");
  EXPECT_EQ(row(r, "Flat pattern angle").unit, DEG);
  ASSERT_EQ(r.list.size(), 6u);
  // The end circumferences divided into 22 parts: 300 / 22 = 13.6 and, in the next row, 240 / 22 =
  // 10.9.
  EXPECT_EQ(r.list[0].value, "13.6");
  EXPECT_EQ(r.list[1].value, "10.9");
  EXPECT_EQ(r.list[2].value, "40.0");
  // The circumference at the cut, interpolated along the slant: 10 of 30 from the small end gives
  // 240 + 60 × 10 / 30 = 260.
  EXPECT_EQ(r.list[5].value, "260.0");
  EXPECT_EQ(r.list[5].detail, "Cut from small end at 10.0");
  const auto* fig = r.figData.as<ConeFigure>();
  // as gives null when the figure data is of another type, so this must hold before fig is used.
  ASSERT_NE(fig, nullptr);
  // The expected text is taken from the figure's own box, so the printed height and the drawing
  // cannot drift apart.
  EXPECT_EQ(row(r, "Total material height").value, fmtLen(fig->spc.box.h, Unit::Mm));

  // Past a half turn the net height is the fan's own height.
  const Result wide = run("r3", {{"r3_Cb", "600"}, {"r3_Cs", "200"}, {"r3_L", "100"}, {"r3_c", "50"}}, 1);
  // Here the fan opens to (600 - 200) / 100 = 4 rad with a large radius of 150. The outer corners
  // are now the lowest points, so the height is 150 - 150 × cos(2 rad) = 212.4. Using the small
  // radius of 50, as below a half turn, would give only 170.8.
  EXPECT_EQ(row(wide, "Full material height (net)").value, "212.4");

  const Result s = run("r3", {{"r3_sheets", "3"}}, 1);
  ASSERT_EQ(s.cutPieces.size(), 3u);
  EXPECT_EQ(s.cutPieces[2].id, "shell-3");
  EXPECT_EQ(s.cutPieces[2].label, "Concentric reducer fan flat pattern, piece 3/3");
  EXPECT_EQ(s.figName, "Fan-shaped flat pattern (incl. edge allowance, lap · 3 pcs)");
}

TEST(ConeTypes, MultiCourseConeReferenceRows) {
  const Result r = run("r5", {}, 1);
  // The large end of 1648 is shared by 8 pieces, 206.0 in all for one. One band further up, the
  // circumference has dropped by 100 to 1548, which gives 193.5 and must match the next band's
  // lower edge.
  EXPECT_EQ(row(r, "Lower arc per piece").value, "206.0");
  EXPECT_EQ(row(r, "Upper arc per piece").value, "193.5");
  EXPECT_EQ(row(r, "Lower circumference / diameter").value, "1648.0 / 524.6");
  EXPECT_EQ(row(r, "Material per band, top and bottom (net)").value, "103.0");
  ASSERT_EQ(r.cutPieces.size(), 10u);
  // All ten bands are cut, whichever one is picked for viewing. Ids and labels count from 1,
  // unlike the vector.
  for (size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(r.cutPieces[i].id, "band-" + std::to_string(i + 1));
    EXPECT_EQ(r.cutPieces[i].label, "Band " + std::to_string(i + 1) + " single piece");
    EXPECT_EQ(r.cutPieces[i].perComponent, 8);
  }
  ASSERT_EQ(r.tables.size(), 2u);
  EXPECT_EQ(r.tables[1].title, "Band dimensions");
  EXPECT_EQ(cell(r.tables[1], 9, 5), "29.8"); // arcLo / pi of the last course: 93.5 / pi
  EXPECT_EQ(cell(r.tables[1], 9, 6), "25.8"); // 81 / pi
  // Without a pick the geometry shown is that of band 1. With r5_pick at 10 it is the last piece,
  // at index 9, while the list of pieces stays complete.
  EXPECT_EQ(r.cutGeo, r.cutPieces[0].geo);
  const Result last = run("r5", {{"r5_pick", "10"}}, 1);
  EXPECT_EQ(last.cutGeo, last.cutPieces[9].geo);
  EXPECT_EQ(last.figName, "Band 10 single piece (incl. edge allowance, lap)");
}

TEST(ConeTypes, DomeCapReferenceRows) {
  const Result r = run("r7", {}, 1);
  EXPECT_EQ(row(r, "Dome cap large R").value, "634.4");
  EXPECT_EQ(row(r, "Half arc length").value, "306.3");
  // Five segments of 57.3 cover about 286.5 of the 306.3 half arc; the rest lies under the pole
  // cap.
  EXPECT_EQ(row(r, "Arc length per segment").value, "57.3");
  // One segment seen from the sphere's centre: 57.26 / 634.4 = 0.0903 rad, or 5.171°.
  EXPECT_EQ(row(r, "Degrees per division").value, "5.171");
  EXPECT_EQ(row(r, "Degrees per division").unit, DEG);
  ASSERT_EQ(r.cutPieces.size(), 5u);
  EXPECT_EQ(r.cutPieces[4].id, "ring-5");
  EXPECT_EQ(r.cutPieces[4].label, "Band 5 single gore");
  EXPECT_EQ(r.cutPieces[4].perComponent, 22);
  ASSERT_EQ(r.tables.size(), 2u);
  // Five bands have six edges, one row for each edge, so a band lies between two neighbouring
  // rows. That is why two rows are highlighted below: 0 and 1 for band 1, and 4 and 5 for band 5.
  EXPECT_EQ(r.tables[0].rows.size(), 6u);
  EXPECT_EQ(cell(r.tables[0], 5, 2), "20.0");
  EXPECT_EQ(r.tables[0].hl, (std::vector<int>{0, 1}));

  // No pole cap, the top ring inspected: it closes at the pole and keeps no small-end collar.
  const Result pole = run("r7", {{"r7_cap", "0"}, {"r7_pick", "5"}}, 1);
  EXPECT_EQ(row(pole, "Band 5 actual small-end allowance").value, "0.0");
  EXPECT_EQ(row(pole, "Band 5 small-end chord").value, "0.0");
  EXPECT_EQ(pole.figName, "Band 5 single-gore material (incl. allowance, lap)");
  const auto* fig = pole.figData.as<CapFigure>();
  ASSERT_NE(fig, nullptr);
  EXPECT_TRUE(fig->r.pole);
  // The figure's own label rows must state the zero allowance too, in agreement with the key row
  // above.
  EXPECT_EQ(fig->rows[1], (std::pair<std::string, std::string>{"Small-end allowance", "0.0"}));
  EXPECT_EQ(pole.tables[0].hl, (std::vector<int>{4, 5}));
}

} // namespace
} // namespace pf
