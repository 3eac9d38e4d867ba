/*
 * Runs tee and lateral calculations with their figures attached and checks what comes out: the
 * drawn SVG, the hot spots and captured primitives beside it, and the geometry exported from the
 * same result. Nearly every test starts at compute() and then calls the result's fig hook, which
 * exists only when the calculation succeeded. The first value given to the hook goes from 0, the
 * flat pattern, to 1, the rolled piece; the last selects export capture instead of the screen
 * drawing. Tests that need the underlying dimensions read the TeeFigure stored in figData.
 */
#include "base/units.hpp"
#include "catalog/tee_figure.hpp"
#include "drawing/figures/tee_family.hpp"
#include "drawing/render_figure.hpp"
#include "render_check.hpp"
#include "support/test_paths.hpp"
#include "svg_check.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace pf;

namespace {

// One table row. Two rows may share a key, so name must be unique: it labels failures and forms
// the PNG file name. Fields absent from vals fall back to defaults, which is why an empty set
// still computes.
struct Tee {
  const char* name;
  const char* key;
  Values vals;
};

// Every tee-category figure: both 90° tee modes, the lateral, both mitre views.
std::vector<Tee> tees() {
  return {{"t1_con", "t1", {{"t1_mode", "con"}}},
          {"t1_ecc", "t1", {{"t1_mode", "ecc"}}},
          {"t2", "t2", {}},
          {"t3_pipe", "t3", {}},
          {"t3_plane", "t3", {{"t3_view", "Plane ellipse hole"}}}};
}

// CalcInput takes the address of vals, so the values must live through the call. A braced list at
// the call site does, since temporaries last until the full expression ends.
Result compute(const char* key, const Values& vals, int unit = UNIT_MM) {
  CalcInput in{&vals, unit, "MANUAL"};
  return drawing::computeWithFigures(key, in);
}

} // namespace

TEST(TeeFigures, EveryTeeRendersFlatAnd3dToInkedPngs) {
  auto dir = test::scratchDir("tee_figures");
  for (const auto& t : tees()) {
    Result r = compute(t.key, t.vals);
    ASSERT_TRUE(r.ok()) << t.name;
    ASSERT_TRUE(r.fig) << t.name;
    EXPECT_FALSE(r.fig2) << t.name;
    for (double tau : {0.0, 0.5, 1.0}) {
      FigureDrawing d = r.fig({tau, -0.62, 0.28, false});
      std::string why;
      // Parsing comes before rendering so that malformed markup fails with the parser's reason and
      // the tau that caused it.
      ASSERT_TRUE(test::parsesAsXml(d.svg, &why)) << t.name << " tau " << tau << ": " << why;
      auto png =
          test::renderPng(d.svg, dir / (std::string(t.name) + "_" + std::to_string(tau) + ".png"), 400);
      ASSERT_TRUE(png.ok) << t.name << ": " << png.error;
      // More than a twenty-fifth of the pixels must be inked: a 400 x 300 image needs over 4800. A
      // blank or nearly blank drawing therefore fails even though it rendered without error.
      EXPECT_GT(png.inked, png.width * png.height / 25) << t.name << " tau " << tau;
    }
  }
}

TEST(TeeFigures, FlatScreenFigureCarriesHotSpotsAndStationTitles) {
  Result r = compute("t1", {{"t1_mode", "con"}});
  FigureDrawing d = r.fig({0, -0.62, 0.3, false});
  ASSERT_TRUE(d.hot.is_array());
  std::vector<std::string> titles;
  for (const auto& h : d.hot)
    titles.push_back(h["t"]);
  EXPECT_EQ(titles.front(), "Branch tee (cut piece)");
  EXPECT_NE(std::find(titles.begin(), titles.end(), "Station 4 crotch (front/back center) (start/end)"),
            titles.end());
  EXPECT_NE(std::find(titles.begin(), titles.end(), "Cut width"), titles.end());
  EXPECT_TRUE(d.prims.empty()); // the screen render captures nothing
}

