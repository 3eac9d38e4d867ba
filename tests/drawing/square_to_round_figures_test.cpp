// The square-to-round figures: the line layout (division and net lines to mark by hand) against the notch
// layout, the net edge lengths on the pieces, the division line names of both plans, the top view, the 3D
// view, and the pieces as files read back by the project's reader and by ezdxf.
#include "base/number_format.hpp"
#include "base/units.hpp"
#include "catalog/pages.hpp"
#include "catalog/square_to_round_figure.hpp"
#include "drawing/figures/square_to_round_pieces.hpp"
#include "drawing/render_figure.hpp"
#include "drawing/sheet_drawing_adapter.hpp"
#include "support/export_roundtrip.hpp"

#include <gtest/gtest.h>

#include <string>

namespace pf {
namespace {

// Runs catalog keys through drawing::computeWithFigures and checks the Result from several sides:
// fig for the flat and formed drawings, fig2 for the top view, figData for the plan and pieces
// behind them, and the sheets made for export. Expected counts are partly taken from figData, so
// drawing and pieces are held against each other. compute reports a failed Result as a test
// failure but still returns it, and it dereferences fabModeNamed(fab), so fab must be a name which
// that function knows.
Result compute(const std::string& key, const Values& vals, const char* fab, int unit = UNIT_MM) {
  Result r = drawing::computeWithFigures(key, CalcInput{vals, unitAt(unit), *fabModeNamed(fab)});
  EXPECT_TRUE(r.ok()) << (r.err ? r.err->title + ": " + r.err->message : "");
  return r;
}

int countLayer(const Drawing& d, LayerKey layer) {
  int n = 0;
  for (const auto& p : d.prims)
    n += p.layer == layer ? 1 : 0;
  return n;
}

// The pointers lead into d.hots, so d must be a named Drawing that outlives the returned vector.
// Calling rfind with position 0 accepts a match at the start of the title only.
std::vector<const HotSpot*> hotsTitled(const Drawing& d, const std::string& prefix) {
  std::vector<const HotSpot*> out;
  for (const auto& h : d.hots)
    if (h.title.rfind(prefix, 0) == 0) out.push_back(&h);
  return out;
}

// Searches the recorded annotations, not the SVG, and compares the whole text: a longer annotation
// containing the words does not count.
bool hasText(const Drawing& d, const std::string& text) {
  for (const auto& a : d.annotations)
    if (a.text == text) return true;
  return false;
}

TEST(SquareToRoundFigures, LineLayoutMarksDivisionsAndNotchLayoutDoesNot) {
  const Values vals{{"s1_parts", "8"}};
  const Result manual = compute("s1", vals, "MANUAL");
  const Result cnc = compute("s1", vals, "AUTO");
  const Drawing line = manual.fig({});
  const Drawing notch = cnc.fig({});
  const auto* f = manual.figData.as<SqPiecesFigure>();
  ASSERT_TRUE(f);
  size_t divisionLines = 0, netLines = 0;
  for (const auto& pc : f->set.pieces) {
    divisionLines += pc.lines.size();
    // A side plate meets the round end in one point, a corner sector the square end.
    netLines += (pc.sq.size() > 1 ? 1 : 0) + (pc.ci.size() > 1 ? 1 : 0);
  }
  // Each of the 8 pieces has just one end with more than one point, so each adds 1 and not 2.
  EXPECT_EQ(netLines, 8u);
  // Every division line, and the square-end and round-end net lines of each piece, on the bend layer.
  EXPECT_EQ(countLayer(line, LayerKey::Bend), static_cast<int>(divisionLines + netLines));
  EXPECT_EQ(countLayer(notch, LayerKey::Bend), 0);
  EXPECT_EQ(countLayer(line, LayerKey::Cut), 8);
  EXPECT_EQ(countLayer(notch, LayerKey::Cut), 8);
  const auto named = hotsTitled(line, "Length direction ");
  const auto wide = hotsTitled(line, "Width direction ");
  // Every division line needs its own hot spot starting with one of the two prefixes; a line left
  // out or named otherwise breaks the sum.
  EXPECT_EQ(named.size() + wide.size(), divisionLines);
  ASSERT_FALSE(named.empty());
  EXPECT_EQ(named.front()->rows.front().first, "True length");
  EXPECT_TRUE(hotsTitled(notch, "Length direction ").empty());
  EXPECT_TRUE(hasText(line, "Line diagram: mark division lines and square-end / round-end net lines, cut by "
                            "hand  Total: 8 pcs"));
  EXPECT_TRUE(hasText(notch, "Notch diagram: cut 0.5 long, 10° notch, plasma-cut directly  Total: 8 pcs"));
  EXPECT_TRUE(hasText(line, "Band 1 pcs"));
  EXPECT_EQ(hotsTitled(line, "Band 3 pcs · Cut outline").size(), 1u);
  // Numbered plate width and height of the first piece.
  ASSERT_EQ(line.callouts.size(), 2u);
  EXPECT_EQ(line.callouts[0].label.rfind("Plate width ", 0), 0u);
  EXPECT_EQ(line.callouts[1].label.rfind("Plate height ", 0), 0u);
}

TEST(SquareToRoundFigures, NetLengthsAlongTheRunsThePieceHolds) {
  // A 700 x 400 rectangle in 8 pieces: the long side plates show their 700, the short side plates (no long
  // run) their 400; the corner sectors hold no square-end run.
  const Result r = compute("s1", {{"s1_L", "700"}, {"s1_W", "400"}, {"s1_parts", "8"}}, "MANUAL");
  const Drawing d = r.fig({});
  std::vector<std::string> sizes;
  for (const auto* h : hotsTitled(d, "Net length"))
    sizes.push_back(h->rows.at(0).second);
  // Hot spots follow drawing order, which does not matter here. Sorting them as text gives numeric
  // order because all four values have three digits before the point.
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<std::string>{"400.0", "400.0", "700.0", "700.0"}));
  const auto outline = hotsTitled(d, "Band 1 pcs · Cut outline");
  ASSERT_EQ(outline.size(), 1u);
  // Band 1 is a short side plate, so the last row of its outline shows 400.0 and not 700.0.
  EXPECT_EQ(outline[0]->rows.back(),
            (std::pair<std::string, std::string>{"Square-end edge net length (per run)", "400.0"}));
  // One piece: the whole square edge, its long-side runs dimensioned.
  const Drawing whole =
      compute("s1", {{"s1_L", "700"}, {"s1_W", "400"}, {"s1_parts", "1"}}, "MANUAL").fig({});
  EXPECT_EQ(hotsTitled(whole, "Whole piece · Cut outline").size(), 1u);
  EXPECT_EQ(hotsTitled(whole, "Net length").size(), 2u);
}

