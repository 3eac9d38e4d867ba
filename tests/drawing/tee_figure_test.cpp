#include "base/units.hpp"
#include "catalog/tee_figure.hpp"
#include "drawing/figures/tee_family.hpp"
#include "drawing/figures/tee_piece.hpp"
#include "drawing/hot_spot.hpp"
#include "drawing/render_figure.hpp"
#include "drawing/svg_text.hpp"
#include "render_check.hpp"
#include "support/test_paths.hpp"
#include "svg_check.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace pf;
using namespace pf::drawing;
constexpr double PI = std::numbers::pi;

namespace {

std::string f3(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.1f", v);
  return b;
}

// A strip whose cutoff follows a cosine (the shape of a pipe mitre), n divisions, start at station 0.
TeePieceInput strip(double C, double L, double lap, double amp, int n, bool showCut) {
  TeePieceInput o;
  o.C = C;
  o.lap = lap;
  o.W = C + 2 * lap;
  o.sheetH = L + amp;
  o.pitch = C / n;
  o.cut = [=](double x) { return amp * (1 - std::cos(2 * PI * x / C)) / 2; };
  o.ht = [=](double x) { return L + amp - amp * (1 - std::cos(2 * PI * x / C)) / 2; };
  for (int j = 0; j <= n / 2; ++j) {
    o.stCut.push_back(o.cut(j * o.pitch));
    o.stHt.push_back(o.ht(j * o.pitch));
  }
  for (int k = 0; k <= n; ++k)
    o.seq.push_back(std::min(k, n - k));
  o.lab = [](int j) { return "Station " + std::to_string(j + 1); };
  o.showCut = showCut;
  double rho = C / (2 * PI);
  o.pt = [=](double psi, double y) { return P3{rho * std::cos(psi), rho * std::sin(psi), y}; };
  o.surfR = rho;
  o.mainR = 2 * rho;
  if (lap > 0)
    for (int i = 0; i < 4; ++i)
      o.xs.push_back(-lap + lap * i / 4);
  for (int i = 0; i <= 8 * n; ++i)
    o.xs.push_back(C * i / (8.0 * n));
  if (lap > 0)
    for (int i = 1; i <= 4; ++i)
      o.xs.push_back(C + lap * i / 4);
  o.outline = {{o.xs.front(), 0}, {o.xs.back(), 0}};
  for (auto it = o.xs.rbegin(); it != o.xs.rend(); ++it)
    o.outline.push_back({*it, -o.ht(*it)});
  o.fmt = f3;
  return o;
}

// The flat figure as exports draw it: no grid, no overlay.
Drawing flat(const TeePieceInput& o) {
  return teePiece(o, {0, -0.62, 0.3, {.grid = false}});
}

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

Result compute(const char* key, const Values& vals, int unit = UNIT_MM) {
  CalcInput in{vals, unitAt(unit), FabMode::Manual};
  return drawing::computeWithFigures(key, in);
}

bool hasText(const std::string& svg, const std::string& t) {
  auto texts = test::elemTexts(svg, "text");
  return std::find(texts.begin(), texts.end(), t) != texts.end();
}

} // namespace

TEST(TeeFigure, StretchOfLongThinStrips) {
  struct Case {
    double W, H;
    int K;
  } cases[] = {{205, 57.5, 1}, {600, 20, 7}, {10000, 1, 60}, {100, 0, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(teeStretch(c.W, c.H), c.K) << c.W << " x " << c.H;
}

TEST(TeeFigure, CalloutsFollowTheTableAndLapsAreOptional) {
  auto withLap = flat(strip(200, 50, 2.5, 7.5, 12, true));
  std::vector<std::string> labels;
  for (const auto& c : withLap.callouts)
    labels.push_back(std::to_string(c.number) + " " + c.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"1 Cut width 205.0", "2 Pitch 16.7", "3 Tee length 50.0",
                                              "4 Max 57.5", "5 Max cut-off 7.5", "6 Lap 2.5"}));
  EXPECT_TRUE(hasText(withLap.svg, "Cut-off portion · top edge of stock"));

  auto noLap = flat(strip(200, 50, 0, 7.5, 12, true));
  ASSERT_EQ(noLap.callouts.size(), 5u);
  EXPECT_EQ(noLap.callouts.back().label, "Max cut-off 7.5");
  // Without laps there are no lap reference lines: only the outline, stations and dimension lines remain.
  auto dashes = test::attrValues(noLap.svg, "path", "stroke-dasharray");
  EXPECT_EQ(dashes.size(), 1u); // the stock's top edge
  EXPECT_EQ(test::attrValues(withLap.svg, "path", "stroke-dasharray").size(), 3u);
}