TEST(TeeFigures, ExportCaptureKeepsTrueHeightsOfAStretchedStrip) {
  // A short branch: the 205 wide strip is only 12.46 high and is drawn 4 times taller.
  Result r = compute("t1", {{"t1_mode", "con"}, {"t1_L", "5"}});
  FigureDrawing d = r.fig({0, -0.62, 0.3, true});
  EXPECT_NE(d.svg.find("Height scaled up 4x shown"), std::string::npos);
  EXPECT_EQ(d.svg.find("<pattern"), std::string::npos); // no grid
  const DrawPrim* outline = nullptr;
  // The pointer refers into d.prims, so d must stay alive and unchanged while outline is used. If
  // several primitives match, the last one is kept.
  for (const auto& p : d.prims)
    if (p.l == "cut" && p.c) outline = &p;
  ASSERT_NE(outline, nullptr);
  // Drawing y grows downwards, so the top of the strip is the smallest, negative y.
  double top = 0;
  for (const auto& p : outline->p)
    top = std::min(top, p.y);
  // The expected top is -12.462. Had the 4x display stretch leaked into the capture, it would be
  // about -49.85.
  EXPECT_NEAR(top, -(5 + 7.462), 1e-3);
  for (const auto& p : d.prims)
    EXPECT_NE(p.l, "none");
}

TEST(TeeFigures, RolledSaddleRestsOnTheHeader) {
  // The curve row of the formed branch must lie on the header cylinder (axis along x, radius R),
  // including an eccentric branch whose axis is closer to the header axis than its own radius.
  struct Case {
    const char* name;
    const char* key;
    Values vals;
  } cases[] = {{"concentric", "t1", {{"t1_mode", "con"}}},
               {"eccentric", "t1", {{"t1_mode", "ecc"}}},
               {"eccentric, small axis offset", "t1", {{"t1_mode", "ecc"}, {"t1e_e", "220"}}},
               {"lateral", "t2", {}}};
  for (const auto& c : cases) {
    Result r = compute(c.key, c.vals);
    ASSERT_TRUE(r.ok()) << c.name;
    // The cast yields a reference into r, so r must outlive f; it throws if figData holds another
    // type.
    const auto& f = std::any_cast<const TeeFigure&>(r.figData);
    auto in = drawing::teeFigureInput(f, UNIT_MM);
    // The argument 1 asks for the fully rolled shape, the only state in which the curve must meet
    // the header.
    auto g = drawing::teeRollRows(in, 1);
    double worst = 0;
    // The header axis is x, so hypot(y, z) is a point's distance from that axis. Keeping the
    // largest deviation from R makes one stray point enough to fail; with R = 200 the limit is
    // 0.0002.
    for (const auto& p : g[4])
      worst = std::max(worst, std::abs(std::hypot(p.y, p.z) - f.R));
    EXPECT_LT(worst, 1e-6 * f.R) << c.name;
  }
}

TEST(TeeFigures, ResultsWithoutFiguresGetNoHooks) {
  // The oversized t1_Cb makes the calculation fail. The result then has an error and no hook, and
  // renderFigure must answer with an empty SVG instead of calling the absent hook.
  Result bad = compute("t1", {{"t1_mode", "con"}, {"t1_Cb", "900"}});
  EXPECT_TRUE(bad.err);
  EXPECT_FALSE(bad.fig);
  EXPECT_EQ(drawing::renderFigure(bad, false, {}, UNIT_MM).svg, "");
}

TEST(TeeFigures, ScreenFlatShowsTheExactCutOverTheDrawnOutline) {
  Result r = compute("t1", {{"t1_mode", "con"}});
  std::string flat = r.fig({0, -0.62, 0.3, false}).svg;
  // Comparing the whole list also checks the count: exactly one path may carry each attribute.
  EXPECT_EQ(test::attrValues(flat, "path", "data-legacy-cut"), std::vector<std::string>{"1"});
  EXPECT_EQ(test::attrValues(flat, "path", "data-core-cut"), std::vector<std::string>{"0"});
  std::string rolled = r.fig({1, -0.62, 0.3, false}).svg;
  EXPECT_TRUE(test::attrValues(rolled, "path", "data-core-cut").empty());
  // The export capture draws the figure alone.
  EXPECT_TRUE(test::attrValues(r.fig({0, -0.62, 0.3, true}).svg, "path", "data-core-cut").empty());
}

