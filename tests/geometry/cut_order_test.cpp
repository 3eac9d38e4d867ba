#include "geo_test_support.hpp"
#include "geometry/cut_order.hpp"
#include "geometry/primitives.hpp"
#include "geometry/sheet_geometry.hpp"

#include <gtest/gtest.h>

#include <map>

using namespace pf::geo;
using namespace pf::geo::test;

namespace {

PlacedPart part(const std::string& id, std::vector<Entity> es,
                std::optional<std::string> set = std::nullopt) {
  PlacedPart p{id, std::move(es), {}, {}};
  if (set) p.source = PartSource{set};
  return p;
}

// A layout whose stored parts know their set while the placed parts do not.
class StoredSetsLayout : public PartsLayout {
public:
  StoredSetsLayout(std::vector<PlacedPart> parts, std::map<std::string, std::string> sets)
      : PartsLayout(std::move(parts)), sets_(std::move(sets)) {}
  std::optional<PartSource> partSource(const std::string& id) const override {
    const auto it = sets_.find(id);
    if (it == sets_.end()) throw std::runtime_error("no such part");
    return PartSource{it->second};
  }

private:
  std::map<std::string, std::string> sets_;
};

std::vector<std::string> ids(const std::vector<Path>& paths) {
  std::vector<std::string> out;
  for (const auto& p : paths)
    out.push_back(p.partId);
  return out;
}

// "part:kind" for every path, kind "outer" for the 10 x 10 squares and "hole" for circles.
std::vector<std::string> kinds(const std::vector<Path>& paths) {
  std::vector<std::string> out;
  for (const auto& p : paths)
    out.push_back(p.partId + (p.segments[0].isArc() ? ":hole" : ":outer"));
  return out;
}

} // namespace

