// The head gore, bucket and flat blank figures drawn from the kernel's records: the width stretch of a
// gore, what each exports (holes as true circles, the bucket's reference outline never), the numbered
// dimensions in their order, the triangle's angle arcs, and the head in 3D.
#include "base/number_format.hpp"
#include "base/units.hpp"
#include "drawing/figures/bucket_piece.hpp"
#include "drawing/figures/flat_plate_pieces.hpp"
#include "drawing/figures/head_gore_pieces.hpp"
#include "kernel/geometry_helpers.hpp"
#include "svg_check.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

using namespace pf;
using namespace pf::drawing;

namespace {

const NumText F = [](double v) { return fmtLen(v, UNIT_MM); };
// The flat view, with the grid off so that only the figure's own parts are counted.
const FigureView FLAT{0, -0.62, 0.3, {.grid = false}};

std::vector<std::string> calloutNames(const Drawing& d) {
  std::vector<std::string> out;
  for (const auto& c : d.callouts)
    out.push_back(c.label.substr(0, c.label.rfind(' ')));
  return out;
}

// Counts primitives per layer. The map is returned by value, so indexing a layer that was not
// drawn yields 0.
std::map<LayerKey, int> layers(const Drawing& d) {
  std::map<LayerKey, int> out;
  for (const auto& p : d.prims)
    ++out[p.layer];
  return out;
}

// Counts the cut primitives that carry a true circle; a circle approximated by points would not
// count.
int circles(const Drawing& d) {
  int n = 0;
  for (const auto& p : d.prims)
    n += p.circ && p.layer == LayerKey::Cut ? 1 : 0;
  return n;
}

// Returns the first hot spot with exactly this title, or null. The pointer leads into d.hots, so d
// must outlive it.
const HotSpot* hotNamed(const Drawing& d, const std::string& title) {
  for (const auto& h : d.hots)
    if (h.title == title) return &h;
  return nullptr;
}

// Builds a cutting page from one fixed head, varying the punch data and the number of gores. The
// 15 and the gore count are given both to calcHead and to the figure and have to agree. The holes
// flag needs a positive count and a positive diameter.
GoreCutFigure cutFigure(HeadCutInput punch, int gores = 32) {
  HeadModel g = calcHead({600, 70, gores, 15, 20, 0.4, 0.05, 0, 0});
  HeadCut hc = headCut(g, punch);
  return {g, hc, 15, gores, punch.hn > 0 && punch.hd > 0, punch.hd};
}

TEST(GoreFigures, WidthStretch) {
  // Length over width decides: a ratio of 40 is stretched 4 times, 150 ten times and 13.4 not at
  // all. A width of zero gives 1 instead of a division by zero.
  EXPECT_EQ(goreWidthScale(800, 20), 4);
  EXPECT_EQ(goreWidthScale(1500, 10), 10);
  EXPECT_EQ(goreWidthScale(131.44, 9.775), 1);
  EXPECT_EQ(goreWidthScale(100, 0), 1);

  HeadModel g = calcHead({1500, 150, 64, 20, 45, 0.4, 0, 0, 0});
  const Drawing d = gore({g, headCut(g, {}), 20}, F, FLAT);
  const int K = goreWidthScale(g.total, *std::max_element(g.w.begin(), g.w.end()));
  // Guards the rest of the test: at K = 1 a stretched and an unstretched outline would be the
  // same.
  ASSERT_GT(K, 1);
  EXPECT_EQ(d.scaledNote, "Width scaled up " + std::to_string(K) + "x shown; dimensions are actual size");
  // Recorded at actual size: the stretch is only drawn.
  double wMax = 0;
  // Takes the largest distance of the closed cut outline from y = 0. It must equal the last node's
  // w; a stretch that reached the primitives would make it K times as large.
  for (const auto& p : d.prims)
    if (p.layer == LayerKey::Cut && p.closed)
      for (const P2& q : p.points)
        wMax = std::max(wMax, std::fabs(q.y));
  EXPECT_NEAR(wMax, g.w.back(), 1e-9);
}

TEST(GoreFigures, UncutGoreDimensionsAndCutLine) {
  HeadModel g = calcHead({600, 70, 32, 15, 20, 0.4, 0.05, 0, 0});
  const Drawing d = gore({g, headCut(g, {}), 15}, F, FLAT);
  EXPECT_TRUE(d.scaledNote.empty());
  EXPECT_EQ(calloutNames(d), (std::vector<std::string>{"Total head gore length", "Inner circle cut",
                                                       "Full gore width", "Small end full width"}));
  EXPECT_EQ(layers(d)[LayerKey::Cut], 2) << "the outline and the inner-circle cut line";
  // The 15 passed to the head gives 16 nodes, numbered from 1.
  EXPECT_EQ(layers(d)[LayerKey::Roll], 16) << "one cross line per node";
  ASSERT_NE(hotNamed(d, "Node 1"), nullptr);
  EXPECT_EQ(hotNamed(d, "Node 1")->rows.size(), 5u);
  EXPECT_EQ(hotNamed(d, "Node 16")->rows.size(), 4u) << "no next node after the base";
  ASSERT_NE(hotNamed(d, "Inner circle cut line"), nullptr);
  EXPECT_TRUE(test::parsesAsXml(d.svg));
}

TEST(GoreFigures, CuttingPageHolesAndDimensions) {
  struct Case {
    std::string name;
    HeadCutInput punch;
    // The third punch value counts rows, the centred hole being one of them, and each other row is
    // a pair: 10 gives 9 × 2 + 1 = 19 holes, and 2 gives 1 × 2 + 1 = 3.
    int holes;
    std::vector<std::string> callouts;
  };
  const std::vector<Case> cases{
      {"worked example",
       {5, 0.3, 10, 1.4, 2},
       19,
       {"Cut page length", "Large end width", "Large end allowance", "Hole spacing"}},
      // One pair row and the centred hole: no spacing to show.
      {"one pair row", {5, 0.3, 2, 1.4, 2}, 3, {"Cut page length", "Large end width", "Large end allowance"}},
      {"no extension, no holes", {0, 0.3, 0, 1.4, 2}, 0, {"Cut page length", "Large end width"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const GoreCutFigure fig = cutFigure(c.punch);
    const Drawing d = goreCut(fig, F, FLAT);
    EXPECT_EQ(circles(d), c.holes);
    EXPECT_EQ(calloutNames(d), c.callouts);
    for (const auto& p : d.prims) {
      if (p.circ) {
        // Half of the 0.3 hole diameter in the punch data.
        EXPECT_EQ(p.circ->r, 0.15);
      }
    }
    ASSERT_NE(hotNamed(d, "Head cutting page (all pages identical, 32 gores)"), nullptr);
    // An odd count includes the centred hole, so its hot spot must exist for 19 and 3 holes and be
    // absent for none.
    EXPECT_EQ(hotNamed(d, "Small-end centered hole") != nullptr, c.holes % 2 == 1);
  }
}

TEST(GoreFigures, HeadIn3DDrawsAtMost120Gores) {
  for (int gores : {32, 300}) {
    const GoreCutFigure fig = cutFigure({5, 0.3, 10, 1.4, 2}, gores);
    const Drawing d = goreCut(fig, F, {1, -0.62, 0.3, {}});
    EXPECT_TRUE(test::parsesAsXml(d.svg));
    EXPECT_TRUE(d.prims.empty()) << "a 3D view exports nothing";
    // The outline has two points per station, so size / 2 - 1 strips lie between the stations,
    // each split into 6 facets. An outline of 32 points would give 15 × 6 = 90 facets per gore.
    const size_t strips = 6 * (fig.hc.outline.size() / 2 - 1);
    // Every facet is drawn with its panel fill: count those.
    size_t facets = 0;
    for (size_t at = d.svg.find("fill=\"var(--panel)\""); at != std::string::npos;
         at = d.svg.find("fill=\"var(--panel)\"", at + 1))
      ++facets;
    EXPECT_EQ(facets, static_cast<size_t>(std::min(gores, 120)) * strips) << gores;
  }
}

TEST(BucketFigure, OpenEndsExportOnlyTheCuts) {
  struct Case {
    bool cutEnds;
    // With the ends cut the outline is one closed cut; with open ends it falls into 7 separate
    // cuts. The five bend lines are the same in both cases.
    int cut;
  };
  for (const Case& c : {Case{false, 7}, Case{true, 1}}) {
    BoxSheetInput in{100, {30, 20, 30, 20}, 5, 5, {0, 10}, {4.3, 35}, c.cutEnds};
    const BoxSheet s = boxSheet(in);
    // The figure gets {0.9, 10} for the mouth notch although the sheet was built with {0, 10}. The
    // hot spot row checked below must show the figure's value.
    const Drawing d = box({s, in.sides, 5, 5, {0.9, 10}, in.m2, boxSheetCutGeometry(s)}, F, FLAT);
    EXPECT_EQ(layers(d)[LayerKey::Cut], c.cut);
    EXPECT_EQ(layers(d)[LayerKey::Bend], 5);
    EXPECT_EQ(calloutNames(d), (std::vector<std::string>{"Flat length", "Bucket length"}));
    ASSERT_NE(hotNamed(d, "Bend line 5"), nullptr);
    const HotSpot* sheet = hotNamed(d, "Square bucket flat pattern (1 sheet)");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->rows[2].second, "0.9 long, 10°") << "the mouth notch as entered";
    const bool noted = d.svg.find("Ends are not cut") != std::string::npos;
    // The note has to appear exactly when the ends are left uncut.
    EXPECT_EQ(noted, !c.cutEnds);
    const Drawing solid =
        box({s, in.sides, 5, 5, {0.9, 10}, in.m2, boxSheetCutGeometry(s)}, F, {1, -0.62, 0.3, {}});
    EXPECT_TRUE(test::parsesAsXml(solid.svg));
    EXPECT_TRUE(solid.prims.empty());
  }
}

TEST(FlatBlankFigures, CircleIsOneTrueCircle) {
  // D comes to 100.0002, which the label rounds to φ100.0.
  const double C = 314.16, D = C / PI;
  const Drawing d = positiveCircle({C, D, D / 2}, F, FLAT);
  ASSERT_EQ(circles(d), 1);
  EXPECT_EQ(layers(d)[LayerKey::Cut], 1);
  EXPECT_EQ(calloutNames(d), (std::vector<std::string>{"Diameter"}));
  bool phi = false;
  for (const auto& a : d.annotations)
    phi = phi || (a.text == "φ100.0" && a.at == P2{0, 0});
  EXPECT_TRUE(phi);
  EXPECT_NE(hotNamed(d, "Circle"), nullptr);
}

TEST(FlatBlankFigures, OneRectanglePlate) {
  const VariablePlate p = variablePlate({{PlateSize{12, 7}}, false});
  const Drawing d = variablePlateFigure({p}, F, FLAT);
  // Has to stop the test on failure, because front() on an empty list is undefined.
  ASSERT_EQ(layers(d)[LayerKey::Cut], 1);
  // Four corners: the closing point is not repeated.
  EXPECT_EQ(d.prims.front().points.size(), 4u);
  const HotSpot* h = hotNamed(d, "Merged variable plate outline");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->rows[2], (std::pair<std::string, std::string>{"Effective plates", "1"}));
  EXPECT_EQ(calloutNames(d), (std::vector<std::string>{"Total width", "Total length"}));
}

// The right angle of a 3-4-5 triangle: a quarter arc of 0.24 x the shorter leg, its text on the bisector
// inside the triangle at 1.8 x that radius.
TEST(FlatBlankFigures, TriangleRightAngleArc) {
  TriKnown k;
  // Three sides and no angle are known; the solver must find the angles, 90° opposite the side of
  // 5.
  k[0] = 3, k[1] = 4, k[2] = 5;
  const TriSolution s = solveTriangle(k);
  const Drawing d = arbTriangle({s}, F, FLAT);
  EXPECT_EQ(calloutNames(d), (std::vector<std::string>{"A side", "B side", "C side"}));
  const auto V = triangleOutline(s);
  // The third corner is G, opposite side C.
  const P2 g = V[2];
  const DrawPrim* arc = nullptr;
  int marks = 0;
  // The angle arcs are recognised as mark lines of 17 points, and there must be one per corner.
  // The arc at G is the one whose first point lies 0.24 × 3 = 0.72 from that corner.
  for (const auto& p : d.prims)
    if (p.layer == LayerKey::Mark && p.points.size() == 17) {
      ++marks;
      if (std::fabs(v2::len(v2::sub(p.points.front(), g)) - 0.72) < 1e-9) arc = &p;
    }
  EXPECT_EQ(marks, 3);
  ASSERT_NE(arc, nullptr);
  const P2 a = v2::sub(arc->points.front(), g), b = v2::sub(arc->points.back(), g);
  // Both vectors have length 0.72, so their dot product over 0.72² is the cosine of the swept
  // angle; dividing by RAD turns it into degrees.
  EXPECT_NEAR(std::acos(v2::dot(a, b) / (0.72 * 0.72)) / RAD, 90, 1e-9);
  for (const P2& q : arc->points)
    EXPECT_NEAR(v2::len(v2::sub(q, g)), 0.72, 1e-9);
  const FigureText* t = nullptr;
  for (const auto& a2 : d.annotations)
    if (a2.text == "G angle 90.00°") t = &a2;
  ASSERT_NE(t, nullptr);
  // 1.8 × 0.72 = 1.296 from the corner.
  EXPECT_NEAR(v2::len(v2::sub(t->at, g)), 1.8 * 0.72, 1e-9);
  // Inside: on the same side of each edge as the opposite corner.
  for (int i = 0; i < 3; ++i) {
    const P2 p = V[static_cast<size_t>(i)], q = V[static_cast<size_t>((i + 1) % 3)],
             o = V[static_cast<size_t>((i + 2) % 3)];
    // Each cross product's sign tells the side of the edge a point is on. Equal signs give a
    // positive product, so the check works whichever way round the corners run.
    EXPECT_GT(v2::cross(v2::sub(q, p), v2::sub(t->at, p)) * v2::cross(v2::sub(q, p), v2::sub(o, p)), 0);
  }
  EXPECT_NE(hotNamed(d, "G angle"), nullptr);
  // Beside the dimension's own hot spot, each side has one with its length and opposite angle.
  bool sideRows = false;
  // The row count separates this hot spot from the dimension's own, which may share the title. The
  // angle opposite the side of 3 is asin(3 / 5) = 36.87°.
  for (const auto& h : d.hots)
    sideRows = sideRows || (h.title == "A side" && h.rows.size() == 2 && h.rows[0].first == "Length" &&
                            h.rows[1] == std::pair<std::string, std::string>{"Opposite angle E", "36.87°"});
  EXPECT_TRUE(sideRows);
}

} // namespace