TEST(TeeFigures, ExportGeometryIsTrueSizeInMillimetresWithCallouts) {
  // scale converts the figure's own unit to the exported millimetres. In the inch case each length
  // in f is multiplied by 25.4 before it is compared.
  struct Case {
    const char* name;
    Values vals;
    int unit;
    double scale;
  } cases[] = {{"short branch, mm", {{"t1_mode", "con"}, {"t1_L", "5"}}, UNIT_MM, 1},
               {"short branch, in", {{"t1_mode", "con"}, {"t1_L", "5"}, {"t1_lap", "0.5"}}, UNIT_IN, 25.4}};
  for (const auto& c : cases) {
    Result r = compute("t1", c.vals, c.unit);
    ASSERT_TRUE(r.ok()) << c.name;
    auto g = drawing::figGeo(r, c.unit);
    ASSERT_TRUE(g) << c.name;
    const auto& f = std::any_cast<const TeeFigure&>(r.figData);
    // Starting at minus infinity makes a layer with no points fail the height checks below, where
    // a start of 0 would look like a real height.
    double cutTop = -INFINITY, rollTop = -INFINITY;
    int cut = 0, roll = 0, mark = 0;
    for (const auto& e : g->geometry.entities()) {
      for (const auto& p : e.points) {
        // Exported y grows upwards, so the top is the maximum here, unlike in the captured drawing
        // primitives.
        if (e.layer == "CUT") cutTop = std::max(cutTop, p.y);
        if (e.layer == "ROLL") rollTop = std::max(rollTop, p.y);
      }
      cut += e.layer == "CUT", roll += e.layer == "ROLL", mark += e.layer == "MARK";
    }
    EXPECT_EQ(cut, 1) << c.name; // the kernel's exact outline replaced the drawn one
    // Twelve divisions have thirteen station lines, 0 to 12, with both ends of the strip counted.
    EXPECT_EQ(roll, 13) << c.name;
    EXPECT_GT(mark, 0) << c.name;
    EXPECT_NEAR(cutTop, f.piece.sheetH * c.scale, 1e-6) << c.name;
    EXPECT_NEAR(rollTop, f.piece.sheetH * c.scale, 1e-6) << c.name; // the crotch stations reach the top
    // This must stop the test on a mismatch, because dims[0] is read next.
    ASSERT_EQ(g->dims.size(), 6u) << c.name;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(g->dims[0].label.rfind("Cut width ", 0), 0u);
    bool numbered = false;
    for (const auto& a : g->geometry.annotations())
      numbered = numbered || a.text.rfind("[1] ", 0) == 0;
    EXPECT_TRUE(numbered) << c.name;
  }
  EXPECT_FALSE(drawing::figGeo(compute("t1", {{"t1_mode", "con"}}), UNIT_MM, true));
  Values bad{{"t1_mode", "con"}, {"t1_Cm", "-4"}};
  // The input keeps the address of bad, hence the named variable. This figGeo overload takes the
  // raw input, and a negative circumference must give no geometry.
  CalcInput in{&bad, UNIT_MM, "MANUAL"};
  EXPECT_FALSE(drawing::figGeo("t1", in));
}

TEST(TeeFigures, EqualTeeLabelsTheCrotchNearestTheMiddle) {
  // Both circumferences 450: the crotch (lowest cut height) is met at k = 0, 6 and 12 of 12.
  Result r = compute("t1", {{"t1_mode", "con"}, {"t1_Cb", "450"}});
  ASSERT_TRUE(r.ok());
  FigureDrawing d = r.fig({0, -0.62, 0.3, false});
  // The pitch is 37.5 and tk about 7.583, so the label line is expected at 225 + 9.1 = 234.1.
  // Choosing the crotch at k = 0 would put it at 9.1, and k = 12 at 459.1.
  const double pitch = 450.0 / 12, tk = 455.0 / 60;
  // Without this flag the test would pass when no hot spot has the title, as the loop would check
  // nothing.
  bool found = false;
  for (const auto& h : d.hot)
    if (h["t"] == "Tee length") {
      found = true;
      EXPECT_NEAR(h["segs"][0][0].get<double>(), 6 * pitch + 1.2 * tk, 1e-9);
    }
  EXPECT_TRUE(found);
}
