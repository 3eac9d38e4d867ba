// The reducer types' results: every check of r1 and r2 in its order with its exact sentence, the reference
// rows, and the pieces a split reducer is cut into.
#include "base/js_number.hpp"
#include "catalog/compute.hpp"
#include "catalog/reducer_figure.hpp"
#include "kernel/geometry_helpers.hpp"

#include <gtest/gtest.h>

#include <string>

namespace pf {
namespace {

// Hands back a refusal as it is, for the cases that expect one; run below records a failure for
// it.
Result calc(const std::string& key, const Values& vals, int unit = 0) {
  CalcInput in{vals, unitAt(unit), FabMode::Manual};
  return calcOutput(key, in);
}

Result run(const std::string& key, const Values& vals, int unit = 0) {
  Result r = calc(key, vals, unit);
  // ASSERT macros cannot be used in a function that returns a value, so this only records the
  // failure. The streamed text is evaluated on failure alone, so the error is not read when there
  // is none.
  EXPECT_FALSE(r.err) << r.err->title << ": " << r.err->message;
  return r;
}

// The reference leads into r, so r must outlive it. A missing row is recorded as a failure without
// ending the test.
const KeyRow& row(const Result& r, const std::string& name) {
  for (const auto& k : r.key)
    if (k.name == name) return k;
  // Static, so that the reference is still valid after the return and the caller's comparisons can
  // go on.
  static const KeyRow none{"missing", "", "", false, {}};
  ADD_FAILURE() << "no key row " << name;
  return none;
}

struct Bad {
  std::string key;
  Values vals;
  std::string title, message;
};

void expectErrors(const std::vector<Bad>& cases) {
  for (const auto& c : cases) {
    // Several cases share a title, so the trace names the key and the values entered instead.
    std::string what = c.key;
    for (const auto& [id, v] : c.vals)
      what += " " + id + "=" + v.dump();
    SCOPED_TRACE(what);
    const Result r = calc(c.key, c.vals);
    ASSERT_TRUE(r.err);
    EXPECT_EQ(r.err->title, c.title);
    EXPECT_EQ(r.err->message, c.message);
    // A refused entry must not leave a cut line behind.
    EXPECT_TRUE(r.cutGeo.empty());
  }
}

// Circumferences of 100 and 60 give 40 ÷ 2π = 6.366, the limit quoted in the offset messages.
const double DR = 40 / (2 * PI); // the radius difference of the default ends

TEST(ReducerTypes, UniversalReducerChecksInOrder) {
  const std::string dims =
      "Large circumference must be greater than small circumference, and all three values "
      "must be positive.";
  const std::string pieces = "Circumferential pieces must be an integer greater than 0.";
  // Where a case breaks two rules, the expected title shows which check comes first: dimensions
  // before the number of pieces, offset before allowance. The offset is limited in both
  // directions, so -6.5 is refused just like 7.
  expectErrors({
      {"r1", {{"r1_Cs", "100"}}, "Dimensions don't match", dims},
      {"r1", {{"r1_h", "0"}, {"r1_parts", "0"}}, "Dimensions don't match", dims},
      {"r1", {{"r1_parts", "0"}}, "Invalid circumferential division", pieces},
      {"r1",
       {{"r1_parts", "25"}},
       "Circumferential pieces is too large",
       "Circumferential pieces max 24, you entered 25. Probably a typo in the number of digits."},
      {"r1",
       {{"r1_parts", "2.5"}},
       "Quantity must be a whole number",
       "Copies, gores, holes and view index cannot be decimals. Please edit your input."},
      {"r1",
       {{"r1_mode", "two"}, {"r1_etwo", "7"}, {"r1_ab", "-1"}},
       "Outer offset out of range",
       "Outer offset can be at most 6.366 (difference of the large and small end radii; any larger and it "
       "passes "
       "the vertical point of the lower pipe, so it is no longer a reducer); convert any measured excess "
       "using the "
       "original table's convention before entering. You entered 7.00."},
      {"r1",
       {{"r1_mode", "obl"}, {"r1_eobl", "-6.5"}},
       "Outer offset out of range",
       "Outer offset can be at most 6.366 (difference of the large and small end radii; any larger and it "
       "passes "
       "the vertical point of the lower pipe, so it is no longer a reducer); convert any measured excess "
       "using the "
       "original table's convention before entering. You entered -6.50."},
      {"r1",
       {{"r1_ab", "-1"}},
       "Invalid allowance",
       "Large-end allowance, small-end allowance, and circumferential seam lap cannot be negative."},
      // The shortest small-end line is 37.5 (one unit in the last place more as computed): collar + lap equal
      // to it does not fit.
      {"r1",
       {{"r1_as", "35"}, {"r1_lap", "2.5"}},
       "Small-end allowance too large",
       "The shortest radial line at the small end is only 37.50, small-end allowance + lap = 37.50 does not "
       "fit."},
  });
  // An offset of exactly the radius difference is the concentric reducer; a little more is refused.
  EXPECT_FALSE(calc("r1", {{"r1_mode", "two"}, {"r1_etwo", jsNumber(DR)}}).err);
  EXPECT_TRUE(calc("r1", {{"r1_mode", "two"}, {"r1_etwo", jsNumber(DR + 0.001)}}).err);
  // 34.99 + 2.5 = 37.49 stays just under the shortest line of 37.50, so the entry is accepted.
  EXPECT_FALSE(calc("r1", {{"r1_as", "34.99"}, {"r1_lap", "2.5"}}).err);
}

TEST(ReducerTypes, TriangulatedReducerChecksInOrder) {
  const std::string division = "The triangulation method unfolds into 24 divisions, so the number of "
                               "circumference splits must divide 24 "
                               "evenly (1, 2, 3, 4, 6, 8, 12, 24). You entered ";
  // Equal circumferences, 60 and 60, are already refused. An offset of -7 together with 5 pieces
  // is refused for the offset, so that check runs before the division. Here 0 pieces gets the same
  // sentence as 5, with the entered number at its end.
  expectErrors({
      {"r2",
       {{"r2_Cb", "60"}},
       "Dimensions don't match",
       "Large circumference must be greater than small circumference, and vertical height must be positive."},
      {"r2",
       {{"r2_e", "-7"}, {"r2_parts", "5"}},
       "Outer offset out of range",
       "Outer offset can be at most 6.366 (difference between large and small radii); you entered -7.00."},
      {"r2", {{"r2_parts", "5"}}, "Invalid circumferential division", division + "5."},
      {"r2", {{"r2_parts", "0"}}, "Invalid circumferential division", division + "0."},
      {"r2",
       {{"r2_lap", "-0.5"}},
       "Invalid allowance",
       "Large-end allowance, small-end allowance, and circumferential seam lap cannot be negative."},
      // So flat that the arc bases outgrow line + diagonal: the triangles cannot close.
      {"r2",
       {{"r2_h", "0.001"}},
       "Reducer too flat to triangulate",
       "The true-length lines are too short for the 24 triangles of the layout to close; increase the "
       "vertical "
       "height."},
  });
  // These are all the divisors of 24, so each piece takes a whole number of divisions.
  for (const char* parts : {"1", "2", "3", "4", "6", "8", "12", "24"})
    EXPECT_FALSE(calc("r2", {{"r2_parts", parts}}).err) << parts;
}

TEST(ReducerTypes, UniversalReducerReferenceRows) {
  const Result r = run("r1", {}, 1);
  EXPECT_TRUE(r.solid);
  EXPECT_EQ(row(r, "Concentric reducer offset").value, "6.4");
  EXPECT_EQ(row(r, "Circumferential pieces").value, "1 pcs");
  EXPECT_EQ(row(r, "Circumferential pieces").unit, NU);
  // The chord step keeps its value and says what it is: the straight chord of the round end.
  const KeyRow& mid = row(r, "Mid-cut length");
  // The round is divided into 16, so the chord at the large end is 2 × 15.915 × sin(11.25°) = 6.2.
  // The small end, with radius 9.549, gives 3.7 below.
  EXPECT_EQ(mid.value, "6.2");
  EXPECT_TRUE(mid.hl);
  EXPECT_NE(mid.desc.find("Straight chord"), std::string::npos);
  EXPECT_EQ(row(r, "Small-end chord step").value, "3.7");
  // The height to the apex follows from the ratio of the ends: 25 × 100 ÷ (100 − 60) = 62.5, and
  // 60 ÷ 100 of that, 37.5, for the small end.
  EXPECT_EQ(row(r, "Large apex height").value, "62.5");
  EXPECT_EQ(row(r, "Small apex height").value, "37.5");
  // Nine rows cover half the round, 0° to 180° in steps of 22.5°.
  ASSERT_EQ(r.list.size(), 9u);
  EXPECT_EQ(r.list[0].label, "Large-end length 1 / Small-end length 1");
  // At 0° the element is the vertical side, 62.5 − 37.5 = 25 net. Both lines are measured from the
  // apex, so an allowance of 5 lengthens the large-end line to 67.5 but shortens the small-end
  // line to 32.5.
  EXPECT_EQ(r.list[0].detail, "0.0° · Net length 25.0 · With allowance 67.5 / 32.5");
  EXPECT_EQ(r.list[8].detail.rfind("180.0° · ", 0), 0u);
  // Opposite the vertical side the large end lies a full diameter, 31.83, away: √(62.5² + 31.83²)
  // = 70.1. The small end gives √(37.5² + 19.10²) = 42.1.
  EXPECT_EQ(r.list[8].value, "70.1");
  EXPECT_EQ(r.list[8].value2, "42.1");
  ASSERT_TRUE(r.table);
  EXPECT_EQ(r.table->head.size(), 7u);
  EXPECT_EQ(r.table->rows.size(), 9u);
  ASSERT_EQ(r.cutPieces.size(), 1u);
  EXPECT_EQ(r.cutPieces[0].id, "shell");
  EXPECT_EQ(r.cutPieces[0].label, "Reducer flat pattern");
  EXPECT_EQ(r.figName, "Reducer flat pattern (incl. allowances and lap)");
  const auto* fig = r.figData.as<ReducerFigure>();
  ASSERT_NE(fig, nullptr);
  // Dividing by RAD turns radians into degrees.
  EXPECT_NEAR(fig->m.totalAngle / RAD, 85.21, 5e-3);
  ASSERT_EQ(r.cutGeo.size(), 1u);
  EXPECT_EQ(row(r, "Material bounding box").value, "95.0 × 52.9");

  // Split: the pieces for nesting, while the cut line of the result stays the whole piece.
  const Result s = run("r1", {{"r1_parts", "4"}}, 1);
  ASSERT_EQ(s.cutPieces.size(), 4u);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(s.cutPieces[static_cast<size_t>(k)].id, "shell-" + std::to_string(k + 1));
    EXPECT_EQ(s.cutPieces[static_cast<size_t>(k)].label,
              "Reducer flat pattern piece " + std::to_string(k + 1) + "/4");
  }
  EXPECT_EQ(s.figName, "Reducer flat pattern (incl. allowances and lap · 4 pcs)");
  EXPECT_EQ(s.cutGeo, r.cutGeo);
  EXPECT_EQ(row(s, "Circumferential pieces").value, "4 pcs");

