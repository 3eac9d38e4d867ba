// The elbow figures: the strip's stretch and station tags, its callouts, lap areas and bend lines, the
// racetrack section, the gore set's names by seam position, and the 3D views of each kind.
#include "base/number_format.hpp"
#include "base/units.hpp"
#include "catalog/compute.hpp"
#include "drawing/figures/elbow_set_strip.hpp"
#include "drawing/figures/elbow_strip.hpp"
#include "drawing/render_figure.hpp"
#include "svg_check.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <string>

using namespace pf;
using namespace pf::drawing;

namespace {

const LenText F = [](double v) { return fmtLen(v, UNIT_MM); };
// The grid is off so that its lines and texts cannot add to what the tests count.
const DrawingFrame PLAIN{.grid = false};

// Makes a strip of n divisions with the same height h at all n + 1 stations: n = 12 and L = 1000
// put 13 stations 83.3 apart. n must be at least 1, since the positions divide by it. lap and drop
// end up in endLap and botDrop, and zero leaves out the features that depend on them.
ProfileRecord flatStrip(int n, double L, double h, double lap = 0, double drop = 0) {
  ProfileRecord p;
  for (int k = 0; k <= n; ++k) {
    p.pos.push_back(L * k / n);
    p.idx.push_back(k);
    p.hi.push_back(h);
  }
  p.endLap = lap;
  p.botDrop = drop;
  p.name = "Half-gore height";
  return p;
}

// Counts the texts made of digits alone, so "83.3" and "Station 1" do not count. The empty text is
// excluded because all_of is true for it. The unsigned char parameter matters: labels contain
// UTF-8 bytes, and isdigit is undefined for negative values.
int numericTexts(const Drawing& d) {
  int count = 0;
  for (const auto& t : test::elemTexts(d.svg, "text"))
    if (!t.empty() && std::all_of(t.begin(), t.end(), [](unsigned char c) { return std::isdigit(c); }))
      ++count;
  return count;
}

bool hasLayer(const Drawing& d, LayerKey l) {
  return std::any_of(d.prims.begin(), d.prims.end(), [l](const DrawPrim& p) { return p.layer == l; });
}

bool hasHot(const Drawing& d, const std::string& title) {
  return std::any_of(d.hots.begin(), d.hots.end(), [&](const HotSpot& h) { return h.title == title; });
}

// Cuts a label at its last space to drop the value: "Total cut length 124.0" becomes "Total cut
// length". The order of the callouts is kept, so comparing the lists also checks the numbering
// order.
std::vector<std::string> calloutNames(const Drawing& d) {
  std::vector<std::string> out;
  for (const auto& c : d.callouts)
    out.push_back(c.label.substr(0, c.label.rfind(' ')));
  return out;
}

TEST(ElbowStrip, LongThinStripsAreStretched) {
  struct Case {
    double L, mh;
    int K;
  } cases[] = {{1000, 40, 6}, {1000, 120, 2}, {1000, 300, 1}, {100, 0.1, 60}};
  // Length over height decides: a ratio of 25 gives 6, 8.3 gives 2, 3.3 leaves the strip
  // unstretched, and the extreme ratio of 1000 gives 60.
  for (const auto& c : cases)
    EXPECT_EQ(stripStretch(c.L, c.mh), c.K) << c.mh;
  const Drawing d = profileStrip(flatStrip(12, 1000, 40), F, PLAIN);
  EXPECT_EQ(d.scaledNote, "Height scaled up 6x shown");
  // The primitives stay true size.
  double top = 0;
  // Drawing y runs downwards, so the top edge is the smallest y. It must be -40; with the stretch
  // of 6 in the primitives it would be -240.
  for (const auto& p : d.prims)
    if (p.layer == LayerKey::Cut)
      for (P2 q : p.points)
        top = std::min(top, q.y);
  EXPECT_NEAR(top, -40, 1e-9);
}

TEST(ElbowStrip, StationTagsThinOutOnLongStrips) {
  struct Case {
    int n, tags;
  } cases[] = {{12, 13}, {48, 25}, {80, 21}};
  // 12 divisions tag all 13 stations, 48 tag every second one (48 / 2 + 1 = 25) and 80 every
  // fourth (80 / 4 + 1 = 21).
  for (const auto& c : cases) {
    const Drawing d = profileStrip(flatStrip(c.n, 1000, 300), F, PLAIN);
    // The callout numbers are drawn as numbers too.
    EXPECT_EQ(numericTexts(d) - static_cast<int>(d.callouts.size()), c.tags) << c.n;
  }
}

TEST(ElbowStrip, CalloutsLapsAndTheEdgeAllowance) {
  const Drawing plain = profileStrip(flatStrip(12, 120, 6), F, PLAIN);
  EXPECT_EQ(calloutNames(plain), (std::vector<std::string>{"Total cut length", "Division pitch", "Max"}));
  EXPECT_FALSE(hasLayer(plain, LayerKey::Bend));
  EXPECT_FALSE(hasHot(plain, "Inlet lap net line"));
  // The same strip with a lap of 2 at its ends and a bottom drop of 3: the lap brings the bend
  // layer and the two net lines, the drop the "Edge allowance" callout.
  const Drawing lapped = profileStrip(flatStrip(12, 120, 6, 2, 3), F, PLAIN);
  EXPECT_EQ(calloutNames(lapped),
            (std::vector<std::string>{"Total cut length", "Division pitch", "Max", "Edge allowance"}));
  // 120 net plus the lap of 2 at both ends.
  EXPECT_EQ(lapped.callouts[0].label, "Total cut length 124.0");
  EXPECT_TRUE(hasLayer(lapped, LayerKey::Bend));
  EXPECT_TRUE(hasHot(lapped, "Inlet lap net line"));
  EXPECT_TRUE(hasHot(lapped, "Outlet lap net line"));
  EXPECT_TRUE(hasHot(lapped, "Station 1 (start/end)"));
  EXPECT_TRUE(test::parsesAsXml(lapped.svg));
}

TEST(StadiumSection, IsACircleWithoutWideningAndAClosedRacetrackWithIt) {
  const double r = 10;
  // s is the distance walked along the outline. With ext = 0 one full turn is 2πr, and each
  // sampled point must lie at radius r.
  for (double s = 0; s < 2 * std::numbers::pi * r; s += 0.37) {
    const P2 p = stadiumPt(r, 0, s);
    EXPECT_NEAR(std::hypot(p.x, p.y), r, 1e-9);
  }
  // The two straights add 2 · ext to the circle's length, so walking L must lead back to the
  // start.
  const double ext = 6, L = 2 * std::numbers::pi * r + 2 * ext;
  const P2 a = stadiumPt(r, ext, 0), b = stadiumPt(r, ext, L);
  EXPECT_NEAR(a.x, b.x, 1e-9);
  EXPECT_NEAR(a.y, b.y, 1e-9);
  // The lower straight runs ext long at y = -r.
  const double e = ext / 2, half = std::numbers::pi * r;
  // Half a straight and a half circle come before the lower straight: for r = 10 and ext = 6 it
  // starts at 3 + 31.42 = 34.42 and ends at 40.42.
  const P2 s0 = stadiumPt(r, ext, e + half), s1 = stadiumPt(r, ext, e + half + ext);
  EXPECT_NEAR(s0.y, -r, 1e-9);
  EXPECT_NEAR(s1.y, -r, 1e-9);
  EXPECT_NEAR(s1.x - s0.x, ext, 1e-9);
}

// Computes the e1 page in its "Full set" view with the given seam mode and lap, in millimetres.
// Values holds text, so the lap is formatted first.
Result fullSet(const std::string& seamMode, double lap) {
  const Values v{{"e1_view", "Full set"}, {"e1_12_seam_mode", seamMode}, {"e1_12_seam", fmt(lap, 3)}};
  return computeWithFigures("e1", CalcInput{v, Unit::Mm, FabMode::Manual});
}

TEST(ElbowSetStrip, GoreNamesFollowTheSeamPosition) {
  struct Case {
    const char* mode;
    // Expected number of names with each suffix among the set's seven gores. Heel Lap marks all
    // seven; Side Lap marks three as opposite and none as heel.
    int heel, opposite;
  } cases[] = {{"Heel Lap", 7, 0}, {"Side Lap", 0, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    const Result r = fullSet(c.mode, 25);
    ASSERT_TRUE(r.fig);
    const Drawing d = r.fig({0, -0.62, 0.3, true, "g2"});
    int heel = 0, opposite = 0;
    for (const auto& t : test::elemTexts(d.svg, "text")) {
      heel += t.find(" · Heel seam") != std::string::npos ? 1 : 0;
      opposite += t.find(" · Seam on opposite side") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(heel, c.heel);
    EXPECT_EQ(opposite, c.opposite);
    EXPECT_TRUE(hasHot(d, "End 1 top edge"));
    // rfind with position 0 can match only at the start, so this is a prefix test. The name still
    // carries part of the bracket because only its last word was cut off.
    EXPECT_EQ(calloutNames(d)[0].rfind("Cut width (net circumference", 0), 0u);
  }
}

TEST(ElbowSetStrip, WithoutALapThereAreNoLapAreasOrBendLines) {
  const Drawing with = fullSet("Side Lap", 25).fig({0, -0.62, 0.3, true, "g2"});
  const Drawing without = fullSet("Side Lap", 0).fig({0, -0.62, 0.3, true, "g2"});
  EXPECT_TRUE(hasLayer(with, LayerKey::Bend));
  EXPECT_TRUE(hasHot(with, "Inlet lap net line"));
  EXPECT_FALSE(hasLayer(without, LayerKey::Bend));
  EXPECT_FALSE(hasHot(without, "Inlet lap net line"));
  const auto texts = test::elemTexts(without.svg, "text");
  EXPECT_NE(std::find(texts.begin(), texts.end(),
                      "Adjacent gore cut lines shared: one cut serves both, zero scrap  Total: 7 gores"),
            texts.end());
}

TEST(ElbowSetStrip, TheFormedSetTurnsThroughTheBend) {
  const Result r = fullSet("Side Lap", 25);
  const auto* f = r.figData.as<ElbowSetFigure>();
  ASSERT_TRUE(f);
  // The end gores' centre lines lie on the two ends of the 90° bend.
  const P3 first = elbowSetPoint(*f, 0, 0, f->set.pages.front().c);
  const P3 last = elbowSetPoint(*f, f->set.pages.size() - 1, 0, f->set.pages.back().c);
  // atan2 sees only the direction from the origin, so this holds for whatever bend radius the
  // defaults give.
  EXPECT_NEAR(std::atan2(first.y, first.x), 0, 1e-9);
  EXPECT_NEAR(std::atan2(last.y, last.x), std::numbers::pi / 2, 1e-9);
  const Drawing d = r.fig({1, -0.62, 0.3, false, "g3"});
  EXPECT_TRUE(test::parsesAsXml(d.svg));
  EXPECT_FALSE(d.svg.empty());
}

TEST(ElbowPages, EveryKindDrawsFlatAndInThreeDimensions) {
  struct Case {
    const char* key;
    Values vals;
  } cases[] = {{"e1", {}},
               {"e2", {{"e2_n", "80"}}},
               {"e3", {{"e3_mode", "link"}}},
               {"e4", {{"e4_mode", "heart"}}},
               {"e5", {{"e5_mode", "edge"}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const Result r = computeWithFigures(c.key, CalcInput{c.vals, Unit::In, FabMode::Manual});
    ASSERT_TRUE(r.fig);
    // 0 is the flat pattern, 1 the formed piece, and 0.5 a stage between them, which has to draw
    // as well.
    for (double tau : {0.0, 0.5, 1.0}) {
      const Drawing d = r.fig({tau, -0.62, 0.3, false, "g4"});
      EXPECT_TRUE(test::parsesAsXml(d.svg)) << tau;
      EXPECT_FALSE(d.svg.empty()) << tau;
    }
    // The unit index must agree with the unit the result was computed in, here inches for both.
    const auto g = figGeo(r, UNIT_IN);
    ASSERT_TRUE(g);
    EXPECT_FALSE(g->geometry.entities().empty());
    EXPECT_FALSE(g->dims.empty());
  }
}

} // namespace