TEST(TeeFigure, MitreViewHasNoCutOffAreaAndNamesItsValues) {
  auto o = strip(80, 50, 0, 19, 12, false);
  o.lowName = "Pipe length";
  o.hName = "Slant length (incl. pipe length)";
  auto f = flat(o);
  EXPECT_EQ(f.svg.find("Cut-off portion"), std::string::npos);
  EXPECT_EQ(f.svg.find("var(--grid)"), std::string::npos);
  ASSERT_GE(f.callouts.size(), 3u);
  EXPECT_EQ(f.callouts[2].label.rfind("Pipe length ", 0), 0u);
  for (const auto& c : f.callouts)
    EXPECT_EQ(c.label.find("cut-off"), std::string::npos);
}

TEST(TeeFigure, StationHotSpotsAndNumbers) {
  auto o = strip(200, 50, 2.5, 7.5, 12, true);
  std::string svg = teePiece(o, {0, 0, 0.3}).svg;
  ASSERT_TRUE(test::parsesAsXml(svg));
  for (int j = 1; j <= 7; ++j)
    EXPECT_TRUE(hasText(svg, std::to_string(j))) << j;
  // More than 30 divisions: every second station number only.
  auto dense = strip(400, 50, 0, 7.5, 32, true);
  auto texts = test::elemTexts(teePiece(dense, {0, 0, 0.3}).svg, "text");
  int numbers = 0;
  for (const auto& t : texts)
    numbers += !t.empty() && std::all_of(t.begin(), t.end(), ::isdigit);
  EXPECT_EQ(numbers, 17 + 5); // every second of 33 station numbers, and 5 callout discs (no lap)
}

TEST(TeeFigure, RollUpStartsTangentAndNeverMirrorsTheStrip) {
  auto o = strip(200, 50, 2.5, 7.5, 12, true);
  auto g = teeRollRows(o, 0);
  // Flat: the strip's middle sits on the surface and neighbours move along the surface's own direction.
  size_t mid = 4 + 48; // x = C/2
  auto onSurface = o.pt(PI, 0);
  EXPECT_NEAR(g[0][mid].x, onSurface.x, 1e-9);
  EXPECT_NEAR(g[0][mid].y, onSurface.y, 1e-9);
  // One sample (δ = C/96) to the right on the flat strip lies within δ²/2r of the rolled sample there;
  // a mirrored strip would put it 2δ away, beside the sample on the other side.
  auto ahead = o.pt(PI + 2 * PI / 96, 0), behind = o.pt(PI - 2 * PI / 96, 0);
  double r = 200 / (2 * PI), delta = 200.0 / 96;
  EXPECT_LT(std::hypot(g[0][mid + 1].x - ahead.x, g[0][mid + 1].y - ahead.y), delta * delta / (2 * r) * 1.01);
  EXPECT_GT(std::hypot(g[0][mid + 1].x - behind.x, g[0][mid + 1].y - behind.y), 1.9 * delta);
  auto done = teeRollRows(o, 1);
  auto end = o.pt(2 * PI * o.xs.back() / 200, o.ht(o.xs.back()));
  EXPECT_NEAR(done[4].back().z, end.z, 1e-9);
}

TEST(TeeFigure, ThreeDFramesRenderWithTheHeaderWhenFormed) {
  auto o = strip(200, 50, 2.5, 7.5, 12, true);
  std::string part = teePiece(o, {0.5, -0.62, 0.3}).svg;
  std::string formed = teePiece(o, {1, -0.62, 0.3}).svg;
  ASSERT_TRUE(test::parsesAsXml(part));
  ASSERT_TRUE(test::parsesAsXml(formed));
  auto count = [](const std::string& s) { return test::attrValues(s, "path", "d").size(); };
  EXPECT_GE(count(formed), count(part) + 240 * 2); // 6 × 40 header facets, two or three paths each
}

TEST(TeeFigure, PlateWithEllipticalHole) {
  MiterPlaneInput p;
  p.W = 71.772, p.H = 65.465, p.major = 31.772, p.minor = 25.465, p.margin = 20;
  p.box = {{0, 0}, {p.W, 0}, {p.W, -p.H}, {0, -p.H}};
  for (int i = 0; i <= 48; ++i)
    p.hole.push_back({p.W / 2 + p.major / 2 * std::cos(2 * PI * i / 48),
                      -p.H / 2 + p.minor / 2 * std::sin(2 * PI * i / 48)});
  p.fmt = f3;
  auto f = miterPlane(p, {.grid = false});
  std::vector<std::string> labels;
  for (const auto& c : f.callouts)
    labels.push_back(c.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"Plate length 71.8", "Plate width 65.5",
                                              "Ellipse major axis 31.8", "Ellipse minor axis 25.5"}));
  int cut = 0, ctr = 0;
  for (const auto& g : f.prims)
    cut += g.layer == LayerKey::Cut, ctr += g.layer == LayerKey::Center;
  EXPECT_EQ(cut, 2);
  EXPECT_EQ(ctr, 2);
}

