// The sector and triangulation figures drawn from the kernel's own records: what each exports (the cut
// outline once, element lines and dimensions, never the split lines drawn for people), the callouts in
// their order, the hot spots a fitter taps, and the 3D views.
#include "base/number_format.hpp"
#include "base/units.hpp"
#include "drawing/figures/cone_pieces.hpp"
#include "drawing/figures/reducer_pieces.hpp"
#include "render_check.hpp"
#include "support/test_paths.hpp"
#include "svg_check.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <numbers>
#include <string>

using namespace pf;
using namespace pf::drawing;

namespace {

const NumText F = [](double v) { return fmtLen(v, UNIT_MM); };
const Allowances AL{5, 5, 2.5};
// Roll 0 selects the flat pattern, the state whose exported primitives these tests inspect; rolls
// of 0.5 and 1 give the 3D views.
const FigureView FLAT{0, -0.62, 0.3, {.grid = false}};

// The 100 and 60 are end circumferences, not diameters: the large radius is 100 / 2π = 15.92. The
// figure keeps the whole piece whatever `parts` says, so splitting can't change the outline.
ReducerFigure reducerFig(int n, int parts, double e = 0) {
  ReducerModel m = calcReducer({100, 60, 25, e, n});
  SectorPiece whole = reducerPiece(m, AL);
  ReducerShape sh = reducerShape(m, whole);
  return {m, sh, whole, parts, {{"Large-end allowance", F(5)}}};
}
TriFigure triFig(int parts, const Allowances& al = AL) {
  TriModel m = calcTri({80, 100, 60, 0});
  return {m, triFlatGeometry(m, al), parts};
}
// The flat sector follows from circumferences 300 and 240 and a slant of 30: large radius 30 · 300
// / (300 - 240) = 150, small radius 120.
ConeFigure coneFig(int parts) {
  ConeModel c = calcCone({300, 240, 30, 11, 10});
  return {c, coneFlatPiece(c, AL), parts, {}};
}
// Ten equal courses take the circumference from 1648 down to 648, so each loses 100. Row 0 is the
// bottom course, 1648 below and 1548 above, cut as 8 panels.
BandsFigure bandsFig() {
  BandsModel b = calcBands({1648, 648, 1000, std::vector<double>(10, 100), 8});
  return {b.rows[0], 8, bandFlatPiece(b.rows[0], AL), {}};
}
// Takes the fifth and last ring, the one that ends in a point when `poleCap` is 0. The flat piece
// is dereferenced unchecked, so the inputs must be ones that give a piece.
CapFigure capFig(double poleCap) {
  CapModel k = calcCap({1850.4, 72.5, poleCap, 22, 5});
  return {k.rings[4], 22, *capFlatPiece(k.rings[4], AL), {}};
}

// The callout labels without their values (the work order splits them at the last blank).
std::vector<std::string> calloutNames(const Drawing& d) {
  std::vector<std::string> out;
  for (const auto& c : d.callouts)
    out.push_back(c.label.substr(0, c.label.rfind(' ')));
  return out;
}
// Layers without primitives get no entry, so comparing two maps also catches a layer that appears
// in only one drawing.
std::map<std::string, int> layers(const Drawing& d) {
  std::map<std::string, int> n;
  for (const auto& p : d.prims)
    ++n[std::string(layerKeyName(p.layer))];
  return n;
}
// Returns the first match as a pointer into the drawing, or null, so the drawing must outlive it
// and callers assert before reading rows.
const HotSpot* hotNamed(const Drawing& d, const std::string& title) {
  for (const auto& h : d.hots)
    if (h.title == title) return &h;
  return nullptr;
}
// A missing row gives a text that matches no expected value, so the test reports a mismatch
// instead of stopping.
std::string row(const HotSpot& h, const std::string& name) {
  for (const auto& [k, v] : h.rows)
    if (k == name) return v;
  return "(none)";
}

TEST(SectorFigures, CalloutsFollowTheirTables) {
  struct Case {
    std::string name;
    Drawing d;
    std::vector<std::string> names;
  };
  // Only the last value is cut off a label, so the cone's two-radius callout keeps its first one:
  // "Large r 150.0 · small r".
  const std::vector<Case> cases{
      {"reducer",
       reducer(reducerFig(16, 1), F, FLAT),
       {"Overall width", "Overall height", "Large-end 3D chord step", "Small-end 3D chord step"}},
      {"tri",
       tri(triFig(1), F, FLAT),
       {"Large end 24 divisions", "Small end 24 divisions", "Centerline (true-length line 13)"}},
      {"cone",
       cone(coneFig(1), F, FLAT),
       {"Large chord", "Small chord", "Total stock height", "Large r 150.0 · small r", "Flat angle",
        "Stock width"}},
      {"bands",
       bands(bandsFig(), F, FLAT),
       {"Stock per band, top to bottom", "Bottom arc per piece", "Top arc per piece",
        "Stock width per piece"}},
      {"cap",
       cap(capFig(40), F, FLAT),
       {"Large end chord", "Small end chord", "Arc length per gore", "Single gore stock width",
        "Single gore stock height"}},
      {"cap at the pole",
       cap(capFig(0), F, FLAT),
       {"Large end chord", "Arc length per gore", "Single gore stock width", "Single gore stock height"}},
  };
  const auto dir = test::scratchDir("sector_figures");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(test::parsesAsXml(c.d.svg));
    EXPECT_EQ(calloutNames(c.d), c.names);
    for (size_t i = 0; i < c.d.callouts.size(); ++i)
      EXPECT_EQ(c.d.callouts[i].number, static_cast<int>(i) + 1);
    const auto png = test::renderPng(test::withPrintColours(c.d.svg), dir / (c.name + ".png"));
    ASSERT_TRUE(png.ok) << png.error;
    EXPECT_GT(png.inked, 2000);
  }
  // The values printed are the kernel's.
  const Drawing r = reducer(reducerFig(16, 1), F, FLAT);
  // With radius 15.92 and 16 divisions the chord is 2 · 15.92 · sin(11.25°) = 6.21, printed to one
  // decimal.
  EXPECT_EQ(r.callouts[2].label, "Large-end 3D chord step 6.2");
  const Drawing t = tri(triFig(1), F, FLAT);
  EXPECT_EQ(t.callouts[2].label, "Centerline (true-length line 13) 80.0");
  const Drawing b = bands(bandsFig(), F, FLAT);
  // 1648 / 8 = 206 at the bottom of the course and 1548 / 8 = 193.5 at its top.
  EXPECT_EQ(b.callouts[1].label, "Bottom arc per piece 206.0");
  EXPECT_EQ(b.callouts[2].label, "Top arc per piece 193.5");
}