  // Concentric: every element the same, the exact cone angle.
  const Result c = run("r1", {{"r1_mode", "con"}}, 1);
  // With the apex over the centre every element has the same length, √(62.5² + 15.915²) = 64.5.
  EXPECT_EQ(c.list[0].value, c.list[8].value);
  EXPECT_EQ(c.list[0].value, "64.5");
}

TEST(ReducerTypes, TriangulatedReducerReferenceRows) {
  const Result r = run("r2", {}, 1);
  EXPECT_EQ(row(r, "Offset").value, "6.4");
  // At one decimal the arc and the chord of a division read the same: 100 ÷ 24 = 4.17 and 2 ×
  // 15.915 × sin(7.5°) = 4.155 both show as 4.2.
  EXPECT_EQ(row(r, "Large end, 24 divisions").value, "4.2");
  EXPECT_EQ(row(r, "Small end, 24 divisions").value, "2.5");
  ASSERT_EQ(r.tables.size(), 2u);
  EXPECT_EQ(r.tables[0].title, "True-length lines (large k → small k)");
  // Steps of 15° put 13 points on half the round, 0° and 180° included. That makes 13 lines and,
  // with one between each neighbouring pair, 12 diagonals.
  ASSERT_EQ(r.tables[0].rows.size(), 13u);
  EXPECT_EQ(std::get<std::string>(r.tables[0].rows[12][1]), "180°");
  EXPECT_EQ(std::get<std::string>(r.tables[0].rows[12][2]), "80.0"); // the vertical side is the height
  EXPECT_EQ(std::get<std::string>(r.tables[0].rows[12][3]), "90.0");
  EXPECT_EQ(r.tables[1].title, "Diagonals (large k → small k+1)");
  ASSERT_EQ(r.tables[1].rows.size(), 12u);
  EXPECT_EQ(std::get<std::string>(r.tables[1].rows[0][1]), "Large 1 to small 2");
  EXPECT_EQ(r.cutPieces.size(), 1u);
  EXPECT_EQ(r.cutPieces[0].label, "Triangulation reducer flat pattern");

  const Result s = run("r2", {{"r2_parts", "2"}}, 1);
  ASSERT_EQ(s.cutPieces.size(), 2u);
  EXPECT_EQ(s.cutPieces[1].id, "shell-2");
  EXPECT_EQ(s.cutPieces[1].label, "Triangulation flat pattern, piece 2/2");
  EXPECT_EQ(s.figName, "Triangulation flat pattern (with allowance and lap · 2 pcs)");
  // Two pieces of 13 large and 13 small points, each with a lap on both seams.
  for (const auto& p : s.cutPieces) {
    ASSERT_EQ(p.geo.size(), 1u);
    // Half of the 24 divisions is 12, which takes 13 points on each end, 26 in all. The lap on
    // each seam adds two more, 4 for the piece.
    EXPECT_EQ(p.geo[0].points.size(), 26u + 4);
  }
}

} // namespace
} // namespace pf