TEST(TeeFigure, EveryTeeRendersFlatAnd3dToInkedPngs) {
  auto dir = test::scratchDir("tee_figures");
  for (const auto& t : tees()) {
    Result r = compute(t.key, t.vals);
    ASSERT_TRUE(r.ok()) << t.name;
    ASSERT_TRUE(r.fig) << t.name;
    EXPECT_FALSE(r.fig2) << t.name;
    for (double tau : {0.0, 0.5, 1.0}) {
      Drawing d = r.fig({tau, -0.62, 0.28, false});
      std::string why;
      ASSERT_TRUE(test::parsesAsXml(d.svg, &why)) << t.name << " tau " << tau << ": " << why;
      auto png =
          test::renderPng(d.svg, dir / (std::string(t.name) + "_" + std::to_string(tau) + ".png"), 400);
      ASSERT_TRUE(png.ok) << t.name << ": " << png.error;
      EXPECT_GT(png.inked, png.width * png.height / 25) << t.name << " tau " << tau;
    }
  }
}

TEST(TeeFigure, FlatScreenFigureCarriesHotSpotsAndStationTitles) {
  Result r = compute("t1", {{"t1_mode", "con"}});
  Drawing d = r.fig({0, -0.62, 0.3, false});
  std::vector<std::string> titles;
  for (const auto& h : d.hots)
    titles.push_back(h.title);
  EXPECT_EQ(titles.front(), "Branch tee (cut piece)");
  EXPECT_NE(std::find(titles.begin(), titles.end(), "Station 4 crotch (front/back center) (start/end)"),
            titles.end());
  EXPECT_NE(std::find(titles.begin(), titles.end(), "Cut width"), titles.end());
  // The screen drawing records the same geometry as the export drawing.
  Drawing e = r.fig({0, -0.62, 0.3, true});
  EXPECT_FALSE(d.prims.empty());
  EXPECT_EQ(d.prims, e.prims);
  EXPECT_EQ(hotJson(d.hots), hotJson(e.hots));
}

TEST(TeeFigure, RolledSaddleRestsOnTheHeader) {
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
    const auto& f = *r.figData.as<TeeFigure>();
    auto in = teeFigureInput(f, UNIT_MM);
    auto g = teeRollRows(in, 1);
    double worst = 0;
    for (const auto& p : g[4])
      worst = std::max(worst, std::abs(std::hypot(p.y, p.z) - f.headerRadius));
    EXPECT_LT(worst, 1e-6 * f.headerRadius) << c.name;
  }
}

TEST(TeeFigure, ResultsWithoutFiguresGetNoHooks) {
  Result bad = compute("t1", {{"t1_mode", "con"}, {"t1_Cb", "900"}});
  EXPECT_TRUE(bad.err);
  EXPECT_FALSE(bad.fig);
  EXPECT_EQ(renderFigure(bad, false, {}, UNIT_MM).svg, "");
}

TEST(TeeFigure, ScreenFlatShowsTheExactCutOverTheDrawnOutline) {
  Result r = compute("t1", {{"t1_mode", "con"}});
  std::string flat = r.fig({0, -0.62, 0.3, false}).svg;
  EXPECT_EQ(test::attrValues(flat, "path", "data-legacy-cut"), std::vector<std::string>{"1"});
  EXPECT_EQ(test::attrValues(flat, "path", "data-core-cut"), std::vector<std::string>{"0"});
  std::string rolled = r.fig({1, -0.62, 0.3, false}).svg;
  EXPECT_TRUE(test::attrValues(rolled, "path", "data-core-cut").empty());
  // The export capture draws the figure alone.
  EXPECT_TRUE(test::attrValues(r.fig({0, -0.62, 0.3, true}).svg, "path", "data-core-cut").empty());
}