// Split lines are drawn for people and never exported: a split figure exports exactly what the whole one
// does, with the kernel's cut outline once.
TEST(SectorFigures, SplitLinesAreNeverExported) {
  struct Case {
    std::string name;
    Drawing whole, split;
    std::vector<P2> cut;
    // One less than the number of parts, because the seam that starts band 1 is the cut edge
    // itself and gets no split line.
    int splits;
  };
  const std::vector<Case> cases{
      {"reducer", reducer(reducerFig(16, 1), F, FLAT), reducer(reducerFig(16, 4), F, FLAT),
       reducerFig(16, 4).spc.outline, 3},
      {"tri", tri(triFig(1), F, FLAT), tri(triFig(3), F, FLAT), triFig(3).flat.outline.points, 2},
      {"cone", cone(coneFig(1), F, FLAT), cone(coneFig(3), F, FLAT), coneFig(3).spc.outline, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A split line leaking into the export would raise a layer's count or add a layer, so equal
    // maps rule out both.
    EXPECT_EQ(layers(c.split), layers(c.whole));
    EXPECT_EQ(layers(c.split)["cut"], 1);
    const auto cut = std::find_if(c.split.prims.begin(), c.split.prims.end(),
                                  [](auto& p) { return p.layer == LayerKey::Cut; });
    ASSERT_NE(cut, c.split.prims.end());
    EXPECT_TRUE(cut->closed);
    // Points are compared without tolerance: the export has to carry the kernel's outline
    // unchanged, not a recomputed or rounded copy.
    EXPECT_EQ(cut->points, c.cut);
    int seams = 0;
    for (const auto& h : c.split.hots)
      seams += h.title.rfind("Band ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(seams, c.splits);
  }
  // The reducer's element lines between the seams go out as roll lines; the two seam lines are the cut edge.
  EXPECT_EQ(layers(reducer(reducerFig(16, 1), F, FLAT))["roll"], 15);
}

// The step between printed numbers grows with the divisions: every third at 24, every second at
// 12, each one at 8. None of the three cases prints more than eight.
TEST(ReducerFigure, StationNumbersThinOutWithManyDivisions) {
  struct Case {
    int n;
    std::vector<std::string> numbers;
  };
  for (const Case& c :
       {Case{24, {"1", "4", "7", "10", "13", "16", "19", "22"}}, Case{12, {"1", "3", "5", "7", "9", "11"}},
        Case{8, {"1", "2", "3", "4", "5", "6", "7", "8"}}}) {
    const Drawing d = reducer(reducerFig(c.n, 1), F, FLAT);
    std::vector<std::string> numbers;
    for (const auto& t : test::elemTexts(d.svg, "text"))
      if (!t.empty() && std::all_of(t.begin(), t.end(), [](unsigned char ch) { return std::isdigit(ch); }))
        numbers.push_back(t);
    // Every callout also draws its number in a disc.
    ASSERT_GE(numbers.size(), d.callouts.size());
    // Station and callout numbers look alike as text, so this relies on the callout discs coming
    // last in the SVG. The assertion above keeps the unsigned subtraction from wrapping.
    numbers.resize(numbers.size() - d.callouts.size());
    EXPECT_EQ(numbers, c.numbers) << c.n;
    EXPECT_NE(hotNamed(d, "Element line 1 (other side of seam)"), nullptr);
    EXPECT_NE(hotNamed(d, "Outline after allowances (cut line)"), nullptr);
  }
  // The chord step is named for what it measures: the straight chord of the round end.
  const Drawing d = reducer(reducerFig(16, 4), F, FLAT);
  const HotSpot* large = hotNamed(d, "Large-end edge (flat outer edge)");
  ASSERT_NE(large, nullptr);
  EXPECT_EQ(row(*large, "Large-end 3D chord step"), "6.2");
  const HotSpot* seam = hotNamed(d, "Band 2 seam · 90.0°");
  ASSERT_NE(seam, nullptr);
  // Band 2 of four starts a quarter turn round, 360 / 4 = 90°, so its seam length is the kernel's
  // value at π/2. The inputs repeat those of reducerFig(16, 4) and must change with them.
  const DevPoint q = reducerDevAt(calcReducer({100, 60, 25, 0, 16}), std::numbers::pi / 2);
  EXPECT_EQ(row(*seam, "Large-end length"), F(q.Lb));
}

TEST(TriFigure, SplitSeamsNameTheirStationsAndNetOutlineOnlyWithAllowances) {
  const TriFigure fig = triFig(3);
  const Drawing d = tri(fig, F, FLAT);
  const HotSpot* second = hotNamed(d, "Band 2 gore seam · Station 5");
  const HotSpot* third = hotNamed(d, "Band 3 gore seam · Station 21");
  ASSERT_NE(second, nullptr);
  ASSERT_NE(third, nullptr);
  // Stations count from 1 and `lines` from 0, so station 5 is lines[4]. It lies at 4 · 15 = 60°,
  // and station 21 at 300°, which leaves a third of the turn between the seams across station 1.
  EXPECT_EQ(row(*second, "Length"), F(fig.m.lines[4]));
  EXPECT_EQ(row(*third, "Length"), F(fig.m.lines[4])); // station 21 mirrors station 5
  EXPECT_EQ(row(*second, "Angle"), "60°");
  EXPECT_EQ(row(*third, "Angle"), "300°");
  EXPECT_NE(hotNamed(d, "Diagonal 1 (large 1 → small 2)"), nullptr);
  EXPECT_NE(hotNamed(d, "Diagonal 1 (folded half)"), nullptr);
  EXPECT_EQ(hotNamed(d, "True-length line 1 (folded half)"), nullptr);
  EXPECT_NE(hotNamed(d, "True-length line 2 (folded half)"), nullptr);

  // Counts dashed paths, which stand for the net outline here: with zero allowances it would
  // coincide with the cut line, so none is drawn.
  const auto dashed = [](const Drawing& x) {
    return test::attrValues(x.svg, "path", "stroke-dasharray").size();
  };
  EXPECT_EQ(dashed(tri(triFig(1, {0, 0, 0}), F, FLAT)), 0u);
  EXPECT_EQ(dashed(tri(triFig(1), F, FLAT)), 1u);
}

TEST(ConeFigure, ApexExportsACentreCross) {
  const ConeFigure fig = coneFig(1);
  const Drawing d = cone(fig, F, FLAT);
  // Lengths are gathered in export order and read by position below, so a new two-point centre
  // line ahead of the cross would shift the indices.
  std::vector<double> lengths;
  for (const auto& p : d.prims)
    if (p.layer == LayerKey::Center && p.points.size() == 2)
      lengths.push_back(v2::len(v2::sub(p.points[1], p.points[0])));
  ASSERT_EQ(lengths.size(), 4u); // two centre lines to the large arc, then the cross
  // Repeats the figure's own size rule, and the cross arms scale with it. Here 1.15 · 150 = 172.5
  // loses to the box, since the sector's large chord alone is about 252.
  const double sp = std::max(1.15 * fig.c.rb, std::max(fig.spc.box.w, fig.spc.box.h));
  EXPECT_NEAR(lengths[2], 2 * sp / 110, 1e-9);
  EXPECT_NEAR(lengths[3], 2 * sp / 110, 1e-9);
  EXPECT_NEAR(lengths[0], fig.c.rb, 1e-9);
  const HotSpot* apex = hotNamed(d, "Apex");
  ASSERT_NE(apex, nullptr);
  // The flat angle is arc over radius: 300 / 150 = 2 rad, or 114.59°.
  EXPECT_EQ(row(*apex, "Flat angle (deg)"), "114.59");
}

// The Pole and Small end hot spots exclude each other: a gore that runs to a point has no small
// edge to tap, and one with a pole cap never reaches the pole.
TEST(CapFigure, PoleGoreHasNoSmallEnd) {
  const Drawing pole = cap(capFig(0), F, FLAT);
  EXPECT_NE(hotNamed(pole, "Band 5 gore · Pole"), nullptr);
  EXPECT_EQ(hotNamed(pole, "Band 5 gore · Small end"), nullptr);
  const Drawing top = cap(capFig(40), F, FLAT);
  EXPECT_EQ(hotNamed(top, "Band 5 gore · Pole"), nullptr);
  EXPECT_NE(hotNamed(top, "Band 5 gore · Small end"), nullptr);
}

// Rolled up, a course's panel lies on the cone: its large end on the circle of the large-end circumference,
// its seams one panel's share of the turn apart (a single panel closes the ring).
TEST(SectorFigures, BandPanelsRollIntoTheirShareOfTheRing) {
  for (int panels : {1, 6}) {
    SCOPED_TRACE(panels);
    const BandsModel b = calcBands({1648, 648, 1000, std::vector<double>(10, 100), panels});
    const CourseRow& row = b.rows[0];
    // Empty allowances give the net panel; added margins would push its corners off the circle and
    // past the seams.
    const SectorPiece net = bandFlatPiece(row, {});
    const double A = panelAngle(row);
    // Rolling needs the flat angle of the whole course, A · panels, so that one panel bends only
    // through its share. With A alone as the total, each panel would close into a ring by itself.
    const Grid g = sectorRings(net, A * panels, 1, A);
    // Row 2 of the grid is the large end, and its two end points are the panel's seams. The
    // expected radius is 1648 / 2π = 262.3 for both panel counts.
    const P3 first = g[2].front(), last = g[2].back();
    for (const P3& p : g[2])
      EXPECT_NEAR(std::hypot(p.x, p.y), row.Clo / (2 * std::numbers::pi), 1e-9);
    // Rounding can push the cosine just past 1, where acos gives NaN, hence the clamp.
    const double turn = std::acos(std::clamp((first.x * last.x + first.y * last.y) /
                                                 (std::hypot(first.x, first.y) * std::hypot(last.x, last.y)),
                                             -1.0, 1.0));
    // acos can't tell a full turn from none, so a single panel is checked by its ends meeting; six
    // panels must span 60° each.
    if (panels == 1) {
      EXPECT_NEAR(std::hypot(first.x - last.x, first.y - last.y), 0, 1e-9);
    } else {
      EXPECT_NEAR(turn, 2 * std::numbers::pi / panels, 1e-9);
    }
    EXPECT_NEAR(first.z, last.z, 1e-9);
  }
}

TEST(SectorFigures, ThreeDViewsRenderAtEveryRoll) {
  for (double tau : {0.5, 1.0}) {
    const FigureView v{tau, -0.62, 0.3, {}};
    // These figures are rebuilt for each roll, covering split and unsplit pieces and both kinds of
    // cap gore, half rolled and fully rolled.
    for (const Drawing& d : {reducer(reducerFig(16, 4), F, v), tri(triFig(2), F, v), cone(coneFig(3), F, v),
                             bands(bandsFig(), F, v), cap(capFig(0), F, v), cap(capFig(40), F, v)}) {
      ASSERT_FALSE(d.svg.empty());
      EXPECT_TRUE(test::parsesAsXml(d.svg));
      EXPECT_TRUE(d.prims.empty()); // a 3D view is never exported
    }
  }
}

} // namespace
