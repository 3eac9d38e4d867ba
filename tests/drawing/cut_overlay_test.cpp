/*
 * Builds a sheet from a closed 508 × 254 CUT outline and a BEND line, takes the overlay of its cut
 * entities and gives it to a drawing with a smaller outline, so that the view box shows which of
 * the two set the size.
 */
#include "drawing/cut_overlay.hpp"
#include "drawing/dwg.hpp"
#include "svg_check.hpp"

#include <gtest/gtest.h>

using namespace pf;

TEST(CutOverlay, OnlyCutEntitiesAreOverlaidAndWidenTheDrawing) {
  geo::Entity square;
  square.type = geo::EntityType::Polyline;
  square.layer = "CUT";
  square.points = {{0, 0}, {508, 0}, {508, 254}, {0, 254}};
  square.closed = true;
  geo::Entity bend;
  bend.layer = "BEND";
  bend.points = {{0, 100}, {508, 100}};
  auto sheet = [](std::vector<geo::Entity> e) {
    geo::SheetGeometryInit init;
    init.entities = std::move(e);
    return geo::createSheetGeometry(std::move(init));
  };
  auto g = sheet({square, bend});
  auto ov = drawing::cutOverlayOf(g, 25.4);
  ASSERT_TRUE(ov);
  EXPECT_EQ(ov->paths.size(), 1u);
  // Bounds stay in sheet units; the 25.4 shows up only in the view box, as 508 / 25.4 = 20.
  EXPECT_DOUBLE_EQ(ov->x1, 508);
  EXPECT_DOUBLE_EQ(ov->y1, 254);
  EXPECT_FALSE(drawing::cutOverlayOf(g, 0));
  EXPECT_FALSE(drawing::cutOverlayOf(sheet({bend}), 1));

  // The frame holds a pointer into ov, so ov has to outlive d.
  drawing::Dwg d(drawing::DrawingFrame{"g1", true, &*ov});
  d.poly({{0, 0}, {5, 0}, {5, -5}}, drawing::STY(5).net, true); // smaller than the exact piece
  std::string svg = d.out(0).svg;
  // The exact outline (20 × 10 in) is inside the view even though the drawing is smaller.
  EXPECT_EQ(pf::test::attrValues(svg, "svg", "viewBox"), std::vector<std::string>{"0 -10 20 10"});
}
