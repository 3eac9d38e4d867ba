// The valve, flange and lifting-lug box figures: the band and end plate sheet with its bend, roll and seam
// lines, names, numbered dimensions and counts; the true arcs of the plates in the exported files; the 3D
// views; and every piece as files read back by the project's reader and by ezdxf.
#include "base/number_format.hpp"
#include "base/units.hpp"
#include "catalog/pages.hpp"
#include "drawing/render_figure.hpp"
#include "drawing/sheet_drawing_adapter.hpp"
#include "support/export_roundtrip.hpp"

#include <gtest/gtest.h>

#include <string>

namespace pf {
namespace {

// Runs one fitting in the given mode, stored under the key's own field name, such as "v1_mode".
// vals is taken by value, so adding the mode leaves the caller's map alone. The check is an EXPECT
// because gtest's ASSERT macros cannot be used in a function that returns a value.
Result compute(const std::string& key, Values vals, const std::string& mode, const char* fab = "MANUAL",
               int unit = UNIT_IN) {
  vals[key + "_mode"] = mode;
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

// Returns a pointer into d.hots, or null when no title matches exactly. The drawing must outlive
// the pointer, so callers keep it in a named variable.
const HotSpot* hotTitled(const Drawing& d, const std::string& title) {
  for (const auto& h : d.hots)
    if (h.title == title) return &h;
  return nullptr;
}

// Compares the whole annotation, not a part of it, so a text with an extra clause does not count
// as a match.
bool hasText(const Drawing& d, const std::string& text) {
  for (const auto& a : d.annotations)
    if (a.text == text) return true;
  return false;
}

std::vector<std::string> calloutLabels(const Drawing& d) {
  std::vector<std::string> out;
  for (const auto& c : d.callouts)
    out.push_back(c.label);
  return out;
}

TEST(BoxFigures, ValveBoxSheet) {
  const Result r = compute("v1", {}, "box");
  ASSERT_TRUE(r.fig);
  const Drawing d = r.fig({});
  EXPECT_EQ(countLayer(d, LayerKey::Cut), 3);
  EXPECT_EQ(countLayer(d, LayerKey::Bend), 3); // two socket folds and the box-top corner
  EXPECT_EQ(countLayer(d, LayerKey::Roll), 1); // the arc start is rolled, not folded
  // The point count singles out the outline with a curve drawn as many short segments. It must
  // also carry one true arc, which the short segments alone would not give to an exported file.
  for (const auto& p : d.prims) {
    if (p.layer == LayerKey::Cut && p.points.size() > 20) {
      EXPECT_EQ(p.arcs.size(), 1u);
    }
  }
  // Rows are read by position, so their order is checked too. The two distances differ by 2.500,
  // the same amount as the lap and the tab in the callouts below.
  const HotSpot* bend = hotTitled(d, "Bend: box top corner");
  ASSERT_TRUE(bend);
  EXPECT_EQ(bend->rows[0], (std::pair<std::string, std::string>{"Distance to band plate net end", "20.915"}));
  EXPECT_EQ(bend->rows[1], (std::pair<std::string, std::string>{"Distance to sheet edge", "23.415"}));
  ASSERT_TRUE(hotTitled(d, "Arc start: lower circle tangent point"));
  ASSERT_TRUE(hotTitled(d, "Socket band (half ring)"));
  ASSERT_TRUE(hotTitled(d, "Cap plate (half)"));
  ASSERT_TRUE(hotTitled(d, "Mirrored end plate (one per end)"));
  EXPECT_TRUE(hasText(d, "Right end plate · mirror of left"));
  EXPECT_TRUE(hasText(d, "2 socket bands (left and right half rings)"));
  EXPECT_TRUE(hasText(d, "4 half cap plates (2 per end, symmetric left and right)"));
  EXPECT_EQ(calloutLabels(d), (std::vector<std::string>{"Band plate length 94.685", "Band plate width 55.00",
                                                        "Lap 2.50", "Tab 2.50", "Corner notch 4.10",
                                                        "Cap plate height 58.22", "End plate width 24.115"}));
  // Without a lap there is no lap to dimension (and no corner notch).
  const Drawing bare = compute("v1", {{"v1_lap", "0"}}, "box").fig({});
  const auto labels = calloutLabels(bare);
  // rfind with position 0 tests only the start of the label, and the blank after "Lap" keeps
  // longer words from counting.
  EXPECT_EQ(std::count_if(labels.begin(), labels.end(),
                          [](const std::string& s) { return s.rfind("Lap ", 0) == 0; }),
            0);
}

TEST(BoxFigures, FlangeSheetDimensionsTheSector) {
  const Result r = compute("v1", {}, "fl");
  const Drawing d = r.fig({});
  EXPECT_EQ(countLayer(d, LayerKey::Cut), 2);
  EXPECT_EQ(countLayer(d, LayerKey::Bend), 4); // two socket folds and the two mating lands
  ASSERT_TRUE(hotTitled(d, "Ring face (single piece)"));
  EXPECT_TRUE(hasText(d, "Socket band 4 pcs (uniform split around full circle)"));
  const auto labels = calloutLabels(d);
  // Stops the test on a wrong count, since labels[5] and labels[6] are read below.
  ASSERT_EQ(labels.size(), 7u);
  // The chord across the sector, as the key row states it.
  for (const auto& k : r.key) {
    // The expected chord comes from the result's own key row and not from a fixed number, so the
    // drawing and the key must show the same text.
    if (k.name == "Outer arc chord length") {
      EXPECT_EQ(labels[5], "Outer arc chord " + k.value);
    }
  }
  EXPECT_EQ(labels[6], "Radial strip width 4.583");
}

TEST(BoxFigures, ThreeDViewsFoldThePieces) {
  for (const auto& [key, mode] : {std::pair{"v1", "box"}, std::pair{"v1", "fl"}, std::pair{"v4", "belt"}}) {
    SCOPED_TRACE(std::string(key) + " " + mode);
    const Result r = compute(key, {}, mode);
    // A tau of 1 gives the formed piece and 0.5 a stage on the way. Their SVG must differ, which
    // shows that tau really moves the plates and does not just switch to a 3D view.
    const Drawing formed = r.fig({.tau = 1});
    const Drawing half = r.fig({.tau = 0.5});
    EXPECT_NE(formed.svg.find("<path"), std::string::npos);
    EXPECT_NE(formed.svg, half.svg);
    EXPECT_TRUE(formed.prims.empty()); // never exported
  }
  // A disc flange folds into full end faces; a box without a lap still folds.
  EXPECT_NE(compute("v1", {{"v1_Ci", "0"}}, "fl").fig({.tau = 1}).svg.find("<path"), std::string::npos);
  // A zero lap removes a strip that the default box has, so this covers folding with that piece of
  // geometry gone.
  EXPECT_NE(compute("v1", {{"v1_lap", "0"}}, "box").fig({.tau = 1}).svg.find("<path"), std::string::npos);
}

TEST(BoxFigures, LugBoxPieces) {
  const Drawing belt = compute("v4", {}, "belt").fig({});
  ASSERT_TRUE(hotTitled(belt, "Band (wraps around box body)"));
  ASSERT_TRUE(hotTitled(belt, "Bend lines (box top side corners)"));
  EXPECT_TRUE(hasText(belt, "Band, 1 pc"));
  EXPECT_EQ(countLayer(belt, LayerKey::Bend), 4);
  EXPECT_EQ(calloutLabels(belt)[0], "Flat width 89.212");

  // AUTO is needed here: its tab note adds the fold-line end cut and the notch depth, which the
  // MANUAL note checked further down does not have.
  const Drawing sock = compute("v4", {}, "sock", "AUTO").fig({});
  ASSERT_TRUE(hotTitled(sock, "Bend line: wall/box top intersection 2"));
  // The notch is expected as the last row of the hot spot, so a row added after it would fail this
  // check.
  EXPECT_EQ(hotTitled(sock, "Sock (wrap plate)")->rows.back(),
            (std::pair<std::string, std::string>{"Corner notch", "2.00 × 4.10"}));
  EXPECT_TRUE(
      hasText(sock, "Tab, 1 pc: add each end 2.00, add top and bottom 2.50, fold-line end cut 0.90 long, 10° "
                    "notch deep"));
  // Because hasText needs the complete text, this finds the note only if it ends after the top and
  // bottom allowance, without the end-cut clause.
  EXPECT_TRUE(
      hasText(compute("v4", {}, "sock").fig({}), "Tab, 1 pc: add each end 2.00, add top and bottom 2.50"));

  const Drawing cap = compute("v4", {}, "cap").fig({});
  ASSERT_TRUE(hotTitled(cap, "End plates (1 per end, 2 total)"));
  ASSERT_TRUE(hotTitled(cap, "Fold line (face outline)"));
  EXPECT_TRUE(hasText(cap, "Bottom arc radius 30.831"));
  // The full list is compared in order, so an extra, missing or moved dimension fails as well as a
  // wrong value.
  EXPECT_EQ(calloutLabels(cap),
            (std::vector<std::string>{"Plate width 32.759", "Top edge width 18.00", "Plate height 35.815"}));
}

TEST(BoxFigures, PiecesAsFilesReadBack) {
  struct Case {
    std::string key, mode;
    Values vals;
    const char* fab;
    int unit;
  };
  // The cases mix both fabrication modes with inches, millimetres and centimetres, so scaling to
  // file units is exercised along with the shapes. Setting v1_Ci to 0 adds the disc flange.
  const std::vector<Case> cases{
      {"v1", "box", {}, "MANUAL", UNIT_IN}, {"v1", "box", {}, "AUTO", UNIT_MM},
      {"v1", "fl", {}, "AUTO", UNIT_IN},    {"v1", "fl", {{"v1_Ci", "0"}}, "MANUAL", UNIT_CM},
      {"v4", "belt", {}, "AUTO", UNIT_IN},  {"v4", "sock", {}, "AUTO", UNIT_MM},
      {"v4", "cap", {}, "MANUAL", UNIT_IN}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key + " " + c.mode + " " + c.fab + " " + std::to_string(c.unit));
    const Result r = compute(c.key, c.vals, c.mode, c.fab, c.unit);
    // Factor from the display unit to millimetres, handed to the adapter so that the sheet's size
    // does not depend on the unit of the calculation.
    const double scale = mmScale(c.unit);
    // The last argument pairs the fabrication mode, as a flag for AUTO, with the cut-only nesting
    // setting from the fitting's catalog page.
    const auto sheet = drawing::adapter::fromOutput(
        r, scale, {}, {std::string(c.fab) == "AUTO", pageOf(c.key)->nestCutOnly});
    ASSERT_TRUE(sheet);
    test::expectExportsRoundTrip(*sheet);
    // The round faces go out as true arcs.
    bool arcs = false;
    // A bulge is the tangent of a quarter of an arc's angle, so 0 means a straight segment and a
    // quarter circle gives about 0.414. One non-zero bulge on the CUT layer is enough to show a
    // true arc.
    for (const auto& e : sheet->entities())
      for (double b : e.bulges)
        arcs = arcs || (e.layer == "CUT" && b != 0);
    // Holds in both directions: the v1 pieces and the v4 cap must have arcs, while the belt and
    // the sock must have none.
    EXPECT_EQ(arcs, c.key == "v1" || c.mode == "cap");
    // The same result is also turned into geometry by figGeo, which takes the unit itself in place
    // of a scale, and that output must survive the round trip too.
    const auto fig = drawing::figGeo(r, c.unit);
    ASSERT_TRUE(fig);
    test::expectExportsRoundTrip(fig->geometry);
  }
}

} // namespace
} // namespace pf
