// The tees' flat patterns as files: every tee type and view, in inch and millimetre display units, computed
// by the catalog, turned into millimetre sheets by the adapter (the exact cut outline for machines, the
// composed figure for people) and written as DXF and SVG that the project's own reader, ezdxf and an XML
// parser all read back as the same piece.
#include "base/units.hpp"
#include "catalog/compute.hpp"
#include "catalog/pages.hpp"
#include "drawing/render_figure.hpp"
#include "drawing/sheet_drawing_adapter.hpp"
#include "geometry/primitives.hpp"
#include "kernel/tees.hpp"
#include "support/export_roundtrip.hpp"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace pf;
namespace adapter = pf::drawing::adapter;

struct TeeCase {
  std::string name;
  const char* key;
  Values vals;
  int unit;
  double width, height; // CUT bounding box in display units
};

void PrintTo(const TeeCase& c, std::ostream* os) {
  *os << c.name;
}

// Stock height of the default lateral tee: tee length + max cutoff - min cutoff (its sides dip below 0).
double lateralStockHeight() {
  const auto model = calcTeeUni({450, 200, 65.66, 0, 50});
  return teePiece(model, 200, 50, 2.5).sheetH;
}

std::vector<TeeCase> cases() {
  std::vector<TeeCase> out;
  for (int unit : {UNIT_MM, UNIT_IN}) {
    const std::string u = unit == UNIT_MM ? "Mm" : "In";
    out.push_back({"teeConcentric" + u, "t1", {{"t1_mode", "con"}}, unit, 205, 57.462});
    out.push_back({"teeEccentric" + u, "t1", {{"t1_mode", "ecc"}}, unit, 92, 67.762});
    out.push_back({"lateral" + u, "t2", {}, unit, 205, lateralStockHeight()});
    out.push_back({"pipeMiter" + u, "t3", {}, unit, 80, 69});
    out.push_back({"miterPlate" + u, "t3", {{"t3_view", "Plane ellipse hole"}}, unit, 71.772, 65.465});
  }
  return out;
}

class TeeExports : public ::testing::TestWithParam<TeeCase> {};

TEST_P(TeeExports, FlatPatternFilesReadBackAsThePiece) {
  const auto& c = GetParam();
  const double scale = mmScale(c.unit);
  const bool cutOnly = pageOf(c.key)->nestCutOnly;
  for (const char* fab : {"MANUAL", "AUTO"}) {
    SCOPED_TRACE(fab);
    const CalcInput in{c.vals, unitAt(c.unit), fabModeNamed(fab).value_or(FabMode::Manual)};
    const Result r = calcOutput(c.key, in);
    ASSERT_FALSE(r.err) << r.err->title << ": " << r.err->message;
    const auto manual = adapter::fromOutput(r, scale, {}, {false, cutOnly});
    const auto machine = adapter::autoSourceGeometry(r, scale, cutOnly);
    ASSERT_TRUE(manual && machine);
    ASSERT_EQ(manual->entities().size(), machine->entities().size());
    for (const auto& e : manual->entities())
      EXPECT_EQ(e.layer, "CUT");
    ASSERT_EQ(manual->outerContour().size(), 1u) << "one closed outline";
    EXPECT_EQ(manual->holes().size(), c.name.starts_with("miterPlate") ? 1u : 0u);

    const auto b = geo::bounds(manual->entities());
    EXPECT_NEAR(b.width, c.width * scale, 1e-3 * scale);
    EXPECT_NEAR(b.height, c.height * scale, 1e-3 * scale);
    EXPECT_NEAR(b.minY, 0, 1e-9)
        << "the straight edge of the stock lies on y = 0 and the piece rises above it";

    test::ExportExpectation expect;
    expect.cutWidthMm = c.width * scale;
    expect.cutHeightMm = c.height * scale;
    expect.tolMm = 1e-3 * scale;
    if (std::string(fab) == "AUTO") continue;

    // The drawing for people: every layer of the figure and its texts, with the exact outline as its CUT.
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
    test::expectExportsRoundTrip(fig->geometry, expect);
  }
}

INSTANTIATE_TEST_SUITE_P(AllTees, TeeExports, ::testing::ValuesIn(cases()),
                         [](const auto& p) { return p.param.name; });

} // namespace
