// A text's angle decides how it is drawn and how much room the figure gives it: a text within rounding noise
// of level is drawn level, and the room a turned text takes follows its angle continuously from level.
#include "drawing/dwg.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <regex>
#include <string>

using namespace pf::drawing;
using pf::Drawing;

namespace {

const std::string LABEL = "Lower edge of the flat pattern, 1234.5 long";

Drawing labelled(double rot, const std::string& anchor) {
  Dwg d;
  Styles st = STY(100);
  d.poly({{0, 0}, {100, 0}, {100, -40}, {0, -40}}, st.net, true);
  d.txt(50, 30, LABEL, {.anchor = anchor, .rot = rot});
  return d.out();
}

std::array<double, 4> viewBox(const std::string& svg) {
  std::smatch m;
  static const std::regex re(R"re(viewBox="([-0-9.e]+) ([-0-9.e]+) ([-0-9.e]+) ([-0-9.e]+)")re");
  EXPECT_TRUE(std::regex_search(svg, m, re)) << svg.substr(0, 200);
  if (m.empty()) return {};
  return {std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])};
}

} // namespace

TEST(TextAngle, RoundingNoiseIsLevel) {
  for (const char* anchor : {"start", "middle", "end"}) {
    const Drawing level = labelled(0, anchor);
    ASSERT_EQ(level.svg.find("rotate("), std::string::npos);
    for (const double rot : {1e-14, -1e-14, 4e-12, -3e-10, 9.9e-10}) {
      SCOPED_TRACE(std::string(anchor) + " " + std::to_string(rot));
      const Drawing noisy = labelled(rot, anchor);
      EXPECT_EQ(noisy.svg, level.svg);
      ASSERT_EQ(noisy.annotations.size(), 1u);
      EXPECT_EQ(noisy.annotations[0].angle, 0.0);
    }
  }
}

TEST(TextAngle, DeliberateAnglesStayTurned) {
  for (const double rot : {1e-6, -0.01, 3.0, -90.0}) {
    SCOPED_TRACE(rot);
    const Drawing d = labelled(rot, "middle");
    EXPECT_NE(d.svg.find("rotate("), std::string::npos);
    ASSERT_EQ(d.annotations.size(), 1u);
    EXPECT_NE(d.annotations[0].angle, 0.0);
  }
}

TEST(TextAngle, RoomFollowsTheAngleFromLevel) {
  for (const char* anchor : {"start", "middle", "end"}) {
    const auto level = viewBox(labelled(0, anchor).svg);
    for (const double rot : {1e-6, -1e-4, 0.05, -0.2}) {
      SCOPED_TRACE(std::string(anchor) + " " + std::to_string(rot));
      const auto turned = viewBox(labelled(rot, anchor).svg);
      // No corner of the text's box moves by more than its length times the turn, and the padding grows
      // with the bounds.
      const double tol = 2 * level[2] * std::sin(std::abs(rot) * std::numbers::pi / 180) + 2e-3;
      for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(turned[k], level[k], tol) << k;
    }
  }
}

TEST(TextAngle, QuarterTurnTakesTheLevelBoxOnItsSide) {
  // A start-anchored text turned a quarter runs down from its anchor: the figure holds all of it, and is no
  // wider than the polygon and the text's height.
  const auto level = viewBox(labelled(0, "start").svg);
  const auto down = viewBox(labelled(90, "start").svg);
  const double textLength = level[0] + level[2] - 50; // the level text is the rightmost thing drawn
  EXPECT_GT(down[1] + down[3], 30 + 0.9 * textLength);
  EXPECT_LT(down[2], level[2]);
}
