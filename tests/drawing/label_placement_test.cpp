// The placement pass on small drawings: a dimension's text beside its line, crowded point labels stacked
// along their leaders, a label with no room where it stands moved out with a leader.
#include "drawing/dwg.hpp"
#include "drawing/style.hpp"
#include "drawing/text_box.hpp"

#include <gtest/gtest.h>

using namespace pf;
using namespace pf::drawing;

namespace {

TextBox boxOf(const Drawing& d, const std::string& text) {
  for (const auto& a : d.annotations)
    if (a.text == text) return textBoxOf(a);
  ADD_FAILURE() << "no text " << text;
  return {};
}

bool crossesPrims(const TextBox& b, const Drawing& d, LayerKey layer) {
  for (const auto& p : d.prims) {
    if (p.layer != layer) continue;
    for (size_t i = 0; i + 1 < p.points.size(); ++i)
      if (crosses(b, p.points[i], p.points[i + 1])) return true;
    if (p.closed && p.points.size() > 2 && crosses(b, p.points.back(), p.points.front())) return true;
  }
  return false;
}

int count(const Drawing& d, LayerKey layer) {
  int n = 0;
  for (const auto& p : d.prims)
    n += p.layer == layer;
  return n;
}

} // namespace

TEST(TextBoxes, OverlapAndCrossingFollowTheTurnedBox) {
  const TextBox flat = textBoxOf({0, 0}, 10, "ABCDE", 0, "middle"); // 30 wide, 12 high
  EXPECT_NEAR(flat.hw, 15, 1e-12);
  EXPECT_NEAR(flat.hh, 6, 1e-12);
  const TextBox start = textBoxOf({0, 0}, 10, "ABCDE", 0, "start");
  EXPECT_NEAR(start.c.x, 15, 1e-12);
  const TextBox upright = textBoxOf({0, 0}, 10, "ABCDE", 90, "middle");
  struct Row {
    const char* name;
    P2 a, b;
    bool flatHit, uprightHit;
  } rows[] = {
      {"through the middle", {-20, 0}, {20, 0}, true, true},
      {"above the flat box, across the upright one", {-20, -8}, {20, -8}, false, true},
      {"beside the upright box, inside the flat one's length", {10, -20}, {10, 20}, true, false},
      {"short of the box", {20, 0}, {30, 0}, false, false},
      {"ending on its border", {15, -20}, {15, 0}, true, false},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(crosses(flat, r.a, r.b), r.flatHit) << r.name;
    EXPECT_EQ(crosses(upright, r.a, r.b), r.uprightHit) << r.name;
  }
  EXPECT_TRUE(overlaps(flat, upright));
  EXPECT_FALSE(overlaps(flat, textBoxOf({0, 13}, 10, "ABCDE", 0, "middle")));
  EXPECT_TRUE(overlaps(flat, textBoxOf({0, 11}, 10, "ABCDE", 0, "middle")));
  // Turned 45°, the box's corner region stays free although the boxes' extents meet.
  EXPECT_FALSE(
      overlaps(textBoxOf({0, 0}, 10, "AB", 45, "middle"), textBoxOf({9, -9}, 10, "AB", 45, "middle")));
}

// A dimension asked to put its text on its own line (side 0.2 ticks) gets it beside the line: above a
// horizontal one, left of a vertical one, and on the other side where that side is taken by the outline.
TEST(LabelPlacement, DimensionTextsStandBesideTheirLines) {
  struct Row {
    const char* name;
    P2 a, b;
    bool rotate;
    double (*expectSide)(const TextBox&, P2 a); // > 0 when the text is on the expected side
  } rows[] = {
      {"horizontal, room above",
       {0, 40},
       {100, 40},
       false,
       [](const TextBox& t, P2 a) { return a.y - t.c.y; }},
      {"vertical, room to the left",
       {-30, 0},
       {-30, -60},
       true,
       [](const TextBox& t, P2 a) { return a.x - t.c.x; }},
      {"horizontal, the outline just above",
       {0, 3},
       {100, 3},
       false,
       [](const TextBox& t, P2 a) { return t.c.y - a.y; }},
  };
  for (const auto& r : rows) {
    Dwg d;
    d.poly({{0, 0}, {100, 0}, {100, -60}, {0, -60}}, STY(100).net, true);
    d.dim(r.a.x, r.a.y, r.b.x, r.b.y, "Length 100", {.side = 0.2, .rotate = r.rotate, .callout = 1});
    const Drawing out = d.out();
    const TextBox t = boxOf(out, "[1] Length 100");
    EXPECT_FALSE(crossesPrims(t, out, LayerKey::Mark)) << r.name;
    EXPECT_FALSE(crossesPrims(t, out, LayerKey::Cut)) << r.name;
    EXPECT_GT(r.expectSide(t, r.a), 0) << r.name;
    // The tap point of the dimension follows its text.
    EXPECT_NEAR(out.hots.back().pts[0].x, t.c.x, 1e-9) << r.name;
  }
}

// Twelve station numbers a tenth of a text height apart: each keeps clear of the others, those that had
// to move stand further up their line with a leader back to their point.
TEST(LabelPlacement, CrowdedPointLabelsStackAlongTheirLeaders) {
  Dwg d;
  d.poly({{0, 0}, {110, 0}, {110, -20}, {0, -20}}, STY(110).net, true);
  for (int k = 0; k < 12; ++k)
    d.txt(50 + 0.4 * k, -20, std::to_string(k + 10), {.size = 0.55, .dy = -1.1});
  const Drawing out = d.out();
  std::vector<TextBox> boxes;
  for (int k = 0; k < 12; ++k)
    boxes.push_back(boxOf(out, std::to_string(k + 10)));
  for (size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_LT(boxes[i].c.y, -20) << i;
    EXPECT_FALSE(crossesPrims(boxes[i], out, LayerKey::Cut)) << i;
    for (size_t j = i + 1; j < boxes.size(); ++j)
      EXPECT_FALSE(overlaps(boxes[i], boxes[j])) << i << " " << j;
  }
  EXPECT_EQ(count(out, LayerKey::Mark), 11); // every label but the first one moved
}

// A label written on a plate hatched with cut lines closer than its height has no room anywhere on the
// plate: it moves out past the plate's edge and a leader ties it to the point it labels.
TEST(LabelPlacement, ALabelWithNoRoomMovesOutWithALeader) {
  Dwg d;
  d.poly({{0, 0}, {200, 0}, {200, -100}, {0, -100}}, STY(200).net, true);
  for (int k = 1; k < 40; ++k)
    d.line(5 * k, 0, 5 * k, -100, STY(200).net);
  d.txt(100, -50, "Vent slots 39 x 100", {.size = 0.7});
  const Drawing out = d.out();
  const TextBox t = boxOf(out, "Vent slots 39 x 100");
  EXPECT_FALSE(crossesPrims(t, out, LayerKey::Cut));
  EXPECT_TRUE(t.c.y + t.hh < -100 || t.c.y - t.hh > 0) << t.c.y;
  ASSERT_EQ(count(out, LayerKey::Mark), 1);
  const auto& leader = out.prims.back().points;
  EXPECT_NEAR(leader.front().x, 100, 1e-9);
  EXPECT_NEAR(leader.front().y, -50, 1e-9);
  EXPECT_LT(std::abs(leader.back().y - t.c.y), 1.25 * t.hh);
}
