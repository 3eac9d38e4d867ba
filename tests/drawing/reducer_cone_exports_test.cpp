// The flat patterns of the reducers, cones, cone courses and dome gores as files: each type in inch and
// millimetre display units (whole and split), computed by the catalog, turned into millimetre sheets by the
// adapter (the exact cut outline for machines, the composed figure for people) and written as DXF and SVG
// that the project's own reader, ezdxf (with its audit) and an XML parser all read back as the same piece.
#include "base/units.hpp"
#include "catalog/compute.hpp"
#include "catalog/pages.hpp"
#include "drawing/prim_entities.hpp"
#include "drawing/render_figure.hpp"
#include "drawing/sheet_drawing_adapter.hpp"
#include "geometry/primitives.hpp"
#include "kernel/geometry_helpers.hpp"
#include "support/export_roundtrip.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

namespace {

using namespace pf;
namespace adapter = pf::drawing::adapter;

struct Case {
  std::string name;
  const char* key;
  Values vals;
  int unit;
  // The radii (display units) of the piece's constant-radius edges, allowances included: a right cone's
  // sector, a course panel and a dome gore have true arcs along both ends.
  std::vector<double> arcRadii = {};
};

// Ring `ring` (1 at the rim) of a dome cut into `rings` rings below a pole cap of diameter `cap`: a cone
// frustum through two parallels of the sphere, developed about its apex. The apex distances of its two
// ends, the larger first.
std::pair<double, double> domeRingRadii(double C, double rise, double cap, int gores, int rings, int ring) {
  const double pi = 3.141592653589793, a = C / (2 * pi);
  const double sphere = (rise * rise + a * a) / (2 * rise);
  const double rim = std::asin(a / sphere);
  const double ds = (sphere * rim - cap / 2) / rings; // slant of one ring along the meridian
  const auto width = [&](int node) { return 2 * pi * sphere * std::sin(rim - node * ds / sphere) / gores; };
  const double big = width(ring - 1), small = width(ring);
  const double inner = small * ds / (big - small);
  return {inner + ds, inner};
}

// The box of the cut outline with its arcs by their true extent (where an arc passes a quarter direction
// between its points).
BBox trueBox(const DrawPrim& g) {
  std::vector<P2> pts = g.points;
  for (const auto& a : g.arcs)
    for (int k = -8; k <= 8; ++k) {
      const double q = k * 3.141592653589793 / 2;
      if (q >= std::min(a.a0, a.a1) && q <= std::max(a.a0, a.a1))
        pts.push_back({a.c.x + a.r * std::cos(q), a.c.y + a.r * std::sin(q)});
    }
  return bboxOf(pts);
}

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

std::vector<Case> cases() {
  std::vector<Case> out;
  for (int unit : {UNIT_MM, UNIT_IN}) {
    const std::string u = unit == UNIT_MM ? "Mm" : "In";
    out.push_back({"reducerFlatOnSide" + u, "r1", {}, unit});
    out.push_back({"reducerObliqueInFourPieces" + u, "r1", {{"r1_mode", "obl"}, {"r1_parts", "4"}}, unit});
    out.push_back({"triangulatedReducer" + u, "r2", {}, unit});
    out.push_back({"triangulatedReducerInThree" + u, "r2", {{"r2_parts", "3"}, {"r2_e", "2"}}, unit});
    // Apex distances: small r = Cs L / (Cb - Cs), large r = small r + L; the collars are 5 and 5.
    out.push_back({"coneFan" + u, "r3", {{"r3_sheets", "2"}}, unit, {150 + 5, 120 - 5}});
    out.push_back({"conePastAHalfTurn" + u,
                   "r3",
                   {{"r3_Cb", "600"}, {"r3_Cs", "200"}, {"r3_L", "100"}, {"r3_c", "50"}},
                   unit,
                   {150 + 5, 50 - 5}});
    // Ten courses of 100 along the slant from 1648 down to 648: the fourth spans 1348 to 1248.
    out.push_back({"coneCourse" + u, "r5", {{"r5_pick", "4"}}, unit, {1348 + 5, 1248 - 5}});
    const auto [ring1Out, ring1In] = domeRingRadii(1850.4, 72.5, 40, 22, 5, 1);
    out.push_back({"domeGore" + u, "r7", {}, unit, {ring1Out + 5, ring1In - 5}});
    // At the pole the small end is the apex itself: only the large end is an arc.
    const auto [poleOut, poleIn] = domeRingRadii(1850.4, 72.5, 0, 22, 5, 5);
    EXPECT_NEAR(poleIn, 0, 1e-6);
    out.push_back({"domeGoreAtThePole" + u, "r7", {{"r7_cap", "0"}, {"r7_pick", "5"}}, unit, {poleOut + 5}});
  }
  return out;
}

class ReducerConeExports : public ::testing::TestWithParam<Case> {};

TEST_P(ReducerConeExports, FlatPatternFilesReadBackAsThePiece) {
  const auto& c = GetParam();
  const double scale = mmScale(c.unit);
  const bool cutOnly = pageOf(c.key)->nestCutOnly;
  ASSERT_TRUE(cutOnly);
  for (const char* fab : {"MANUAL", "AUTO"}) {
    SCOPED_TRACE(fab);
    const CalcInput in{c.vals, unitAt(c.unit), *fabModeNamed(fab)};
    const Result r = calcOutput(c.key, in);
    ASSERT_FALSE(r.err) << r.err->title << ": " << r.err->message;
    ASSERT_EQ(r.cutGeo.size(), 1u);
    const BBox box = trueBox(r.cutGeo[0]);
    const auto manual = adapter::fromOutput(r, scale, {}, {false, cutOnly});
    const auto machine = adapter::autoSourceGeometry(r, scale, cutOnly);
    ASSERT_TRUE(manual && machine);
    ASSERT_EQ(manual->entities().size(), machine->entities().size());
    for (const auto& e : manual->entities())
      EXPECT_EQ(e.layer, "CUT");
    ASSERT_EQ(manual->outerContour().size(), 1u) << "one closed outline";
    EXPECT_TRUE(manual->holes().empty());
    const auto b = geo::bounds(manual->entities());
    EXPECT_NEAR(b.width, box.w * scale, 1e-6 * scale);
    EXPECT_NEAR(b.height, box.h * scale, 1e-6 * scale);

    test::ExportExpectation expect;
    expect.cutWidthMm = box.w * scale;
    expect.cutHeightMm = box.h * scale;
    expect.tolMm = 1e-3 * scale;
    // An arc too large for the file's angle decimals stays the chords between its points.
    for (double rho : c.arcRadii)
      if (rho * scale <= adapter::MAX_FILE_ARC_RADIUS_MM) expect.cutArcRadiiMm.push_back(rho * scale);
    if (!c.arcRadii.empty()) {
      EXPECT_FALSE(r.cutGeo[0].arcs.empty()) << "the cut outline names its arcs";
    }
    if (std::string(fab) == "AUTO") continue;

    // The drawing for people: the figure's layers and texts, with the exact outline as its CUT.
    const auto fig = drawing::figGeo(r, c.unit);
    ASSERT_TRUE(fig);
    std::vector<geo::Entity> figCut;
    std::set<std::string> layers;
    for (const auto& e : fig->geometry.entities()) {
      layers.insert(e.layer);
      if (e.layer == "CUT") figCut.push_back(e);
    }
    ASSERT_EQ(figCut.size(), manual->entities().size());
    for (std::size_t i = 0; i < figCut.size(); ++i)
      EXPECT_EQ(figCut[i].points, manual->entities()[i].points);
    EXPECT_GT(layers.size(), 1u) << "reference layers besides CUT";
    EXPECT_FALSE(fig->geometry.annotations().empty());
    EXPECT_FALSE(fig->dims.empty());
    test::expectExportsRoundTrip(fig->geometry, expect);
  }
}

INSTANTIATE_TEST_SUITE_P(AllSectorTypes, ReducerConeExports, ::testing::ValuesIn(cases()),
                         [](const auto& p) { return p.param.name; });

} // namespace
