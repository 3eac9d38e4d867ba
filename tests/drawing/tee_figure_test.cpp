#include "drawing/capture.hpp"
#include "drawing/figures/tee_piece.hpp"
#include "drawing/svg_text.hpp"
#include "svg_check.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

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
  o.pt = [=](double psi, double y) { return pf::P3{rho * std::cos(psi), rho * std::sin(psi), y}; };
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

CapturedFigure capture(const TeePieceInput& o) {
  return collectFig([&] { return teePiece(o, 0, -0.62, 0.3); }, false);
}

bool hasText(const std::string& svg, const std::string& t) {
  auto texts = pf::test::elemTexts(svg, "text");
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

TEST(TeeFigure, StretchedStripExportsTrueHeightsAndSaysSo) {
  // 600 wide and 20 high: shown seven times taller.
  auto o = strip(600, 15, 0, 5, 12, true);
  auto f = capture(o);
  EXPECT_TRUE(hasText(f.svg, "Height scaled up 7x shown; dimensions are actual size"));
  const pf::DrawPrim* cut = nullptr;
  for (const auto& g : f.geo)
    if (g.l == "cut" && g.c) cut = &g;
  ASSERT_NE(cut, nullptr);
  double top = 0;
  for (const auto& p : cut->p)
    top = std::min(top, p.y);
  EXPECT_NEAR(top, -20, 1e-9);
  auto plain = capture(strip(205, 50, 2.5, 7.5, 12, true));
  EXPECT_EQ(plain.svg.find("scaled up"), std::string::npos);
}

TEST(TeeFigure, CalloutsFollowTheTableAndLapsAreOptional) {
  auto withLap = capture(strip(200, 50, 2.5, 7.5, 12, true));
  std::vector<std::string> labels;
  for (const auto& c : withLap.dims)
    labels.push_back(std::to_string(c.n) + " " + c.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"1 Cut width 205.0", "2 Pitch 16.7", "3 Tee length 50.0",
                                              "4 Max 57.5", "5 Max cut-off 7.5", "6 Lap 2.5"}));
  EXPECT_TRUE(hasText(withLap.svg, "Cut-off portion · top edge of stock"));

  auto noLap = capture(strip(200, 50, 0, 7.5, 12, true));
  ASSERT_EQ(noLap.dims.size(), 5u);
  EXPECT_EQ(noLap.dims.back().label, "Max cut-off 7.5");
  // Without laps there are no lap reference lines: only the outline, stations and dimension lines remain.
  auto dashes = pf::test::attrValues(noLap.svg, "path", "stroke-dasharray");
  EXPECT_EQ(dashes.size(), 1u); // the stock's top edge
  EXPECT_EQ(pf::test::attrValues(withLap.svg, "path", "stroke-dasharray").size(), 3u);
}

TEST(TeeFigure, MitreViewHasNoCutOffAreaAndNamesItsValues) {
  auto o = strip(80, 50, 0, 19, 12, false);
  o.lowName = "Pipe length";
  o.hName = "Slant length (incl. pipe length)";
  auto f = capture(o);
  EXPECT_EQ(f.svg.find("Cut-off portion"), std::string::npos);
  EXPECT_EQ(f.svg.find("var(--grid)"), std::string::npos);
  ASSERT_GE(f.dims.size(), 3u);
  EXPECT_EQ(f.dims[2].label.rfind("Pipe length ", 0), 0u);
  for (const auto& c : f.dims)
    EXPECT_EQ(c.label.find("cut-off"), std::string::npos);
}

TEST(TeeFigure, SharedExtremeIsLabelledNearestTheMiddle) {
  // Two full waves: the lowest height occurs at k = 3 and k = 9 of 12, the highest at 0, 6 and 12.
  auto o = strip(240, 50, 0, 10, 12, true);
  o.ht = [](double x) { return 60 - 10 * (1 - std::cos(4 * PI * x / 240)) / 2; };
  o.stHt.clear();
  for (int k = 0; k <= 6; ++k)
    o.stHt.push_back(o.ht(k * 20));
  for (int k = 0; k <= 12; ++k)
    o.seq[static_cast<size_t>(k)] = k <= 6 ? k : 12 - k;
  o.sheetH = 60;
  auto f = collectFig([&] { return teePiece(o, 0, 0, 0.3); }, false);
  // Dimension 3 (lowest) stands 1.2 ticks right of station k = 3; dimension 4 (highest) left of k = 6.
  double tk = std::max(240.0, 60 * 2.2) / 60;
  auto xs = pf::test::attrValues(f.svg, "path", "d");
  bool low = false, high = false;
  for (const auto& d : xs) {
    low = low || d.rfind("M" + num(3 * 20 + 1.2 * tk) + " 0L", 0) == 0;
    high = high || d.rfind("M" + num(6 * 20 - 1.2 * tk) + " 0L", 0) == 0;
  }
  EXPECT_TRUE(low);
  EXPECT_TRUE(high);
}

TEST(TeeFigure, StationHotSpotsAndNumbers) {
  auto o = strip(200, 50, 2.5, 7.5, 12, true);
  std::string svg = teePiece(o, 0, 0, 0.3);
  ASSERT_TRUE(pf::test::parsesAsXml(svg));
  for (int j = 1; j <= 7; ++j)
    EXPECT_TRUE(hasText(svg, std::to_string(j))) << j;
  // More than 30 divisions: every second station number only.
  auto dense = strip(400, 50, 0, 7.5, 32, true);
  auto texts = pf::test::elemTexts(teePiece(dense, 0, 0, 0.3), "text");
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
  std::string part = teePiece(o, 0.5, -0.62, 0.3);
  std::string formed = teePiece(o, 1, -0.62, 0.3);
  ASSERT_TRUE(pf::test::parsesAsXml(part));
  ASSERT_TRUE(pf::test::parsesAsXml(formed));
  auto count = [](const std::string& s) { return pf::test::attrValues(s, "path", "d").size(); };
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
  auto f = collectFig([&] { return miterPlane(p); }, false);
  std::vector<std::string> labels;
  for (const auto& c : f.dims)
    labels.push_back(c.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"Plate length 71.8", "Plate width 65.5",
                                              "Ellipse major axis 31.8", "Ellipse minor axis 25.5"}));
  int cut = 0, ctr = 0;
  for (const auto& g : f.geo)
    cut += g.l == "cut", ctr += g.l == "ctr";
  EXPECT_EQ(cut, 2);
  EXPECT_EQ(ctr, 2);
}
