// The box wrapper's sheet and the stepped plate against their worked examples, and checked against what
// they fold into or cover: the faces make the girth of the section, every notch is a V of its depth and
// angle, and a plate's outline covers exactly its rectangles.
#include "kernel/geometry_helpers.hpp"
#include "kernel/plates.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace pf {
namespace {

const BoxSheetInput BUCKET{100, {30, 20, 30, 20}, 5, 5, {0.9, 10}, {4.3, 35}, false};

TEST(BoxSheet, DefaultsWithOpenEnds) {
  const BoxSheet s = boxSheet(BUCKET);
  ASSERT_EQ(s.faces.size(), 6u);
  const std::vector<double> widths{5, 30, 20, 30, 20, 5};
  for (size_t i = 0; i < widths.size(); ++i)
    EXPECT_EQ(s.faces[i].width, widths[i]);
  EXPECT_EQ(s.faces.front().name, "Lap on one side");
  EXPECT_EQ(s.faces[2].name, "Side 2 opening width");
  EXPECT_EQ(s.X, 110);
  EXPECT_EQ(s.J, (std::vector<double>{5, 35, 55, 85, 105}));
  EXPECT_NEAR(2 * notchHalfWidth(BUCKET.m2), 2.712, 5e-4);
  EXPECT_EQ(s.cuts.size(), 2u + 5u + 5u);
  BoxSheetInput manual = BUCKET;
  manual.m1.d = 0;
  EXPECT_EQ(boxSheet(manual).cuts.size(), 2u + 5u);
  for (const auto& c : boxSheet(manual).cuts)
    EXPECT_FALSE(c.closed);
}

TEST(BoxSheet, CutEndsCutTheOutlineWithEveryNotch) {
  BoxSheetInput in = BUCKET;
  in.cutEnds = true;
  const BoxSheet s = boxSheet(in);
  ASSERT_EQ(s.cuts.size(), 1u);
  EXPECT_TRUE(s.cuts[0].closed);
  // The sheet less a V triangle of depth d and half width h at every bend on both ends.
  const double h1 = notchHalfWidth(in.m1), h2 = notchHalfWidth(in.m2);
  const double want = s.X * s.Y - 5 * (h1 * in.m1.d + h2 * in.m2.d);
  EXPECT_NEAR(std::fabs(polyArea(s.outline)), want, 1e-9);
  const auto geo = boxSheetFlatGeometry(s);
  ASSERT_EQ(geo.size(), 1u + 5u);
  for (size_t i = 1; i < geo.size(); ++i) {
    EXPECT_EQ(geo[i].layer, LayerKey::Bend);
    EXPECT_EQ(geo[i].points, (std::vector<P2>{{s.J[i - 1], 0}, {s.J[i - 1], -s.Y}}));
  }
}

// Folded along its bends, the sheet's faces make the section's girth and the laps overlap beyond it.
TEST(BoxSheet, FacesCloseTheSection) {
  struct Case {
    std::array<double, 4> sides;
    size_t faces, bends;
    int sideFaces;
  };
  for (const Case& c :
       {Case{{30, 20, 30, 20}, 6, 5, 4}, Case{{30, 20, 30, 0}, 5, 4, 3}, Case{{30, 20, 0, 0}, 4, 3, 2}}) {
    BoxSheetInput in = BUCKET;
    in.sides = c.sides;
    const BoxSheet s = boxSheet(in);
    EXPECT_EQ(s.faces.size(), c.faces);
    EXPECT_EQ(s.J.size(), c.bends);
    EXPECT_EQ(s.sides, c.sideFaces);
    EXPECT_NEAR(s.X, c.sides[0] + c.sides[1] + c.sides[2] + c.sides[3] + 10, 1e-12);
    // Each other-end notch is a V of its depth, opening symmetrically about its bend.
    for (size_t j = 0; j < s.J.size(); ++j) {
      const auto& v = s.cuts[2 + j].pts;
      ASSERT_EQ(v.size(), 3u);
      EXPECT_NEAR(v[1].x, s.J[j], 1e-12);
      EXPECT_NEAR(v[1].y, 4.3, 1e-12);
      const double opening = std::atan2(s.J[j] - v[0].x, 4.3) + std::atan2(v[2].x - s.J[j], 4.3);
      EXPECT_NEAR(opening / RAD, 35, 1e-9);
    }
  }
}

TEST(VariablePlate, OutlinesOfTheWorkedExamples) {
  struct Case {
    std::array<PlateSize, 3> plates;
    bool flush;
    size_t points;
    double W, H;
    int parts;
  };
  const std::vector<Case> cases{
      {{PlateSize{20, 50}, PlateSize{20, 30}, PlateSize{}}, false, 8, 40, 50, 2},
      {{PlateSize{20, 50}, PlateSize{20, 30}, PlateSize{}}, true, 6, 40, 50, 2},
      {{PlateSize{20, 50}, PlateSize{20, 50}, PlateSize{}}, false, 4, 40, 50, 2},
      {{PlateSize{}, PlateSize{12, 7}, PlateSize{}}, false, 4, 12, 7, 1},
      {{PlateSize{10, 30}, PlateSize{20, 60}, PlateSize{5, 40}}, false, 12, 35, 60, 3},
      {{PlateSize{10, 30}, PlateSize{20, 60}, PlateSize{5, 40}}, true, 8, 35, 60, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.points) + (c.flush ? " flush" : " centred"));
    const VariablePlate p = variablePlate({c.plates, c.flush});
    EXPECT_EQ(p.outline.size(), c.points);
    EXPECT_EQ(p.W, c.W);
    EXPECT_EQ(p.H, c.H);
    EXPECT_EQ(p.parts, c.parts);
    double area = 0;
    for (const auto& q : c.plates)
      area += q.w * q.l;
    EXPECT_NEAR(std::fabs(polyArea(p.outline)), area, 1e-9);
    const BBox b = bboxOf(p.outline);
    EXPECT_NEAR(b.w, c.W, 1e-12);
    EXPECT_NEAR(b.h, c.H, 1e-12);
    ASSERT_EQ(variablePlateFlatGeometry(p).size(), 1u);
  }
  EXPECT_TRUE(variablePlate({}).outline.empty());
  EXPECT_TRUE(variablePlateFlatGeometry(variablePlate({})).empty());
}

} // namespace
} // namespace pf
