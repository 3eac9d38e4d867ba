#include "drawing/mesh.hpp"
#include "drawing/solid.hpp"
#include "drawing/svg_text.hpp"
#include "svg_check.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace pf::drawing;
constexpr double PI = std::numbers::pi;

TEST(View, ElevationClampAndDrag) {
  struct Case {
    double in, out;
  } cases[] = {{0.3, 0.3}, {0.05, EL_MIN}, {1.0, EL_MAX}, {NAN, 0.30}, {-INFINITY, 0.30}};
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(clampEl(c.in), c.out) << c.in;
  auto [yaw, el] = dragView(YAW_DEFAULT, EL_DEFAULT, 10, 200);
  EXPECT_DOUBLE_EQ(el, EL_MIN);
  EXPECT_NEAR(yaw, -0.62 + 0.11, 1e-12);
  EXPECT_DOUBLE_EQ(defaultEl("head"), EL_FLAT);
  EXPECT_DOUBLE_EQ(defaultEl("tee"), EL_TALL);
}

TEST(Mesh, MorphAndTubeRows) {
  EXPECT_DOUBLE_EQ(lerp3({0, 0, 0}, {2, 4, 6}, 0.5).z, 3);
  auto [flat, rolled] = tubeRows(10, 100, {0, 50, 100}, {5, 6, 7});
  ASSERT_EQ(flat.size(), 2u);
  EXPECT_DOUBLE_EQ(flat[1][2].y, 7);
  // The strip's middle lies opposite the seam.
  EXPECT_NEAR(rolled[0][1].y, 10, 1e-12);
  EXPECT_NEAR(rolled[0][0].y, -10, 1e-12);
  EXPECT_NEAR(rolled[1][1].z, 6, 1e-12);
  auto half = morphRows(flat, rolled, 0.5);
  EXPECT_NEAR(half[1][1].x, (50 + 0) / 2.0, 1e-12);
  EXPECT_NEAR(half[1][1].z, 3, 1e-12);
  auto none = morphRows(flat, rolled, 0);
  EXPECT_DOUBLE_EQ(none[0][2].x, 100);
}

TEST(Mesh, ConeMeshFlatAndRolled) {
  std::vector<std::vector<Polar>> rings(2);
  for (int i = 0; i <= 8; ++i) {
    rings[0].push_back({10, PI * i / 8});
    rings[1].push_back({20, PI * i / 8});
  }
  auto flat = coneMesh(rings, PI, 0);
  for (const auto& ring : flat)
    for (const auto& p : ring)
      EXPECT_EQ(p.z, 0);
  EXPECT_NEAR(flat[1][4].x, 0, 1e-12); // the middle on the y axis
  EXPECT_NEAR(flat[1][4].y, 20, 1e-12);
  auto cone = coneMesh(rings, PI, 1);
  for (const auto& p : cone[1])
    EXPECT_NEAR(std::hypot(p.x, p.y), 10, 1e-9); // base radius = slant / 2
  EXPECT_NEAR(cone[1][0].x, cone[1][8].x, 1e-9); // the seam closes
  EXPECT_NEAR(cone[1][0].y, cone[1][8].y, 1e-9);
  // A piece of a larger development keeps the whole development's angle.
  auto piece = coneMesh({{{20, 0}, {20, PI / 2}}}, PI, 1, PI / 2);
  EXPECT_NEAR(std::hypot(piece[0][0].x, piece[0][0].y), 10, 1e-9);
}

TEST(Solid, NoFinitePointStillRendersInTheUnitFrame) {
  Grid g{{{NAN, 0, 0}, {INFINITY, 1, 1}}, {{NAN, NAN, NAN}, {0, NAN, 0}}};
  std::string svg = solid(g).svg;
  std::string why;
  ASSERT_TRUE(pf::test::parsesAsXml(svg, &why)) << why;
  EXPECT_EQ(pf::test::attrValues(svg, "svg", "viewBox"), std::vector<std::string>{"-1.12 -1.12 2.24 2.24"});
}

