// The triangle solver against its reference triangles and every refusal, and each solution checked against
// the triangle it describes: the corners' distances are the sides and the angles at the corners are the
// angles, worked out here from the corner points.
#include "kernel/geometry_helpers.hpp"
#include "kernel/triangle.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace pf {
namespace {

TriKnown known(std::initializer_list<std::pair<char, double>> vals) {
  TriKnown k;
  for (const auto& [key, v] : vals)
    for (size_t i = 0; i < TRI_KEYS.size(); ++i)
      if (TRI_KEYS[i] == key) k[i] = v;
  return k;
}

double angleAt(P2 c, P2 p, P2 q) {
  const P2 a = v2::sub(p, c), b = v2::sub(q, c);
  return std::atan2(std::fabs(v2::cross(a, b)), v2::dot(a, b)) / RAD;
}

// The solution is the triangle its corners make.
void expectCornersAgree(const TriSolution& s) {
  const auto V = triangleVertices(s);
  for (int k = 0; k < 3; ++k) {
    const P2 a = V[static_cast<size_t>((k + 1) % 3)], b = V[static_cast<size_t>((k + 2) % 3)];
    const double side = s.sides[static_cast<size_t>(k)];
    EXPECT_NEAR(v2::len(v2::sub(a, b)), side, 1e-9 * side) << "side " << TRI_KEYS[static_cast<size_t>(k)];
    EXPECT_NEAR(angleAt(V[static_cast<size_t>(k)], a, b), s.angles[static_cast<size_t>(k)], 1e-9);
  }
  EXPECT_NEAR(s.angles[0] + s.angles[1] + s.angles[2], 180, 1e-9);
}

TEST(SolveTriangle, ReferenceTriangles) {
  struct Case {
    std::string name;
    TriKnown in;
    double A, B, C, E, F, G;
    bool warned;
  };
  const std::vector<Case> cases{
      {"three sides", known({{'A', 3}, {'B', 4}, {'C', 5}}), 3, 4, 5, 36.8699, 53.1301, 90, false},
      {"two sides, angle opposite one: the acute of two", known({{'A', 4}, {'B', 5}, {'E', 40}}), 4, 5,
       6.2115, 40, 53.4641, 86.5359, true},
      {"two sides and the included angle", known({{'B', 4}, {'C', 3}, {'E', 90}}), 5, 4, 3, 90, 53.1301,
       36.8699, false},
      {"one side and two angles", known({{'C', 10}, {'E', 30}, {'F', 60}}), 5, 8.6603, 10, 30, 60, 90, false},
      {"one side, the angles beside another side", known({{'A', 10}, {'F', 45}, {'G', 45}}), 10, 7.0711,
       7.0711, 90, 45, 45, false},
      // The sine is exactly 1: one right triangle, not two solutions.
      {"two sides with a right angle between the others", known({{'A', 5}, {'B', 10}, {'E', 30}}), 5, 10,
       8.6603, 30, 90, 60, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TriSolution s = solveTriangle(c.in);
    ASSERT_TRUE(s.ok) << s.reason;
    EXPECT_NEAR(s.sides[0], c.A, 5e-4);
    EXPECT_NEAR(s.sides[1], c.B, 5e-4);
    EXPECT_NEAR(s.sides[2], c.C, 5e-4);
    EXPECT_NEAR(s.angles[0], c.E, 5e-4);
    EXPECT_NEAR(s.angles[1], c.F, 5e-4);
    EXPECT_NEAR(s.angles[2], c.G, 5e-4);
    EXPECT_EQ(s.warning.has_value(), c.warned);
    expectCornersAgree(s);
  }
}

TEST(SolveTriangle, TwoSolutionsNameTheOther) {
  const TriSolution s = solveTriangle(known({{'A', 4}, {'B', 5}, {'E', 40}}));
  ASSERT_TRUE(s.ok);
  ASSERT_TRUE(s.warning);
  EXPECT_EQ(*s.warning, "Two sides and an angle have two solutions; using the acute solution. The other "
                        "solution is E=40.00°, F=126.54°, G=13.46°");
}

// A sine a hair above 1 passes the check but must not reach asin: it is the right triangle.
TEST(SolveTriangle, SineJustAboveOneIsTheRightTriangle) {
  const double b = 10 * (1 + 5e-10);
  const TriSolution s = solveTriangle(known({{'A', 5}, {'B', b}, {'E', 30}}));
  ASSERT_TRUE(s.ok) << s.reason;
  EXPECT_FALSE(s.warning);
  EXPECT_DOUBLE_EQ(s.angles[1], 90);
  EXPECT_TRUE(std::isfinite(s.sides[2]));
}

TEST(SolveTriangle, Refusals) {
  struct Case {
    TriKnown in;
    std::string reason;
    int need;
  };
  const std::vector<Case> cases{
      {known({}), "", 3},
      {known({{'A', 3}, {'E', 30}}), "", 1},
      {known({{'A', 0}, {'B', 4}, {'C', 5}}), "A side must be greater than 0", 0},
      {known({{'A', 3}, {'B', NAN}, {'C', 5}}), "B side must be greater than 0", 0},
      {known({{'A', 3}, {'B', 4}, {'G', 180}}), "G angle must be between 0° and 180°", 0},
      {known({{'A', 3}, {'B', 4}, {'C', 5}, {'E', 30}}),
       "More than 3 valid values entered; keep only 3 base values", 0},
      {known({{'E', 60}, {'F', 60}, {'G', 60}}),
       "Three angles define only the shape, not the size; enter at least one side as well", 0},
      {known({{'A', 1}, {'B', 2}, {'C', 3}}), "Any two sides must add up to more than the third side", 0},
      {known({{'A', 1}, {'B', 5}, {'E', 40}}),
       "This angle does not fit the two sides (sin value is greater than 1)", 0},
      // Side p opposite an obtuse angle shorter than q: both candidates leave no third angle.
      {known({{'A', 4}, {'B', 5}, {'E', 120}}),
       "This angle does not fit the two sides (sin value is greater than 1)", 0},
      {known({{'A', 5}, {'E', 100}, {'F', 80}}), "The two angles already add up to 180° or more", 0},
  };
  for (const auto& c : cases) {
    const TriSolution s = solveTriangle(c.in);
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.reason, c.reason);
    EXPECT_EQ(s.need, c.need);
  }
}

// With the angle opposite the longer side, only one candidate survives: no warning.
TEST(SolveTriangle, AngleOppositeTheLongerSideHasOneSolution) {
  const TriSolution s = solveTriangle(known({{'A', 5}, {'B', 4}, {'E', 100}}));
  ASSERT_TRUE(s.ok) << s.reason;
  EXPECT_FALSE(s.warning);
  expectCornersAgree(s);
}

TEST(TriangleOutline, CornersInDrawingCoordinates) {
  const TriSolution s = solveTriangle(known({{'A', 3}, {'B', 4}, {'C', 5}}));
  const auto out = triangleOutline(s);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0], (P2{0, 0}));
  EXPECT_EQ(out[1], (P2{5, 0}));
  EXPECT_NEAR(out[2].x, 4 * 0.8, 1e-12);
  EXPECT_NEAR(out[2].y, -4 * 0.6, 1e-12);
}

} // namespace
} // namespace pf
