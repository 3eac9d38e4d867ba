// The helpers every unfolding family builds on: station sequences, vector and polyline helpers.
#include "kernel/geometry_helpers.hpp"
#include "kernel/stations.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace pf {
namespace {

// Twelve divisions give thirteen entries because the closing station is listed again at the end.
// The side sequence starts a quarter turn round at 3 and passes both 0 and 6, while the top one
// passes 0 twice and stays within 3.
TEST(StationSequences, TheFourSequencesForTwelveDivisions) {
  EXPECT_EQ(seqSide(12), (std::vector<int>{3, 2, 1, 0, 1, 2, 3, 4, 5, 6, 5, 4, 3}));
  EXPECT_EQ(seqOuter(12), (std::vector<int>{6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(seqTop(12), (std::vector<int>{3, 2, 1, 0, 1, 2, 3, 2, 1, 0, 1, 2, 3}));
  EXPECT_EQ(seqEnd(12), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 5, 4, 3, 2, 1, 0}));
  EXPECT_EQ(elbowSeq(12, "outer"), seqOuter(12));
  EXPECT_EQ(elbowSeq(12, "inner"), seqEnd(12));
  EXPECT_EQ(elbowSeq(12, "side"), seqSide(12));
  EXPECT_EQ(seqEnd(16).size(), 17u);
}

TEST(VectorHelpers, LinesAreasBoxesAndCleaning) {
  // The second and fourth arguments are directions, not end points: (0,0) + t(1,1) meets (2,0) +
  // s(-1,1) at t = s = 1.
  auto hit = lineHit({0, 0}, {1, 1}, {2, 0}, {-1, 1});
  ASSERT_TRUE(hit);
  EXPECT_DOUBLE_EQ(hit->x, 1);
  EXPECT_DOUBLE_EQ(hit->y, 1);
  // Parallel directions have no single crossing, so the result is empty.
  EXPECT_FALSE(lineHit({0, 0}, {1, 0}, {0, 1}, {2, 0}));

  const std::vector<P2> square{{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  EXPECT_DOUBLE_EQ(polyArea(square), 4);
  // The area is signed: the same square walked clockwise comes out negative.
  EXPECT_DOUBLE_EQ(polyArea({{0, 0}, {0, 2}, {2, 2}, {2, 0}}), -4);
  BBox b = bboxOf({{1, -2}, {4, 3}, {-1, 0}});
  EXPECT_EQ(b.x0, -1);
  EXPECT_EQ(b.y0, -2);
  EXPECT_EQ(b.w, 5);
  EXPECT_EQ(b.h, 5);

  EXPECT_EQ(dedupe({{0, 0}, {0, 1e-10}, {1, 0}, {1, 0}}).size(), 2u);
  // With the closed flag the last point, 1e-12 from the first, is dropped as a repeat; an open
  // line keeps it.
  EXPECT_EQ(cutPolyline({{0, 0}, {1, 0}, {1, 1}, {0, 1e-12}}, true).size(), 3u);
  EXPECT_EQ(cutPolyline({{0, 0}, {1, 0}, {1, 1}, {0, 1e-12}}, false).size(), 4u);
  // A zero vector has no direction and must come back as zero, not as a division by zero.
  EXPECT_EQ(v2::unit({0, 0}), (P2{0, 0}));
  P2 r = v2::rot({1, 0}, PI / 2);
  EXPECT_NEAR(r.x, 0, 1e-15);
  EXPECT_NEAR(r.y, 1, 1e-15);
}

TEST(PlaceTri, PutsTheApexOppositeThePreviousPoint) {
  // A 3-4-5 triangle on the base (0,0)-(5,0).
  P2 left = placeTri({0, 0}, {5, 0}, 3, 4);
  // The apex is 3 from the first base point and 4 from the second: x = (9 + 25 - 16) / 10 = 1.8, y
  // = sqrt(9 - 3.24) = 2.4.
  EXPECT_NEAR(left.x, 1.8, 1e-12);
  EXPECT_NEAR(left.y, 2.4, 1e-12);
  P2 flipped = placeTri({0, 0}, {5, 0}, 3, 4, P2{2, 1});
  EXPECT_NEAR(flipped.y, -2.4, 1e-12);
  P2 kept = placeTri({0, 0}, {5, 0}, 3, 4, P2{2, -1});
  EXPECT_NEAR(kept.y, 2.4, 1e-12);
  // A previous point on the base line does not choose a side.
  EXPECT_NEAR(placeTri({0, 0}, {5, 0}, 3, 4, P2{7, 0}).y, 2.4, 1e-12);
}

TEST(VMark, ANarrowNotchIntoTheMaterial) {
  auto v = vMark({0, 0}, {10, 0}, 4, {0, 1}, 0.9, 10);
  ASSERT_EQ(v.size(), 3u);
  // The 10 degrees are the full opening, so each side takes 5.
  const double w = 0.9 * std::tan(5 * RAD);
  EXPECT_NEAR(v[0].x, 4 - w, 1e-12);
  EXPECT_NEAR(v[1].x, 4, 1e-12);
  EXPECT_NEAR(v[1].y, 0.9, 1e-12);
  EXPECT_NEAR(v[2].x, 4 + w, 1e-12);
  EXPECT_NEAR(2 * w, 0.157, 1e-3);
}

TEST(AffMap, SendsTheFlatTriangleOntoTheSpaceTriangle) {
  auto f = affMap({0, 0}, {1, 0}, {0, 1}, {1, 1, 1}, {2, 1, 1}, {1, 1, 3});
  EXPECT_EQ(f({0, 0}), (P3{1, 1, 1}));
  EXPECT_EQ(f({1, 0}), (P3{2, 1, 1}));
  EXPECT_EQ(f({0, 1}), (P3{1, 1, 3}));
  // Points outside the triangle extrapolate: (1,1,1) + 2(1,0,0) + 2(0,0,2) = (3,1,5).
  P3 out = f({2, 2});
  EXPECT_DOUBLE_EQ(out.x, 3);
  EXPECT_DOUBLE_EQ(out.z, 5);
  // Collinear flat points cannot be inverted, so the map falls back to the first space point.
  auto degenerate = affMap({0, 0}, {1, 1}, {2, 2}, {1, 2, 3}, {4, 5, 6}, {7, 8, 9});
  EXPECT_EQ(degenerate({5, 5}), (P3{1, 2, 3}));
}

} // namespace
} // namespace pf
