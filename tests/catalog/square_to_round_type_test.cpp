// The square-to-round entries' results: the reference rows of both types, the pieces and their table in
// either fabrication mode, and every refusal word for word (with the division count and the far-side
// offset, which are refused here although nothing checked them before).
#include "base/number_format.hpp"
#include "catalog/compute.hpp"
#include "catalog/square_to_round_figure.hpp"

#include <gtest/gtest.h>

#include <string>

namespace pf {
namespace {

// Computes one entry from stored values, with defaults for the rest. unit is an index, 0 for
// inches and 1 for mm, and fab must be a known mode name because the optional is dereferenced
// unchecked.
Result run(const std::string& key, const Values& vals, int unit = 0, const char* fab = "MANUAL") {
  CalcInput in{vals, unitAt(unit), *fabModeNamed(fab)};
  return calcOutput(key, in);
}

// Returns the first key row with this name, or null if there is none. The pointer leads into
// r.key, so r has to outlive it.
const KeyRow* row(const Result& r, const std::string& name) {
  for (const auto& k : r.key)
    if (k.name == name) return &k;
  return nullptr;
}

struct Want {
  std::string name, desc, value;
  bool hl;
};

// Rows are found by name, so their order and any extra rows do not matter. ASSERT_TRUE needs a
// void function and leaves just this helper, so the calling test carries on after a missing row.
void expectKeys(const Result& r, const std::vector<Want>& want) {
  for (const auto& w : want) {
    const KeyRow* k = row(r, w.name);
    ASSERT_TRUE(k) << w.name;
    EXPECT_EQ(k->desc, w.desc) << w.name;
    EXPECT_EQ(k->value, w.value) << w.name;
    EXPECT_EQ(k->hl, w.hl) << w.name;
  }
}

TEST(SquareToRoundEntries, ConcentricDefaults) {
  const Result r = run("s1", {});
  // The message reads r.err, which works because gtest evaluates the streamed part only when the
  // check fails.
  ASSERT_TRUE(r.ok()) << r.err->title << ": " << r.err->message;
  EXPECT_TRUE(r.solid);
  // The figures fit together: 78.54 × 20 = 1570.8 is the circumference of a circle of radius 250,
  // equal to the half length and half width. The triangles therefore stand upright and their
  // bisectors equal the height of 100.
  expectKeys(r, {{"Long triangle perpendicular bisector", "", "100.00", true},
                 {"Wide triangle perpendicular bisector", "", "100.00", true},
                 {"Half length", "", "250.00", false},
                 {"Half width", "", "250.00", false},
                 {"Divisions", "Circumference ÷ 20", "78.54", true},
                 {"Pieces", "Total number of pieces", "2 pcs", true}});
  // The text already ends in pcs, so the row carries NU instead of being left without a unit,
  // which would mark it as a length.
  EXPECT_EQ(row(r, "Pieces")->unit, std::optional<std::string>(NU));
  EXPECT_EQ(row(r, "Square-end corner notch")->desc, "Angle to cut open when length and width form 90°");
  // In UTF-8 the degree sign is the two bytes C2 B0, and back() sees just the last one.
  EXPECT_EQ(row(r, "Square-end corner notch")->value.back(), '\xb0'); // one angle: a square
  EXPECT_EQ(row(r, "Square-end corner notch")->value.find('/'), std::string::npos);
  EXPECT_EQ(row(r, "Material per piece")->desc, "Largest piece: width × height (incl. allowance, lap)");

  // Each value is the distance from a square corner at (250, 250) to a point on the circle 100
  // higher. At 0° the point is (250, 0), giving sqrt(0 + 250² + 100²) = 269.258. At 18° it is
  // (237.76, 77.25), giving 199.977. Steps of 360 / 20 = 18° put six points in the quarter, and
  // the square makes the second half mirror the first.
  const std::vector<std::array<std::string, 3>> list{{"Length direction Longest diagonal", "0°", "269.258"},
                                                     {"Length direction 2nd longest", "18°", "199.977"},
                                                     {"Length direction 3rd longest", "36°", "151.326"},
                                                     {"Width direction 3rd longest", "54°", "151.326"},
                                                     {"Width direction 2nd longest", "72°", "199.977"},
                                                     {"Width direction Longest", "90°", "269.258"}};
  ASSERT_EQ(r.list.size(), list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(r.list[i].label, list[i][0]);
    EXPECT_EQ(r.list[i].detail, list[i][1]);
    EXPECT_EQ(r.list[i].value, list[i][2]);
  }
  ASSERT_EQ(r.tables.size(), 1u);
  EXPECT_EQ(r.tables[0].title, "Material per piece");
  EXPECT_EQ(r.tables[0].head,
            (std::vector<std::string>{"Piece", "Width", "Height", "Round-end marking notches"}));
  ASSERT_EQ(r.tables[0].rows.size(), 2u);
  EXPECT_EQ(std::get<std::string>(r.tables[0].rows[0][3]), "—"); // no marks by hand
  ASSERT_EQ(r.cutPieces.size(), 2u);
  // Piece ids and labels count from 1, while the vector index starts at 0.
  EXPECT_EQ(r.cutPieces[1].id, "piece-2");
  EXPECT_EQ(r.cutPieces[1].label, "Piece 2");
  EXPECT_EQ(r.cutGeo.size(), 2u);
  EXPECT_EQ(r.figName, "2-piece flat pattern · Line layout (manual)");
  EXPECT_EQ(r.fig2Name, "Top view (corner numbering)");
  EXPECT_EQ(r.figData.kind(), "sqPieces");
  EXPECT_EQ(r.fig2Data.kind(), "sq2r");
  // The largest box of the pieces, as the material size of every piece.
  const auto* fig = r.figData.as<SqPiecesFigure>();
  ASSERT_TRUE(fig);
  const auto [w, h] = sqMaterialPerPiece(fig->set);
  // The expected text is rebuilt from the figure's own pieces, so the key row and the drawing
  // cannot drift apart unnoticed.
  EXPECT_EQ(row(r, "Material per piece")->value, fmt(w, 3) + " × " + fmt(h, 3));
  EXPECT_FALSE(fig->notch);
}

TEST(SquareToRoundEntries, CncModeCutsMarksAndNamesTheNotchLayout) {
  // Four pieces split the 20 divisions into quarters of 5, which leaves 4 division points inside
  // each piece to mark.
  const Result r = run("s1", {{"s1_parts", "4"}}, 1, "AUTO");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.figName, "4-piece flat pattern · Notch layout (plasma)");
  ASSERT_EQ(r.tables[0].rows.size(), 4u);
  for (const auto& rw : r.tables[0].rows)
    EXPECT_EQ(std::get<double>(rw[3]), 4); // 20 divisions, 4 inside each quarter
  EXPECT_NE(r.tip.find("V mark"), std::string::npos);
  // A depth of 0 cuts no marks.
  const Result none = run("s1", {{"s1_md", "0"}}, 1, "AUTO");
  ASSERT_TRUE(none.ok());
  for (const auto& rw : none.tables[0].rows)
    EXPECT_EQ(std::get<double>(rw[3]), 0);
}

TEST(SquareToRoundEntries, EccentricDefaults) {
  const Result r = run("s2", {});
  ASSERT_TRUE(r.ok()) << r.err->title << ": " << r.err->message;
  // 17.453 × 36 = 628.3 gives a radius of 100. Both flattened half-lengths are 100 too, so by
  // default the circle touches both short sides and the slants equal the height of 120.
  expectKeys(r, {{"Flattened half-length (long)", "Circle center to far short side", "100.00", false},
                 {"Flattened half-length (short)", "Circle center to near short side", "100.00", false},
                 {"Long triangle height", "", "120.00", true},
                 {"Short end width triangle slant length", "", "120.00", true},
                 {"Width triangle slant length", "Far end", "120.00", true},
                 {"1/36", "Circle circumference ÷ 36", "17.453", true},
                 {"Half width", "", "100.00", false},
                 {"Pieces", "Total number of pieces", "2 pcs", true}});
  // 36 divisions make 10° steps, so 0° to 90° has ten points. The list runs up through them at the
  // long end and back down at the short end, which makes 20.
  ASSERT_EQ(r.list.size(), 20u);
  // Corner (100, 100) to circle point (100, 0), 120 higher, is sqrt(100² + 120²) = 156.205. At 40°
  // the point is (76.60, 64.28) and the distance falls to 127.371.
  const std::vector<std::string> farLong{"156.205", "145.708", "136.988", "130.688", "127.371"};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(r.list[static_cast<size_t>(k)].label, "Long end length " + std::to_string(k + 1));
    EXPECT_EQ(r.list[static_cast<size_t>(k)].detail, std::to_string(10 * k) + "°");
    EXPECT_EQ(r.list[static_cast<size_t>(k)].value, farLong[static_cast<size_t>(k)]);
  }
  EXPECT_EQ(r.list[5].label, "Long end width 5");
  EXPECT_EQ(r.list[5].detail, "50°");
  EXPECT_EQ(r.list[10].label, "Short end width 1");
  EXPECT_EQ(r.list[10].detail, "90°");
  EXPECT_EQ(r.list[19].label, "Short end length 1");
  EXPECT_EQ(r.list[19].detail, "0°");
  EXPECT_EQ(r.fig2Name, "Top view (upper half numbered)");
  // rfind with position 0 can match only at the start, so this checks how the tip begins.
  EXPECT_EQ(r.tip.rfind("With the default inputs the long triangle height", 0), 0u);
}