TEST(Solid, FramingShadingAndLayers) {
  // One upright square facet facing the viewer's x axis at yaw 0.
  Grid g{{{0, -1, 0}, {0, 1, 0}}, {{0, -1, 2}, {0, 1, 2}}};
  SolidOpt o;
  o.yaw = 0;
  o.el = 0.3;
  std::string svg = solid(g, o).svg;
  auto op = pf::test::attrValues(svg, "path", "fill-opacity");
  ASSERT_GE(op.size(), 1u);
  EXPECT_EQ(op[0], num(0.16 + 0.54 * 0.42 + 0.14 * 0.65));
  // Base, metal tone, then the outline rows (2) and the seam columns (2) in the mark colour.
  auto strokes = pf::test::attrValues(svg, "path", "stroke");
  EXPECT_EQ(std::count(strokes.begin(), strokes.end(), "var(--mark)"), 2);
  EXPECT_EQ(std::count(strokes.begin(), strokes.end(), "var(--panel)"), 1);
  o.noBoundary = true;
  strokes = pf::test::attrValues(solid(g, o).svg, "path", "stroke");
  EXPECT_EQ(std::count(strokes.begin(), strokes.end(), "var(--mark)"), 0);
}

TEST(Solid, DegenerateFacetKeepsBaseOpacityAndEqualDepthsKeepOrder) {
  SolidOpt o;
  o.yaw = 0;
  // Two facets at the same depth, told apart by their shade factors; then a zero-area facet.
  o.polys.push_back({{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}, 1.0});
  o.polys.push_back({{{2, 0, 0}, {3, 0, 0}, {3, 0, 1}}, 0.5});
  o.polys.push_back({{{5, 0, 0}, {5, 0, 0}, {5, 0, 1}}, 1.0}); // collinear: no area
  std::string svg = solid({}, o).svg;
  auto op = pf::test::attrValues(svg, "path", "fill-opacity");
  ASSERT_GE(op.size(), 3u);
  double first = std::stod(op[0]), second = std::stod(op[1]);
  EXPECT_NEAR(second, first / 2, 1e-3);
  EXPECT_EQ(op[2], "0.16");
}

TEST(Solid, FacetWithOnlyRoundingNoiseForAreaTakesTheDegenerateShade) {
  struct Case {
    double scale;
    P3 off; // the middle point's distance from the line through the other two
  };
  const Case cases[] = {{1, {0, 1e-15, 0}},
                        {1, {1e-15, 0, -1e-15}},
                        {1000, {0, 0, 2e-13}},
                        {1000, {3e-13, 0, 0}},
                        {0.01, {0, 1e-18, 1e-18}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    SolidOpt o;
    o.yaw = 0.3;
    const double k = c.scale;
    o.polys.push_back({{{0, 0, 0}, {k + c.off.x, k + c.off.y, 0.5 * k + c.off.z}, {2 * k, 2 * k, k}}, 1.0});
    auto op = pf::test::attrValues(solid({}, o).svg, "path", "fill-opacity");
    ASSERT_GE(op.size(), 1u);
    EXPECT_EQ(op[0], "0.16");
  }
}

TEST(Solid, ThinFacetKeepsItsOwnShade) {
  // A sliver a million times longer than wide is still a face: it shades like a full one lying the same way.
  for (const double width : {1e-6, 1e-3, 1.0}) {
    SCOPED_TRACE(width);
    SolidOpt sliver, full;
    sliver.yaw = full.yaw = 0.3;
    sliver.polys.push_back({{{0, 0, 0}, {1, 0, 0}, {1, 0, width}, {0, 0, width}}, 1.0});
    full.polys.push_back({{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, 1.0});
    auto a = pf::test::attrValues(solid({}, sliver).svg, "path", "fill-opacity");
    auto b = pf::test::attrValues(solid({}, full).svg, "path", "fill-opacity");
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(a[0], b[0]);
    EXPECT_NE(a[0], "0.16");
  }
}