TEST(SquareToRoundFigures, DivisionLineNames) {
  const Result ecc = compute("s2", {}, "MANUAL");
  const Result con = compute("s1", {{"s1_n", "36"}}, "MANUAL");
  const auto* e = ecc.figData.as<SqPiecesFigure>();
  const auto* c = con.figData.as<SqPiecesFigure>();
  ASSERT_TRUE(e && c);
  struct Case {
    // A reference, not a copy: the plans belong to the figure data of ecc and con, so both Results
    // must stay in scope while the cases are used.
    const SqPlan& plan;
    int q;
    double phi;
    std::string name;
  };
  // The expected numbers count 10° steps from the nearest axis, starting at 1 on the axis itself.
  // 70° is 20° from 90°, which gives width 3, and 110° mirrors it; 140° is 40° from 180°, which
  // gives the 5th longest. The quarter is passed separately because an axis angle such as 270°
  // borders two quarters.
  const std::vector<Case> cases{
      {e->plan, 1, 70, "Long end width 3"},
      {e->plan, 3, 250, "Short end width 3"},
      {e->plan, 2, 110, "Long end width 3"},
      {e->plan, 4, 350, "Short end length 2"},
      {e->plan, 1, 0, "Long end length 1"},
      {c->plan, 1, 10, "Length direction 2nd longest"},
      {c->plan, 4, 270, "Width direction Longest diagonal"},
      {c->plan, 2, 140, "Length direction 5th longest"},
  };
  for (const auto& k : cases)
    EXPECT_EQ(drawing::sqLineName(k.plan, k.q, k.phi), k.name) << k.q << " " << k.phi;
}

