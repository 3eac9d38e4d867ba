/*
 * Exercises the print path on small inputs: a known colour token becomes a hex value while an
 * unknown one stays as written, and a flat drawing and a solid each leave visible ink once
 * rasterised.
 */
#include "drawing/dwg.hpp"
#include "drawing/solid.hpp"
#include "render_check.hpp"
#include "support/test_paths.hpp"

#include <gtest/gtest.h>

using namespace pf::drawing;

TEST(Render, PrintColoursReplaceKnownTokensOnly) {
  std::string svg = pf::test::withPrintColours(
      R"x(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><a fill="var(--fig)" stroke="var(--nope)"/></svg>)x");
  EXPECT_NE(svg.find(R"x(<a fill="#0066FF" stroke="var(--nope)"/>)x"), std::string::npos) << svg;
}

TEST(Render, BlueprintAndSolidRenderInk) {
  auto dir = pf::test::scratchDir("render_basic");
  Dwg d;
  Styles st = STY(100);
  d.poly({{0, 0}, {100, 0}, {100, -40}, {0, -40}}, st.net, true);
  d.dim(0, 10, 100, 10, "Width 100", {.side = 1.3, .callout = 1});
  auto flat = pf::test::renderPng(d.out().svg, dir / "flat.png");
  ASSERT_TRUE(flat.ok) << flat.error;
  EXPECT_EQ(flat.width, 600);
  // One pixel in twenty must be inked, so a blank render fails even when the conversion succeeded.
  EXPECT_GT(flat.inked, 600 * flat.height / 20);

  Grid g{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}}};
  auto solidPng = pf::test::renderPng(solid(g).svg, dir / "solid.png", 300);
  ASSERT_TRUE(solidPng.ok) << solidPng.error;
  EXPECT_GT(solidPng.inked, 300 * 300 / 20);
}