TEST(TeeFigure, ExportGeometryIsTrueSizeInMillimetresWithCallouts) {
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
    auto g = figGeo(r, c.unit);
    ASSERT_TRUE(g) << c.name;
    const auto& f = *r.figData.as<TeeFigure>();
    double cutTop = -INFINITY, rollTop = -INFINITY;
    int cut = 0, roll = 0, mark = 0;
    for (const auto& e : g->geometry.entities()) {
      for (const auto& p : e.points) {
        if (e.layer == "CUT") cutTop = std::max(cutTop, p.y);
        if (e.layer == "ROLL") rollTop = std::max(rollTop, p.y);
      }
      cut += e.layer == "CUT", roll += e.layer == "ROLL", mark += e.layer == "MARK";
    }
    EXPECT_EQ(cut, 1) << c.name; // the kernel's exact outline replaced the drawn one
    EXPECT_EQ(roll, 13) << c.name;
    EXPECT_GT(mark, 0) << c.name;
    EXPECT_NEAR(cutTop, f.piece.sheetH * c.scale, 1e-6) << c.name;
    EXPECT_NEAR(rollTop, f.piece.sheetH * c.scale, 1e-6) << c.name; // the crotch stations reach the top
    ASSERT_EQ(g->dims.size(), 6u) << c.name;
    EXPECT_EQ(g->dims[0].label.rfind("Cut width ", 0), 0u);
    bool numbered = false;
    for (const auto& a : g->geometry.annotations())
      numbered = numbered || a.text.rfind("[1] ", 0) == 0;
    EXPECT_TRUE(numbered) << c.name;
  }
  EXPECT_FALSE(figGeo(compute("t1", {{"t1_mode", "con"}}), UNIT_MM, true));
  Values bad{{"t1_mode", "con"}, {"t1_Cm", "-4"}};
  CalcInput in{bad, Unit::Mm, FabMode::Manual};
  EXPECT_FALSE(figGeo("t1", in));
}

TEST(TeeFigure, StretchedStripsSaySoAndExportTrueHeights) {
  // Drawn as exports draw it; the height of the cut outline is the piece's own also when shown taller.
  Result shortBranch = compute("t1", {{"t1_mode", "con"}, {"t1_L", "5"}});
  ASSERT_TRUE(shortBranch.ok());
  struct Case {
    const char* name;
    Drawing d;
    int stretch;
    double height;
  } cases[] = {
      {"600 x 20 strip", flat(strip(600, 15, 0, 5, 12, true)), 7, 20},
      {"205 x 57.5 strip", flat(strip(205, 50, 2.5, 7.5, 12, true)), 1, 57.5},
      // A short branch: the 205 wide strip is only 12.46 high and is drawn 4 times taller.
      {"short branch tee", shortBranch.fig({0, -0.62, 0.3, true}), 4, 5 + 7.462},
  };
  for (const auto& c : cases) {
    const std::string note = "Height scaled up " + std::to_string(c.stretch) + "x shown";
    EXPECT_EQ(c.d.scaledNote, c.stretch > 1 ? note : "") << c.name;
    EXPECT_EQ(hasText(c.d.svg, note + "; dimensions are actual size"), c.stretch > 1) << c.name;
    EXPECT_EQ(c.d.svg.find("<pattern"), std::string::npos) << c.name; // no grid
    const DrawPrim* outline = nullptr;
    for (const auto& p : c.d.prims) {
      if (p.layer == LayerKey::Cut && p.closed) outline = &p;
    }
    ASSERT_NE(outline, nullptr) << c.name;
    double top = 0;
    for (const auto& p : outline->points)
      top = std::min(top, p.y);
    EXPECT_NEAR(top, -c.height, 1e-3) << c.name;
  }
}

TEST(TeeFigure, SharedExtremeIsLabelledNearestTheMiddle) {
  // Two full waves: the lowest height occurs at k = 3 and k = 9 of 12, the highest at 0, 6 and 12.
  auto waves = strip(240, 50, 0, 10, 12, true);
  waves.ht = [](double x) { return 60 - 10 * (1 - std::cos(4 * PI * x / 240)) / 2; };
  waves.stHt.clear();
  for (int k = 0; k <= 6; ++k)
    waves.stHt.push_back(waves.ht(k * 20));
  for (int k = 0; k <= 12; ++k)
    waves.seq[static_cast<size_t>(k)] = k <= 6 ? k : 12 - k;
  waves.sheetH = 60;
  // An equal tee (both circumferences 450): the crotch (lowest cut height) is met at k = 0, 6 and 12.
  Result equal = compute("t1", {{"t1_mode", "con"}, {"t1_Cb", "450"}});
  ASSERT_TRUE(equal.ok());
  const double tkWaves = std::max(240.0, 60 * 2.2) / 60, tkEqual = 455.0 / 60;
  struct Case {
    const char* name;
    Drawing d;
    const char* title; // the dimension's hot spot
    double x;          // where its line stands: 1.2 ticks beside the station
  } cases[] = {
      {"two waves, lowest", teePiece(waves, {0, 0, 0.3}), "Tee length", 3 * 20 + 1.2 * tkWaves},
      {"two waves, highest", teePiece(waves, {0, 0, 0.3}), "Max", 6 * 20 - 1.2 * tkWaves},
      {"equal tee, crotch", equal.fig({0, -0.62, 0.3, false}), "Tee length", 6 * 450.0 / 12 + 1.2 * tkEqual},
  };
  for (const auto& c : cases) {
    int found = 0;
    for (const auto& h : c.d.hots)
      if (h.title == c.title) {
        ++found;
        EXPECT_NEAR(h.segs[0][0], c.x, 1e-9) << c.name;
      }
    EXPECT_EQ(found, 1) << c.name;
  }
}