TEST(SquareToRoundEntries, RoundEndLargerThanTheRectangleOverlapsWithoutError) {
  // 1319.47 / 2π gives a radius of 210 against half sides of 150, so the round end overhangs the
  // square on all four sides. That is accepted, and the notch row explains why no angle is given.
  const Result r = run("s1", {{"s1_L", "300"}, {"s1_W", "300"}, {"s1_H", "150"}, {"s1_C", "1319.47"}}, 1);
  ASSERT_TRUE(r.ok());
  const KeyRow* k = row(r, "Square-end corner notch");
  ASSERT_TRUE(k);
  EXPECT_EQ(k->value, "—");
  EXPECT_EQ(k->desc, "Square corner material angle ≥ 180°: no cut, split evenly to clear");
  EXPECT_NE(r.tip.find("trimmed back by half along the corner bisector"), std::string::npos);
}

TEST(SquareToRoundEntries, RefusalsWordForWord) {
  struct Case {
    std::string key;
    Values vals;
    const char* fab;
    std::string title, message;
  };
  const std::string dims1 = "Length, width, height and circumference must all be positive.";
  const std::string dims2 = "Circumference, length, width, and rise must be positive numbers.";
  const std::string pieces = "Number of pieces must be 1, 2, 4 or 8.";
  const std::string allow =
      "Allowance, lap and notch depth cannot be negative; notch angle must be between 0 and 90°.";
  // The cases sit on or just past the limits: 0 is refused for a dimension, and both 0 and 90 are
  // refused for the notch angle. For the offsets, the default radius is 100 and the rectangle is
  // 200 long. An offset of -200.001 puts the centre at -200.001 + 100 = -100.001 from the near
  // side, just over one radius outside. An offset of 300 puts it at 400, which is 200 past the far
  // side.
  const std::vector<Case> cases{
      {"s1", {{"s1_W", "0"}}, "MANUAL", "Dimensions don't match", dims1},
      {"s1", {{"s1_H", "-3"}}, "MANUAL", "Dimensions don't match", dims1},
      {"s2", {{"s2_C", "0"}}, "MANUAL", "Dimensions don't match", dims2},
      {"s1", {{"s1_parts", "3"}}, "MANUAL", "Invalid number of pieces", pieces},
      {"s2", {{"s2_parts", "16"}}, "MANUAL", "Invalid number of pieces", pieces},
      {"s1", {{"s1_ard", "-1"}}, "MANUAL", "Invalid allowance / notch", allow},
      {"s1", {{"s1_lap", "-0.5"}}, "MANUAL", "Invalid allowance / notch", allow},
      {"s2", {{"s2_md", "-0.1"}}, "MANUAL", "Invalid allowance / notch", allow},
      {"s1", {{"s1_ma", "0"}}, "AUTO", "Invalid allowance / notch", allow},
      {"s2", {{"s2_ma", "90"}}, "AUTO", "Invalid allowance / notch", allow},
      // A stored division count outside the offered ones (22 breaks the quarter sequences).
      {"s1",
       {{"s1_n", "22"}},
       "MANUAL",
       "Invalid number of divisions",
       "Number of divisions must be 20 or 36."},
      {"s1",
       {{"s1_n", "24"}},
       "MANUAL",
       "Invalid number of divisions",
       "Number of divisions must be 20 or 36."},
      {"s2",
       {{"s2_e", "-200.001"}},
       "MANUAL",
       "Outer offset too negative",
       "The circle center is more than one radius outside the near short side. Check the outer offset (when "
       "it "
       "extends past the near short side, enter only the overhang amount, as a negative value)."},
      {"s2",
       {{"s2_e", "300"}},
       "MANUAL",
       "Outer offset too large",
       "The circle center is more than one radius outside the far short side. Check the outer offset and the "
       "rectangle length."},
      {"s1",
       {{"s1_md", "20"}, {"s1_ma", "80"}},
       "AUTO",
       "Marked notch does not fit the current stock edge",
       "Mark notch is wider than the edge it sits on; reduce the depth or angle"},
  };
  for (const auto& c : cases) {
    // Names the failing case by its first stored value, so each case must store at least one.
    SCOPED_TRACE(c.key + " " + c.vals.begin()->first + "=" + c.vals.begin()->second.dump());
    const Result r = run(c.key, c.vals, 1, c.fab);
    // A missing error ends the whole test here, because the lines below dereference r.err.
    ASSERT_TRUE(r.err);
    EXPECT_EQ(r.err->title, c.title);
    EXPECT_EQ(r.err->message, c.message);
    // A refused input must leave no outlines behind that could still be cut.
    EXPECT_TRUE(r.cutGeo.empty());
  }
  // The same mark fits by hand: manual layouts carry no marks.
  EXPECT_TRUE(run("s1", {{"s1_md", "20"}, {"s1_ma", "80"}}, 1, "MANUAL").ok());
}

} // namespace
} // namespace pf