TEST(SquareToRoundFigures, TopViewNumbersItsTrueLines) {
  struct Case {
    std::string key;
    size_t lines;
    std::string first, length, width;
  };
  for (const auto& c :
       std::vector<Case>{{"s1", 6, "Length direction Longest diagonal", "Length 500.0", "Width 500.0"},
                         {"s2", 20, "Long end length 1", "Length 200.0", "Width 200.0"}}) {
    SCOPED_TRACE(c.key);
    const Result r = compute(c.key, {}, "MANUAL");
    ASSERT_TRUE(r.fig2);
    const Drawing d = r.fig2({});
    EXPECT_FALSE(d.svg.empty());
    std::vector<const HotSpot*> lines;
    // True lines are recognised by their first row, since their titles differ between the two
    // plans.
    for (const auto& h : d.hots)
      if (!h.rows.empty() && h.rows[0].first == "True length") lines.push_back(&h);
    ASSERT_EQ(lines.size(), c.lines);
    EXPECT_EQ(lines[0]->title, c.first);
    EXPECT_EQ(lines[0]->rows[1].first, "Plan projection");
    for (size_t i = 0; i < c.lines; ++i)
      EXPECT_TRUE(hasText(d, std::to_string(i + 1)));
    ASSERT_EQ(d.callouts.size(), 2u);
    EXPECT_EQ(d.callouts[0].label, c.length);
    EXPECT_EQ(d.callouts[1].label, c.width);
  }
}

TEST(SquareToRoundFigures, ThreeDViewFormsThePieces) {
  const Result r = compute("s2", {{"s2_parts", "4"}}, "AUTO");
  const Drawing formed = r.fig({.tau = 1});
  const Drawing half = r.fig({.tau = 0.5});
  EXPECT_NE(formed.svg.find("<path"), std::string::npos);
  // A renderer that ignored tau would give the same SVG for both frames and fail here.
  EXPECT_NE(formed.svg, half.svg);
  EXPECT_TRUE(formed.prims.empty()); // the 3D view is never exported
}

TEST(SquareToRoundFigures, PiecesAsFilesReadBack) {
  struct Case {
    std::string key;
    Values vals;
    const char* fab;
    int unit;
    size_t pieces;
  };
  // The four cases cover both keys, both fabrication modes and both units, from one piece up to
  // eight.
  const std::vector<Case> cases{{"s1", {{"s1_parts", "2"}}, "MANUAL", UNIT_MM, 2},
                                {"s1", {{"s1_parts", "8"}, {"s1_n", "36"}}, "AUTO", UNIT_MM, 8},
                                {"s2", {{"s2_parts", "4"}}, "AUTO", UNIT_IN, 4},
                                {"s2", {{"s2_parts", "1"}, {"s2_e", "-20"}}, "MANUAL", UNIT_IN, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key + " " + c.fab + " " + std::to_string(c.pieces));
    const Result r = compute(c.key, c.vals, c.fab, c.unit);
    const double scale = mmScale(c.unit);
    const bool cutOnly = pageOf(c.key)->nestCutOnly;
    // c.fab is a C string, so it is turned into std::string first; a plain == would compare
    // pointers instead of text.
    const auto sheet = drawing::adapter::fromOutput(r, scale, {}, {std::string(c.fab) == "AUTO", cutOnly});
    ASSERT_TRUE(sheet);
    // One CUT entity per piece means that each outline arrives whole, not split into separate
    // segments.
    size_t cuts = 0;
    for (const auto& e : sheet->entities())
      cuts += e.layer == "CUT" ? 1 : 0;
    EXPECT_EQ(cuts, c.pieces);
    test::expectExportsRoundTrip(*sheet);
    // The composed figure is a second export path with its own geometry, so it gets its own round
    // trip.
    const auto fig = drawing::figGeo(r, c.unit);
    ASSERT_TRUE(fig);
    test::expectExportsRoundTrip(fig->geometry);
  }
}

} // namespace
} // namespace pf