TEST(CutOrder, RanksPartsFromTheStartCorner) {
  const auto sq = [](const std::string& id, double x, double y,
                     std::optional<std::string> set = std::nullopt) {
    return part(id, {rect(x, y, x + 10, y + 10)}, set);
  };
  struct Case {
    const char* name;
    std::vector<PlacedPart> parts;
    std::optional<std::string> corner;
    std::vector<std::string> want;
  } cases[] = {
      {"a row, left to right",
       {sq("c", 40, 0), sq("a", 0, 0), sq("b", 20, 0)},
       std::nullopt,
       {"a", "b", "c"}},
      {"a stack, bottom to top",
       {sq("c", 0, 40), sq("a", 0, 0), sq("b", 0, 20)},
       std::nullopt,
       {"a", "b", "c"}},
      {"top-right: nearest the corner first",
       {sq("a", 0, 0), sq("b", 30, 0), sq("c", 30, 30)},
       "top-right",
       {"c", "b", "a"}},
      // Equal distance from the top-right corner (30, 30): the higher one first.
      {"top-right: ties go higher first",
       {sq("low", 20, 0), sq("high", 0, 20)},
       "top-right",
       {"high", "low"}},
      {"bottom-right", {sq("a", 0, 0), sq("b", 20, 0)}, "bottom-right", {"b", "a"}},
      // Two pieces of one set with a loose part between them stay together.
      {"a set stays together",
       {sq("s1", 0, 0, "set"), sq("loose", 20, 0), sq("s2", 40, 0, "set")},
       std::nullopt,
       {"s1", "s2", "loose"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(spatialPartOrder(PartsLayout(c.parts), c.corner), c.want) << c.name;
  EXPECT_EQ(messageOf([] { spatialPartOrder(PartsLayout(), "middle"); }), "Invalid cut start point");
  EXPECT_EQ(messageOf([] { orientPaths({Path{}}, "left"); }), "Invalid cut start point");
  OrderedPathsConfig bad;
  bad.startCorner = "up";
  EXPECT_EQ(messageOf([&] { orderedPaths(PartsLayout(), bad); }), "Invalid cut start point");
}

TEST(CutOrder, InnerCutsOfASetBeforeItsOuterEdges) {
  // Two parts of one component set side by side, each with a hole.
  const auto plate = [](const std::string& id, double x) {
    return part(id, {rect(x, 0, x + 10, 10), circle(x + 5, 5, 2)});
  };
  PlacedPart a = plate("a", 0), b = plate("b", 20);
  const std::vector<std::string> perSet = {"a:hole", "b:hole", "a:outer", "b:outer"};
  // The set is known from the placed parts, from the stored parts, or both ways in one layout: every
  // lookup must find the same set, or the holes of b would be cut after the outline of a.
  {
    PlacedPart a1 = a, b1 = b;
    a1.source = PartSource{"inst-1"};
    b1.source = PartSource{"inst-1"};
    EXPECT_EQ(kinds(orderedPaths(PartsLayout({a1, b1}))), perSet);
    EXPECT_EQ(kinds(orderedPaths(StoredSetsLayout({a1, b1}, {}))), perSet);
  }
  EXPECT_EQ(kinds(orderedPaths(StoredSetsLayout({a, b}, {{"a", "inst-1"}, {"b", "inst-1"}}))), perSet);
  // Loose parts are sets of their own: each is finished before the next.
  EXPECT_EQ(kinds(orderedPaths(PartsLayout({a, b}))),
            (std::vector<std::string>{"a:hole", "a:outer", "b:hole", "b:outer"}));

  // A plate with two holes, manual order: holes (smaller areas) before the outline, parts in list order.
  PlacedPart c = part("c", {rect(0, 20, 30, 40), circle(5, 30, 2), circle(25, 30, 3)});
  OrderedPathsConfig manual;
  manual.cutOrder.manual = {"c", "a"};
  EXPECT_EQ(kinds(orderedPaths(PartsLayout({a, c}), manual)),
            (std::vector<std::string>{"c:hole", "c:hole", "c:outer", "a:hole", "a:outer"}));
  const auto m = orderedPaths(PartsLayout({a, c}), manual);
  EXPECT_LT(m[0].area, m[1].area);
}

TEST(CutOrder, CommonEdgeOwnershipFollowsThePartOrder) {
  PartsLayout layout({part("a", {rect(0, 0, 10, 10)}), part("b", {rect(10, 0, 20, 10)})});
  const auto perimeter = [](const std::vector<Path>& paths, const std::string& id) {
    double l = 0;
    for (const auto& p : paths)
      if (p.partId == id)
        for (const auto& s : p.segments)
          l += segmentLength(s);
    return l;
  };
  struct Case {
    std::vector<std::string> manual;
    double a, b;
  } cases[] = {{{}, 40, 30}, {{"a", "b"}, 40, 30}, {{"b", "a"}, 30, 40}};
  for (const auto& c : cases) {
    OrderedPathsConfig cfg;
    cfg.commonEdge = true;
    cfg.cutOrder.manual = c.manual;
    const auto paths = orderedPaths(layout, cfg);
    EXPECT_NEAR(perimeter(paths, "a"), c.a, 1e-9);
    EXPECT_NEAR(perimeter(paths, "b"), c.b, 1e-9);
  }
}

TEST(CutOrder, OrientationStartsNearTheLastPosition) {
  Path square;
  square.layer = "CUT";
  square.closed = true;
  square.segments = segments(rect(0, 0, 10, 10));
  Path reach; // an open cut that ends at (0, 98), placed before the vertical line
  reach.layer = "CUT";
  reach.segments = {Segment{{-50, 0}, {0, 98}, {}, false}};
  Path vertical;
  vertical.layer = "CUT";
  vertical.segments = {Segment{{0, 0}, {0, 100}, {}, false}};
  Path mark; // other layers are not touched and do not move the position
  mark.layer = "MARK";
  mark.segments = {Segment{{500, 500}, {0, 0}, {}, false}};

  // From the bottom-left corner (-50, 0) the reach runs up to (0, 98); the vertical line is then cut
  // downwards.
  const auto out = orientPaths({reach, mark, vertical}, "bottom-left");
  EXPECT_EQ(out[1].segments[0].start, (Point{500, 500}));
  EXPECT_EQ(out[2].segments[0].start, (Point{0, 100}));
  EXPECT_EQ(out[2].segments[0].end, (Point{0, 0}));
  EXPECT_FALSE(out[2].segments[0].isArc());

  // A square met from (9, 9) starts at (10, 10): a preceding cut ends there.
  Path lead;
  lead.layer = "CUT";
  lead.segments = {Segment{{0, 0}, {9, 9}, {}, false}};
  const auto sq = orientPaths({lead, square}, "bottom-left");
  EXPECT_EQ(sq[1].segments[0].start, (Point{10, 10}));
  EXPECT_EQ(sq[1].segments.size(), 4u);
  EXPECT_EQ(orientPaths({vertical}, std::nullopt)[0].segments[0].start, (Point{0, 0}));
}

TEST(CutOrder, SourceOrderKeepsTheLayoutOrderButOrients) {
  PartsLayout layout({part("right", {line(40, 10, 40, 0)}), part("left", {line(0, 0, 0, 10)})});
  OrderedPathsConfig cfg;
  cfg.cutOrder.source = true;
  cfg.startCorner = "bottom-left";
  const auto paths = orderedPaths(layout, cfg);
  EXPECT_EQ(ids(paths), (std::vector<std::string>{"right", "left"}));
  EXPECT_EQ(paths[0].segments[0].start, (Point{40, 0})); // reversed to start at the bottom
  cfg.cutOrder.source = false;
  EXPECT_EQ(ids(orderedPaths(layout, cfg)), (std::vector<std::string>{"left", "right"}));
}
